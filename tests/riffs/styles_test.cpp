#include "riffs/styles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "riffs/beats.h"
#include "riffs/generator.h"
#include "riffs/grid.h"
#include "riffs/notation.h"
#include "riffs/tokens.h"

namespace {

using riffs::Beat;
using riffs::kTicksPerSixteenth;

std::vector<const riffs::Style*> StylesInBars() {
    std::vector<const riffs::Style*> styles;
    for (const riffs::Style& style : riffs::kStyles) {
        if (riffs::IsCountedInBars(style)) {
            styles.push_back(&style);
        }
    }
    return styles;
}

TEST(Styles, TheTableOffersTheClassicDrawFirstAndNamesEveryStyle) {
    EXPECT_EQ(riffs::ClassicStyle().id, "classic");
    EXPECT_EQ(riffs::ClassicStyle().caption, "Классический");
    EXPECT_FALSE(riffs::IsCountedInBars(riffs::ClassicStyle()));
    EXPECT_EQ(StylesInBars().size(), riffs::kStyles.size() - 1);
    std::set<std::string_view> ids;
    std::set<std::string_view> captions;
    for (const riffs::Style& style : riffs::kStyles) {
        ids.insert(style.id);
        captions.insert(style.caption);
        EXPECT_EQ(riffs::FindStyle(style.id), &style);
        EXPECT_FALSE(style.summary.empty());
        EXPECT_FALSE(style.description.empty());
    }
    EXPECT_EQ(ids.size(), riffs::kStyles.size());
    EXPECT_EQ(captions.size(), riffs::kStyles.size());
    EXPECT_EQ(riffs::StyleIds(), "classic, gallop, punk, thrash, syncopated, doom");
    EXPECT_EQ(riffs::FindStyle("Gallop"), nullptr);
    EXPECT_EQ(riffs::FindStyle(""), nullptr);

    for (const int bars : {1, 2, 4}) {
        EXPECT_TRUE(riffs::IsBarCount(bars));
    }
    for (const int bars : {0, 3, 5, 8, -1}) {
        EXPECT_FALSE(riffs::IsBarCount(bars));
    }
    EXPECT_TRUE(riffs::IsBarCount(riffs::kDefaultBars));
}

TEST(Styles, HomeIsTheKeysTonicOrWithAllNotesTheOpenLowestString) {
    struct Case {
        std::string_view scale;
        std::string_view key;
        std::string_view tuning;
        std::string_view home;
    };
    for (const Case& c :
         {Case{"all", "E", "e-standard", "E"}, Case{"all", "A", "drop-d", "D"},
          Case{"all", "E", "e-flat-standard", "D#"}, Case{"all", "E", "b-standard", "B"},
          Case{"all", "E", "drop-c", "C"}, Case{"natural-minor", "E", "drop-d", "E"},
          Case{"phrygian", "F#", "e-standard", "F#"}, Case{"major", "D#", "drop-b", "D#"}}) {
        const riffs::NotePool pool(*riffs::FindScale(c.scale), riffs::FindKey(c.key));
        const std::int32_t home = riffs::HomeNote(pool, *riffs::FindTuning(c.tuning));
        EXPECT_EQ(riffs::kNoteNames[static_cast<std::size_t>(home)], c.home)
            << c.scale << " " << c.key << " " << c.tuning;
    }
}

TEST(Styles, RefusesTheClassicStyleAndBarCountsNotOffered) {
    riffs::RandomSource source;
    EXPECT_THROW(riffs::DrawStyledRiff(source, riffs::ClassicStyle(), 2, 1), std::invalid_argument);
    for (const int bars : {0, 3, 5}) {
        EXPECT_THROW(riffs::DrawStyledRiff(source, *riffs::FindStyle("gallop"), bars, 1),
                     std::invalid_argument)
            << bars;
    }
}

// What a style's riffs are made of, gathered over many seeds.
struct Census {
    std::map<std::int64_t, int> chordsOfLength;  // by ticks
    int chords = 0;
    int shortChords = 0;  // an eighth or less
    int shortMutedHome = 0;
    int palmMuted = 0;
    int accents = 0;
    std::int64_t restTicks = 0;
    std::int64_t ticks = 0;
    int bars = 0;

    // Shares that tell one style's rhythm from another's.
    std::vector<double> Profile() const {
        std::vector<double> profile;
        for (const riffs::Length& length : riffs::kLengths) {
            const auto found = chordsOfLength.find(length.ticks);
            profile.push_back(found == chordsOfLength.end() ? 0.0 : double(found->second) / chords);
        }
        profile.push_back(double(restTicks) / double(ticks));
        profile.push_back(double(palmMuted) / chords);
        profile.push_back(double(accents) / chords);
        profile.push_back(double(chords) / bars / riffs::kSixteenthsPerBar);
        return profile;
    }
};

// Which sixteenths of a bar are struck, sounding on or silent.
std::string BarRhythm(const std::vector<Beat>& beats, int bar) {
    std::string rhythm(riffs::kSixteenthsPerBar, '.');
    std::int64_t tick = 0;
    for (const Beat& beat : beats) {
        const auto first = static_cast<int>(tick / kTicksPerSixteenth);
        for (int i = 0; i < beat.ticks / kTicksPerSixteenth; ++i) {
            const int at = first + i - bar * riffs::kSixteenthsPerBar;
            if (at >= 0 && at < riffs::kSixteenthsPerBar) {
                rhythm[static_cast<std::size_t>(at)] = beat.rest ? '.' : i == 0 ? 'o' : '-';
            }
        }
        tick += beat.ticks;
    }
    return rhythm;
}

// The lengths each style palm-mutes: chugs are sixteenths and eighths, and
// the eighth-note styles mute eighths only.
std::set<std::int64_t> MutedLengths(std::string_view style) {
    const std::int64_t sixteenth = kTicksPerSixteenth;
    const std::int64_t eighth = 2 * kTicksPerSixteenth;
    if (style == "punk" || style == "doom") {
        return {eighth};
    }
    return {sixteenth, eighth};
}

struct PoolCase {
    std::string_view scale;
    std::string_view key;
    std::string_view tuning;
};
constexpr PoolCase kPools[] = {
    {"natural-minor", "E", "drop-d"}, {"all", "E", "e-standard"},
    {"phrygian", "A", "e-standard"},  {"minor-pentatonic", "C#", "b-standard"},
    {"all", "E", "drop-c"},           {"major", "G", "d-standard"},
    {"blues", "F", "drop-b"},         {"harmonic-minor", "D", "e-flat-standard"},
};

constexpr int kSeedsPerStyle = 2400;

// Every riff of every style, over thousands of seeds, bar counts, keys,
// scales and tunings: whole bars of the vocabulary, a chord on the first
// beat, accents, roots in the scale, palm mutes only on the home note and
// the lengths the style mutes, answers that keep half their motif or more.
TEST(Styles, EveryRiffIsWholeBarsOfTheStylesVocabularyInTheScale) {
    for (const riffs::Style* style : StylesInBars()) {
        const std::set<std::int64_t> muted = MutedLengths(style->id);
        int answers = 0;
        int keptSixteenths = 0;
        for (int i = 0; i < kSeedsPerStyle; ++i) {
            const PoolCase& pc = kPools[static_cast<std::size_t>(i) % std::size(kPools)];
            const riffs::NotePool pool(*riffs::FindScale(pc.scale), riffs::FindKey(pc.key));
            const riffs::Tuning& tuning = *riffs::FindTuning(pc.tuning);
            const int bars = riffs::kBarCounts[static_cast<std::size_t>(i) % 3];
            riffs::RandomSource source;
            const auto seed = static_cast<std::uint32_t>(1'700'000'000 + i * 7);
            const std::string notes =
                riffs::DrawStyledRiff(source, *style, bars, seed, pool, tuning);
            const std::string line = riffs::RiffLine(i + 1, notes);
            const auto where = [&] { return std::string(style->id) + ": " + line; };
            ASSERT_EQ(notes.back(), ' ') << where();

            // Every token is one of the vocabulary; "|" stands at each bar
            // line no chord crosses, and nowhere else.
            std::istringstream tokens(notes);
            std::string token;
            std::int64_t tick = 0;
            std::set<std::int64_t> barLines;
            std::set<std::int64_t> crossed;
            while (tokens >> token) {
                const riffs::TokenReading reading = riffs::ReadToken(token);
                ASSERT_TRUE(reading.token.has_value()) << token << " in " << where();
                if (reading.token->kind == riffs::RiffToken::Kind::BarLine) {
                    barLines.insert(tick);
                    continue;
                }
                for (int n = 0; n < reading.token->count; ++n) {
                    const std::int64_t end = tick + reading.token->ticks;
                    if (end / riffs::kTicksPerBar != tick / riffs::kTicksPerBar &&
                        end % riffs::kTicksPerBar != 0) {
                        crossed.insert(end / riffs::kTicksPerBar * riffs::kTicksPerBar);
                    }
                    tick = end;
                }
            }
            for (int bar = 1; bar < bars; ++bar) {
                const std::int64_t at = bar * riffs::kTicksPerBar;
                EXPECT_EQ(barLines.count(at) == 1, crossed.count(at) == 0) << bar << where();
            }
            EXPECT_LE(barLines.size(), static_cast<std::size_t>(bars - 1)) << where();

            const riffs::RiffBeats riff = riffs::ReadRiff(line, tuning);
            ASSERT_TRUE(riff.inBars) << where();
            ASSERT_EQ(riffs::TicksOfBeats(riff.beats), bars * riffs::kTicksPerBar) << where();
            ASSERT_FALSE(riff.beats.front().rest) << where();

            const std::int32_t homeFret = riffs::RootFretIn(tuning, riffs::HomeNote(pool, tuning));
            bool accentElsewhere = false;
            for (const Beat& beat : riff.beats) {
                EXPECT_EQ(beat.ticks % kTicksPerSixteenth, 0) << where();
                if (beat.rest) {
                    continue;
                }
                // The fret names the note: back from the tuning to a name.
                bool inPool = false;
                for (std::int32_t p = 0; p < pool.size(); ++p) {
                    inPool = inPool || riffs::RootFretIn(tuning, pool[p]) == beat.fret;
                }
                EXPECT_TRUE(inPool) << beat.fret << " " << where();
                if (beat.palmMute) {
                    EXPECT_EQ(beat.fret, homeFret) << where();
                    EXPECT_EQ(muted.count(beat.ticks), 1u) << beat.ticks << " " << where();
                }
                accentElsewhere = accentElsewhere || (beat.accent && beat.fret != homeFret);
            }
            EXPECT_TRUE(accentElsewhere) << where();

            const std::string motif = BarRhythm(riff.beats, 0);
            for (int bar = 1; bar < bars; ++bar) {
                const std::string answer = BarRhythm(riff.beats, bar);
                int kept = 0;
                for (int s = 0; s < riffs::kSixteenthsPerBar; ++s) {
                    kept +=
                        answer[static_cast<std::size_t>(s)] == motif[static_cast<std::size_t>(s)];
                }
                EXPECT_GE(kept, riffs::kSixteenthsPerBar / 2) << bar << " " << where();
                if (bar != 2) {  // the third bar of four states the motif again
                    ++answers;
                    keptSixteenths += kept;
                } else {
                    EXPECT_EQ(answer, motif) << where();
                }
            }
        }
        // Answers change their ends, not their starts: three quarters kept
        // on average.
        EXPECT_GT(double(keptSixteenths) / answers, 12.0) << style->id;
    }
}

// Over thousands of two-bar riffs in E minor: the styles' figures as a
// guitarist counts them, and no two styles alike.
TEST(Styles, EachStyleHasItsOwnRhythm) {
    std::map<std::string_view, Census> censuses;
    const riffs::NotePool eMinor(*riffs::FindScale("natural-minor"), riffs::FindKey("E"));
    for (const riffs::Style* style : StylesInBars()) {
        Census& census = censuses[style->id];
        riffs::RandomSource source;
        for (int i = 0; i < kSeedsPerStyle; ++i) {
            const std::string line = riffs::RiffLine(
                1, riffs::DrawStyledRiff(source, *style, 2, static_cast<std::uint32_t>(i), eMinor));
            census.bars += 2;
            for (const Beat& beat : riffs::ReadBeats(line)) {
                census.ticks += beat.ticks;
                if (beat.rest) {
                    census.restTicks += beat.ticks;
                    continue;
                }
                ++census.chords;
                ++census.chordsOfLength[beat.ticks];
                census.palmMuted += beat.palmMute;
                census.accents += beat.accent;
                if (beat.ticks <= 2 * kTicksPerSixteenth) {
                    ++census.shortChords;
                    census.shortMutedHome += beat.palmMute && beat.fret == 0;
                }
            }
        }
    }
    const auto share = [&](std::string_view style, int sixteenths) {
        const Census& census = censuses[style];
        const auto found = census.chordsOfLength.find(sixteenths * kTicksPerSixteenth);
        return found == census.chordsOfLength.end() ? 0.0 : double(found->second) / census.chords;
    };
    const auto restShare = [&](std::string_view style) {
        return double(censuses[style].restTicks) / double(censuses[style].ticks);
    };
    const auto shortMutedHome = [&](std::string_view style) {
        return double(censuses[style].shortMutedHome) / censuses[style].shortChords;
    };
    // In the chug styles most short notes are palm-muted tonics (measured:
    // 82 % gallop, 77 % thrash, 92 % syncopated; punk's open eighths make 47 %).
    EXPECT_GT(shortMutedHome("gallop"), 0.75);
    EXPECT_GT(shortMutedHome("thrash"), 0.70);
    EXPECT_GT(shortMutedHome("syncopated"), 0.85);
    EXPECT_GT(shortMutedHome("punk"), 0.35);
    // Gallops: about one eighth to two sixteenths.
    EXPECT_NEAR(share("gallop", 1) / share("gallop", 2), 2.0, 0.3);
    // Punk is eighths, with quarter hits: never a sixteenth.
    EXPECT_EQ(share("punk", 1), 0.0);
    EXPECT_GT(share("punk", 2), 0.9);
    // Thrash is a stream of sixteenths.
    EXPECT_GT(share("thrash", 1), 0.75);
    // The syncopated style is made as much of rests as of chords.
    EXPECT_GT(restShare("syncopated"), 0.35);
    EXPECT_LT(restShare("gallop"), 0.10);
    EXPECT_LT(restShare("thrash"), 0.10);
    // Doom holds: most of its chords are a quarter or longer.
    EXPECT_GT(share("doom", 4) + share("doom", 6) + share("doom", 8) + share("doom", 12), 0.75);

    // No two styles share their rhythm statistics: the shares of each
    // length, of rests, of palm mutes and accents, and how busy the bars
    // are, differ by at least a fifth in all.
    for (auto a = censuses.begin(); a != censuses.end(); ++a) {
        for (auto b = std::next(a); b != censuses.end(); ++b) {
            const std::vector<double> pa = a->second.Profile();
            const std::vector<double> pb = b->second.Profile();
            double distance = 0;
            for (std::size_t k = 0; k < pa.size(); ++k) {
                distance += std::abs(pa[k] - pb[k]);
            }
            EXPECT_GT(distance, 0.2) << a->first << " and " << b->first;
        }
    }
}

TEST(Styles, TheSameSeedGivesTheSameRiffAndTheSameRhythmInAnyKey) {
    const riffs::NotePool eMinor(*riffs::FindScale("natural-minor"), riffs::FindKey("E"));
    const riffs::NotePool aPhrygian(*riffs::FindScale("phrygian"), riffs::FindKey("A"));
    // The rhythm of a line: every token with its note taken out.
    const auto rhythm = [](const std::string& notes) {
        std::istringstream tokens(notes);
        std::string token;
        std::string marks;
        while (tokens >> token) {
            riffs::RiffToken read = *riffs::ReadToken(token).token;
            read.note = 0;
            marks += riffs::TokenText(read) + " ";
        }
        return marks;
    };
    for (const riffs::Style* style : StylesInBars()) {
        for (std::uint32_t seed : {0u, 1u, 1'700'000'000u, 0xFFFFFFFFu}) {
            riffs::RandomSource one;
            riffs::RandomSource other;
            const std::string riff = riffs::DrawStyledRiff(one, *style, 4, seed, eMinor);
            // Another source, drawn from in between, makes the same riff.
            other.SeedRandom(seed + 99);
            other.Random31();
            EXPECT_EQ(riffs::DrawStyledRiff(other, *style, 4, seed, eMinor), riff);
            EXPECT_EQ(riffs::DrawStyledRiff(one, *style, 4, seed, eMinor), riff);
            // In another key, scale or tuning only the roots move.
            EXPECT_EQ(rhythm(riffs::DrawStyledRiff(one, *style, 4, seed, aPhrygian,
                                                   *riffs::FindTuning("drop-d"))),
                      rhythm(riff))
                << style->id << " " << seed;
            // Two bars and four state the same motif; their answers differ,
            // as the last bar closes the riff.
            const std::string two = riffs::DrawStyledRiff(one, *style, 2, seed, eMinor);
            EXPECT_EQ(two.substr(0, two.find('|')), riff.substr(0, riff.find('|')));
        }
    }
}

// The window seeds its riffs with consecutive seconds. The source's draws
// after consecutive seeds are related (its state is linear in the seed), so
// without care riffs a second apart would open alike far more often than
// riffs seeded far apart; they must not.
TEST(Styles, RiffsASecondApartAreAsUnlikeAsAnyTwo) {
    constexpr int kPairs = 8000;
    for (const riffs::Style* style : StylesInBars()) {
        riffs::RandomSource source;
        const auto opening = [&](std::uint32_t seed) {
            return riffs::DrawStyledRiff(source, *style, 1, seed).substr(0, 24);
        };
        int nextSecond = 0;
        int farOff = 0;
        for (int i = 0; i < kPairs; ++i) {
            const auto seed = static_cast<std::uint32_t>(1'700'000'000 + i);
            const std::string first = opening(seed);
            nextSecond += first == opening(seed + 1);
            farOff += first == opening(seed + 7919);
        }
        EXPECT_NEAR(100.0 * nextSecond / kPairs, 100.0 * farOff / kPairs, 3.0) << style->id;
    }
}

// The cells a style offers (to a variation) are of the length asked for,
// in the cell characters; the classic style has none.
TEST(Styles, EachStyleOffersItsCellsOfABeatAndOfHalfABar) {
    for (const riffs::Style& style : riffs::kStyles) {
        for (const int length : {4, 8}) {
            for (const std::string_view grid : riffs::RhythmCellsOf(style, length)) {
                EXPECT_EQ(grid.size(), static_cast<std::size_t>(length)) << style.id;
                EXPECT_EQ(grid.find_first_not_of("mAMXxo.-"), std::string_view::npos) << grid;
                EXPECT_NE(grid.front(), '-') << grid;
            }
        }
        const bool inBars = riffs::IsCountedInBars(style);
        EXPECT_EQ(riffs::RhythmCellsOf(style, 4).empty(), !inBars) << style.id;
    }
    EXPECT_TRUE(riffs::RhythmCellsOf(*riffs::FindStyle("syncopated"), 8).empty());
    EXPECT_FALSE(riffs::RhythmCellsOf(*riffs::FindStyle("doom"), 8).empty());
}

}  // namespace
