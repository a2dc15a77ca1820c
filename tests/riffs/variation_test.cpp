#include "riffs/variation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "riffs/generator.h"
#include "riffs/notation.h"
#include "riffs/styles.h"
#include "riffs/tokens.h"

namespace {

using riffs::VariationChange;
using riffs::VariationProblem;

// A riff line as the test reads it, on its own: the chords in sixteenths,
// the riff's length, where its bar lines stand, and whether every token is
// a classic one.
struct Chord {
    int start = 0;
    int length = 0;
    int note = 0;
    bool accent = false;
    bool palmMute = false;

    friend bool operator==(const Chord&, const Chord&) = default;
};
struct Read {
    std::string name;
    std::vector<Chord> chords;
    int length = 0;
    std::vector<int> barLines;
    bool classic = true;
    bool readable = true;
    int tokens = 0;
    std::string notes;  // the text after "RiffN: "
};

Read ReadLine(const std::string& line) {
    Read read;
    const std::size_t colon = line.find(": ");
    read.name = colon == std::string::npos ? "" : line.substr(0, colon);
    read.notes = colon == std::string::npos ? line : line.substr(colon + 2);
    std::istringstream tokens(read.notes);
    std::string text;
    while (tokens >> text) {
        ++read.tokens;
        const riffs::TokenReading reading = riffs::ReadToken(text);
        if (!reading.token) {
            read.readable = false;
            continue;
        }
        const riffs::RiffToken& token = *reading.token;
        read.classic = read.classic && riffs::IsClassic(token);
        if (token.kind == riffs::RiffToken::Kind::BarLine) {
            read.barLines.push_back(read.length);
            continue;
        }
        const auto sixteenths = static_cast<int>(token.ticks / riffs::kTicksPerSixteenth);
        for (int i = 0; i < token.count; ++i) {
            if (token.kind == riffs::RiffToken::Kind::Chord) {
                read.chords.push_back(
                    {read.length, sixteenths, token.note, token.accent, token.palmMute});
            }
            read.length += sixteenths;
        }
    }
    return read;
}

bool InPool(const riffs::NotePool& pool, int note) {
    for (std::int32_t i = 0; i < pool.size(); ++i) {
        if (pool[i] == note) {
            return true;
        }
    }
    return false;
}

int Interval(int from, int to) {
    return ((to - from) % 12 + 12) % 12;
}

// Whether a guitarist's move takes a root from `from` to `to` in the pool:
// a scale step (with all twelve notes a semitone or a whole tone) up or
// down, or a fourth or a fifth.
bool IsRootMove(const riffs::NotePool& pool, int from, int to) {
    if (!InPool(pool, to) || from == to) {
        return false;
    }
    const int up = Interval(from, to);
    if (up == 5 || up == 7) {
        return true;
    }
    if (pool.IsAllNotes()) {
        return up == 1 || up == 11 || up == 2 || up == 10;
    }
    // No pool note lies strictly between them, one way or the other.
    bool nextUp = true;
    bool nextDown = true;
    for (int step = 1; step < 12; ++step) {
        const int between = (from + step) % 12;
        if (step < up && InPool(pool, between)) {
            nextUp = false;
        }
        if (step < 12 - up && InPool(pool, (from - step + 12) % 12)) {
            nextDown = false;
        }
    }
    return nextUp || nextDown;
}

bool CrossesAt(const std::vector<Chord>& chords, int at) {
    return std::any_of(chords.begin(), chords.end(), [at](const Chord& chord) {
        return chord.start < at && chord.start + chord.length > at;
    });
}

std::vector<Chord> ChordsOutside(const std::vector<Chord>& chords, int from, int to) {
    std::vector<Chord> outside;
    for (const Chord& chord : chords) {
        if (chord.start < from || chord.start >= to) {
            outside.push_back(chord);
        }
    }
    return outside;
}

// The rhythm of chords: where they are struck, how long and how.
std::vector<Chord> RhythmOf(std::vector<Chord> chords) {
    for (Chord& chord : chords) {
        chord.note = 0;
    }
    return chords;
}

std::vector<Chord> ChordsIn(const std::vector<Chord>& chords, int from, int to) {
    std::vector<Chord> inside;
    for (const Chord& chord : chords) {
        if (chord.start >= from && chord.start < to) {
            inside.push_back(chord);
        }
    }
    return inside;
}

using Kinds = std::set<VariationChange::Kind>;

// The changes that make `after` of `before` in one, told from the two
// riffs alone: none when it takes more than one (or is no change).
Kinds ChangesBetween(const Read& before, const Read& after, const riffs::NotePool& pool) {
    Kinds kinds;
    const auto& a = before.chords;
    const auto& b = after.chords;
    if (a == b || before.length != after.length || before.classic != after.classic) {
        return kinds;
    }
    if (a.size() == b.size()) {
        std::vector<std::size_t> differ;
        for (std::size_t i = 0; i < a.size(); ++i) {
            if (!(a[i] == b[i])) {
                differ.push_back(i);
            }
        }
        // One root moved: nothing else about the chord changed.
        if (differ.size() == 1) {
            Chord moved = b[differ[0]];
            const int to = moved.note;
            moved.note = a[differ[0]].note;
            if (moved == a[differ[0]] && !moved.palmMute && IsRootMove(pool, moved.note, to)) {
                kinds.insert(VariationChange::Kind::Root);
            }
        }
        // Two neighbours swapped, the rest between them kept.
        if (differ.size() == 2 && differ[1] == differ[0] + 1) {
            const std::size_t i = differ[0];
            const int gap = a[i + 1].start - (a[i].start + a[i].length);
            Chord first = a[i + 1];
            first.start = a[i].start;
            Chord second = a[i];
            second.start = a[i].start + a[i + 1].length + gap;
            const int end = a[i + 1].start + a[i + 1].length;
            const bool inOneBar = before.classic || a[i].start / 16 == (end - 1) / 16;
            if (b[i] == first && b[i + 1] == second && inOneBar) {
                kinds.insert(VariationChange::Kind::Swap);
            }
        }
    }
    if (before.classic) {
        // Classic rhythms: a chord split into halves, two equal lengths
        // joined, two neighbours' lengths exchanged; the roots keep their order.
        for (std::size_t i = 0; i < a.size(); ++i) {
            std::vector<Chord> split = a;
            split[i].length /= 2;
            Chord half = split[i];
            half.start += half.length;
            split.insert(split.begin() + static_cast<std::ptrdiff_t>(i) + 1, half);
            if (a[i].length >= 4 && split == b) {
                kinds.insert(VariationChange::Kind::Rhythm);
            }
            if (i + 1 == a.size()) {
                continue;
            }
            std::vector<Chord> joined = a;
            joined[i].length *= 2;
            joined.erase(joined.begin() + static_cast<std::ptrdiff_t>(i) + 1);
            if (a[i].length == a[i + 1].length && joined == b) {
                kinds.insert(VariationChange::Kind::Rhythm);
            }
            std::vector<Chord> traded = a;
            std::swap(traded[i].length, traded[i + 1].length);
            traded[i + 1].start = traded[i].start + traded[i].length;
            if (a[i].length != a[i + 1].length && traded == b) {
                kinds.insert(VariationChange::Kind::Rhythm);
            }
        }
        return kinds;
    }
    // A rhythm cell: a beat, or half a bar from beat 1 or 3, that no chord
    // sounds across before or after, whose rhythm changed, and all that
    // changed lies in it.
    for (const int length : {4, 8}) {
        for (int from = 0; from + length <= before.length; from += length) {
            const int to = from + length;
            if (CrossesAt(a, from) || CrossesAt(a, to) || CrossesAt(b, from) || CrossesAt(b, to)) {
                continue;
            }
            if (ChordsOutside(a, from, to) == ChordsOutside(b, from, to) &&
                RhythmOf(ChordsIn(a, from, to)) != RhythmOf(ChordsIn(b, from, to))) {
                kinds.insert(VariationChange::Kind::Rhythm);
            }
        }
    }
    return kinds;
}

// The lengths each style palm-mutes, in sixteenths (as its riffs have them).
std::set<int> MutedLengths(std::string_view style) {
    if (style == "punk" || style == "doom") {
        return {2};
    }
    return {1, 2};
}

struct PoolCase {
    std::string_view scale;
    std::string_view key;
    std::string_view tuning;
};
constexpr PoolCase kPools[] = {
    {"natural-minor", "E", "drop-d"}, {"all", "E", "e-standard"},
    {"phrygian", "A", "e-standard"},  {"minor-pentatonic", "C#", "b-standard"},
    {"all", "E", "drop-c"},           {"blues", "F", "drop-b"},
};

constexpr int kRiffsPerStyle = 300;
constexpr int kStepsPerWalk = 8;

// Walks of variations of generated riffs of every style (the classic draw
// too), over many seeds, keys, scales, tunings and bar counts: every step a
// line of the vocabulary within toks-cli's limits, of the same kind and
// length as its riff, changed from every step before it by exactly the
// change it names; roots in the scale, chugs on the home note and of the
// lengths the style mutes; and each step what VaryRiff gives alone.
TEST(Variation, EveryStepOfAWalkIsOnePlayableChangeToTheStepBefore) {
    for (const riffs::Style& style : riffs::kStyles) {
        std::map<VariationChange::Kind, int> kinds;
        for (int i = 0; i < kRiffsPerStyle; ++i) {
            const PoolCase& pc = kPools[static_cast<std::size_t>(i) % std::size(kPools)];
            riffs::RiffRecipe recipe;
            recipe.style = &style;
            recipe.pool = riffs::NotePool(*riffs::FindScale(pc.scale), riffs::FindKey(pc.key));
            recipe.tuning = riffs::FindTuning(pc.tuning);
            recipe.bars = riffs::kBarCounts[static_cast<std::size_t>(i / 7) % 3];
            recipe.notes = 1 + i % riffs::kMaxNotes;
            const auto riffSeed = static_cast<std::uint32_t>(1'700'000'000 + i * 13);
            const std::string parent = riffs::RiffLineOfRun(riffSeed, 1, 1, recipe);
            const riffs::VariationRecipe varying{recipe.pool, recipe.tuning, &style};
            const auto seed = static_cast<std::uint32_t>(i * 7919);
            const riffs::VariationWalk walk =
                riffs::WalkVariations(parent, 2, seed, kStepsPerWalk, varying);
            const auto where = [&] { return std::string(style.id) + ": " + parent; };
            ASSERT_FALSE(walk.problem) << where();
            ASSERT_EQ(walk.steps.size(), static_cast<std::size_t>(kStepsPerWalk)) << where();

            const Read first = ReadLine(parent);
            const int home = riffs::HomeNote(recipe.pool, *recipe.tuning);
            std::vector<Read> met = {first};
            for (int step = 1; step <= kStepsPerWalk; ++step) {
                const riffs::Variation& variation = walk.steps[static_cast<std::size_t>(step - 1)];
                const Read now = ReadLine(variation.line);
                const auto at = [&] {
                    return where() + "\n step " + std::to_string(step) + ": " + variation.line;
                };
                ASSERT_TRUE(now.readable) << at();
                EXPECT_EQ(now.name, "Riff" + std::to_string(step + 1)) << at();
                EXPECT_EQ(variation.line.back(), ' ') << at();
                EXPECT_EQ(variation.line.find("  "), std::string::npos) << at();
                EXPECT_LE(variation.line.size(), 4096u) << at();
                EXPECT_EQ(now.classic, first.classic) << at();
                EXPECT_EQ(now.length, first.length) << at();
                if (now.classic) {
                    EXPECT_GE(now.chords.size(), 1u) << at();
                    EXPECT_LE(now.chords.size(), static_cast<std::size_t>(riffs::kMaxNotes))
                        << at();
                } else {
                    // Whole bars, "|" only where a bar ends, a chord on beat 1.
                    EXPECT_EQ(now.length % 16, 0) << at();
                    for (const int barLine : now.barLines) {
                        EXPECT_TRUE(barLine > 0 && barLine % 16 == 0) << at();
                    }
                    ASSERT_FALSE(now.chords.empty()) << at();
                    EXPECT_EQ(now.chords.front().start, 0) << at();
                }
                for (const Chord& chord : now.chords) {
                    EXPECT_TRUE(InPool(recipe.pool, chord.note)) << at();
                    if (chord.palmMute) {
                        EXPECT_EQ(chord.note, home) << at();
                        EXPECT_EQ(MutedLengths(style.id).count(chord.length), 1u) << at();
                    }
                }
                EXPECT_EQ(ChangesBetween(met.back(), now, recipe.pool).count(variation.change.kind),
                          1u)
                    << at();
                ++kinds[variation.change.kind];
                // Not a riff the walk met before, its first one included,
                // while it has another change to make (a riff of one or two
                // chords may run out of them).
                for (const Read& earlier : met) {
                    EXPECT_TRUE(!(earlier.chords == now.chords) || now.chords.size() <= 2) << at();
                }
                met.push_back(now);
            }
            // A step alone is the walk's step: the same seed, the same riff.
            for (const int step : {1, 3, kStepsPerWalk}) {
                const riffs::VariationResult alone =
                    riffs::VaryRiff(parent, step + 1, seed, step, varying);
                ASSERT_TRUE(alone.variation) << where();
                EXPECT_EQ(alone.variation->line,
                          walk.steps[static_cast<std::size_t>(step - 1)].line)
                    << where();
                EXPECT_EQ(alone.variation->change,
                          walk.steps[static_cast<std::size_t>(step - 1)].change)
                    << where();
            }
        }
        // Every kind of change is drawn, roots and rhythms most.
        const int steps = kRiffsPerStyle * kStepsPerWalk;
        for (const auto kind : {VariationChange::Kind::Root, VariationChange::Kind::Rhythm,
                                VariationChange::Kind::Swap}) {
            EXPECT_GT(kinds[kind], steps / 10) << style.id << " " << static_cast<int>(kind);
        }
        EXPECT_GT(kinds[VariationChange::Kind::Root], kinds[VariationChange::Kind::Swap])
            << style.id;
    }
}

// Hand-written lines: a classic line keeps to the classic lengths and 1 to 8
// notes, a groove keeps its length whatever it is and chugs where it chugs.
TEST(Variation, HandWrittenLinesKeepTheirKindLengthAndHome) {
    struct Case {
        std::string_view line;
        bool classic;
        int length;           // sixteenths
        std::set<int> kinds;  // the changes it can take
        int mutedNote;        // the root of its chugs (-1: none)
    };
    using Kind = VariationChange::Kind;
    const auto kind = [](Kind k) { return static_cast<int>(k); };
    const Case cases[] = {
        // One eighth: only its root can move.
        {"Riff1: E(1/8) ", true, 2, {kind(Kind::Root)}, -1},
        // One whole note: its root moves, or it is split in two halves, which
        // may then be swapped.
        {"Riff1: G(1) ", true, 16, {kind(Kind::Root), kind(Kind::Rhythm), kind(Kind::Swap)}, -1},
        // Eight notes: never split into nine.
        {"Riff4: E(1/2) E(1/2) F(1/2) F(1/2) G(1/4) G(1/4) A(1) B(1/8) ",
         true,
         58,
         {kind(Kind::Root), kind(Kind::Rhythm), kind(Kind::Swap)},
         -1},
        // A beat-long groove without bar lines stays a beat long.
        {"Riff2: >G(1/8) E(1/16)PMx2 ",
         false,
         4,
         {kind(Kind::Root), kind(Kind::Rhythm), kind(Kind::Swap)},
         0},
        // Chugs on A, not on the recipe's home E: they stay on A.
        {"Riff3: A(1/16)PMx4 >C(1/4) A(1/16)PMx4 >D(1/4) | A(1/8)PMx4 >F(1/2) ",
         false,
         32,
         {kind(Kind::Root), kind(Kind::Rhythm), kind(Kind::Swap)},
         5},
        // Three beats and a half, odd lengths, no bar line.
        {"Riff5: >E(1/4.) R(1/16) G(1/16) >A#(1/8.) E(1/16)PM R(1/8) ",
         false,
         14,
         {kind(Kind::Root), kind(Kind::Rhythm), kind(Kind::Swap)},
         0},
    };
    const riffs::VariationRecipe recipe{riffs::NotePool(), &riffs::StandardTuning(),
                                        riffs::FindStyle("gallop")};
    for (const Case& c : cases) {
        std::set<int> seen;
        for (std::uint32_t seed = 0; seed < 200; ++seed) {
            const riffs::VariationWalk walk = riffs::WalkVariations(c.line, 9, seed, 4, recipe);
            ASSERT_FALSE(walk.problem) << c.line;
            Read before = ReadLine(std::string(c.line));
            for (const riffs::Variation& step : walk.steps) {
                const Read now = ReadLine(step.line);
                ASSERT_TRUE(now.readable) << step.line;
                EXPECT_EQ(now.classic, c.classic) << step.line;
                EXPECT_EQ(now.length, c.length) << step.line;
                EXPECT_TRUE(now.barLines.empty() || c.length > 16) << step.line;
                if (c.classic) {
                    EXPECT_LE(now.chords.size(), static_cast<std::size_t>(riffs::kMaxNotes))
                        << step.line;
                }
                EXPECT_EQ(ChangesBetween(before, now, riffs::NotePool()).count(step.change.kind),
                          1u)
                    << before.notes << " -> " << step.line;
                seen.insert(static_cast<int>(step.change.kind));
                for (const Chord& chord : now.chords) {
                    if (chord.palmMute) {
                        EXPECT_EQ(chord.note, c.mutedNote) << step.line;
                    }
                }
                before = now;
            }
        }
        EXPECT_EQ(seen, c.kinds) << c.line;
    }
}

// Where a moved root may go, in a scale and with all twelve notes: every
// such move is drawn, and none other.
TEST(Variation, ARootMovesByAScaleStepAFourthOrAFifth) {
    struct Case {
        std::string_view scale;
        std::string_view key;
        std::string_view line;
        std::set<std::string_view> roots;
    };
    const Case cases[] = {
        // E minor pentatonic is E G A B D: from G a step to E or A, the
        // fifth D; the fourth C is not in it.
        {"minor-pentatonic", "E", "Riff1: G(1/8) ", {"E", "A", "D"}},
        {"natural-minor", "E", "Riff1: B(1/8) ", {"A", "C", "E", "F#"}},
        // A root outside the scale goes into it.
        {"minor-pentatonic", "E", "Riff1: F(1/8) ", {"E", "G"}},
        {"all", "E", "Riff1: G(1/8) ", {"F", "F#", "G#", "A", "C", "D"}},
    };
    for (const Case& c : cases) {
        const riffs::VariationRecipe recipe{
            riffs::NotePool(*riffs::FindScale(c.scale), riffs::FindKey(c.key)),
            &riffs::StandardTuning(), &riffs::ClassicStyle()};
        std::set<std::string_view> roots;
        for (std::uint32_t seed = 0; seed < 300; ++seed) {
            const riffs::VariationResult result = riffs::VaryRiff(c.line, 2, seed, 1, recipe);
            ASSERT_TRUE(result.variation) << c.line;
            const Read read = ReadLine(result.variation->line);
            ASSERT_EQ(read.chords.size(), 1u);
            roots.insert(riffs::kNoteNames[static_cast<std::size_t>(read.chords[0].note)]);
        }
        EXPECT_EQ(roots, c.roots) << c.scale << " " << c.line;
    }
}

// The same line, seed, step and recipe give the same line on every system
// and with either compiler: a few pinned.
TEST(Variation, PinnedVariationsStayWhatTheyAre) {
    struct Case {
        std::string_view line;
        std::string_view style;
        std::uint32_t seed;
        int step;
        std::string_view varied;
        VariationChange change;
    };
    using Kind = VariationChange::Kind;
    const std::string_view classic =
        "Riff1: G(1/4) E(1/8) G(1/2) F#(1/8) F#(1/4) A(1/2) G(1) E(1) ";
    const Case cases[] = {
        {classic,
         "classic",
         42,
         1,
         "Riff2: G(1/4) B(1/8) G(1/2) F#(1/8) F#(1/4) A(1/2) G(1) E(1) ",
         {Kind::Root, 4}},
        {classic,
         "classic",
         42,
         6,
         "Riff2: G(1/4) B(1/8) C(1/2) A(1/4) F#(1/8) B(1/2) G(1) E(1) ",
         {Kind::Swap, 14}},
        {"Riff1: >E(1/2) >D(1/4.) D(1/8) | >E(1/2) >G(1/4) R(1/4) ",
         "doom",
         42,
         3,
         "Riff2: >E(1/2) >G(1/4.) D(1/8) | >F#(1/4) >E(1/2) R(1/4) ",
         {Kind::Root, 8}},
        {"Riff1: E(1/8)PM E(1/16)PMx2 E(1/8)PM E(1/16)PMx4 >G(1/8) >C(1/4) | E(1/8)PM "
         "E(1/16)PMx2 E(1/8)PM E(1/16)PMx4 >G(1/8)x2 R(1/8) ",
         "gallop",
         1700000000,
         2,
         "Riff2: E(1/8)PM E(1/16)PMx2 E(1/8)PM E(1/16)PMx4 >G(1/8) >C(1/4) | E(1/8)PM "
         "E(1/16)PMx3 E(1/8)PM E(1/16)PMx3 >G(1/8) >A(1/8) R(1/8) ",
         {Kind::Swap, 20}},
        {"Riff1: >E(1/16)PM E(1/16)PM R(1/16) E(1/16)PMx2 R(1/16) >G(1/8.) E(1/16)PMx2 R(1/16) "
         "E(1/16)PM R(1/8.) ",
         "syncopated",
         7,
         6,
         "Riff2: E(1/16)PM R(1/16) E(1/16)PM R(1/16) E(1/16)PM R(1/16) >A(1/8.) E(1/16)PMx2 "
         "R(1/16) >A(1/8) R(1/8) ",
         {Kind::Rhythm, 12}},
        // The user guide's walks, step 3.
        {"Riff1: E(1/8)PM E(1/16)PMx2 E(1/8)PM E(1/16)PMx4 >G(1/8) >C(1/4) | E(1/8)PM "
         "E(1/16)PMx2 E(1/8)PM E(1/16)PMx4 >G(1/8)x2 R(1/8) ",
         "gallop",
         6,
         3,
         "Riff2: E(1/8)PM E(1/16)PMx2 E(1/8)PM E(1/16)PMx2 >E(1/8) E(1/16)PMx2 >C(1/4) | "
         "E(1/8)PM E(1/16)PMx3 E(1/8)PM E(1/16)PMx3 >G(1/8) >D(1/8) R(1/8) ",
         {Kind::Root, 28}},
        {"Riff3: E(1/4) G#(1/8) A(1) D#(1/2) ",
         "classic",
         1,
         3,
         "Riff2: E(1/8) G#(1/4) E(1) D#(1/2) ",
         {Kind::Rhythm, 0}},
    };
    const riffs::NotePool eMinor(*riffs::FindScale("natural-minor"), riffs::FindKey("E"));
    for (const Case& c : cases) {
        const riffs::VariationRecipe recipe{eMinor, &riffs::StandardTuning(),
                                            riffs::FindStyle(c.style)};
        const riffs::VariationResult result = riffs::VaryRiff(c.line, 2, c.seed, c.step, recipe);
        ASSERT_TRUE(result.variation) << c.line;
        EXPECT_EQ(result.variation->line, c.varied) << c.line << " step " << c.step;
        EXPECT_EQ(result.variation->change, c.change) << c.line << " step " << c.step;
    }
}

// A line is taken as the window, the library and toks-cli hold it: with its
// name or its notes alone, with or without the blank after the last token,
// tokens apart by more blanks or tabs; the new line is named by the caller.
TEST(Variation, TakesTheLineInAnyFormItIsHeldIn) {
    const riffs::VariationRecipe recipe;
    const std::string expected =
        riffs::VaryRiff("Riff1: E(1/4) G#(1/8) A(1) D#(1/2) ", 77, 5, 2, recipe).variation->line;
    EXPECT_EQ(expected.substr(0, 8), "Riff77: ");
    for (const std::string_view form :
         {"E(1/4) G#(1/8) A(1) D#(1/2) ", "Riff12: E(1/4) G#(1/8) A(1) D#(1/2)",
          "E(1/4)  G#(1/8)\tA(1) D#(1/2) \t", "Riff1:E(1/4) G#(1/8) A(1) D#(1/2)"}) {
        const riffs::VariationResult result = riffs::VaryRiff(form, 77, 5, 2, recipe);
        ASSERT_TRUE(result.variation) << form;
        EXPECT_EQ(result.variation->line, expected) << form;
    }
}

TEST(Variation, ALineThatCannotBeVariedIsToldWhyAndWhere) {
    struct Case {
        std::string_view line;
        VariationProblem::Kind kind;
        int token;
        std::string_view text;
    };
    using Kind = VariationProblem::Kind;
    std::string nine = "Riff1: ";
    for (int i = 0; i < 9; ++i) {
        nine += "E(1/4) ";
    }
    std::string seventeenBars = "Riff1: ";
    for (int i = 0; i < 17; ++i) {
        seventeenBars += ">E(1) ";
    }
    std::string sixteenBars = "Riff1: ";
    for (int i = 0; i < 16; ++i) {
        sixteenBars += ">E(1) ";
    }
    const Case cases[] = {
        {"", Kind::NoChord, 0, ""},
        {"Riff1: ", Kind::NoChord, 0, ""},
        {"Riff1: R(1/4) | R(1) ", Kind::MisplacedBarLine, 2, "|"},
        {"Riff1: R(1) | R(1) ", Kind::NoChord, 0, ""},
        {"Riff1: E(1/4) H(1/4) ", Kind::UnknownToken, 2, "H(1/4)"},
        {"Riff1: E(1/4) E(1/3) ", Kind::UnknownToken, 2, "E(1/3)"},
        {"Riff1: E(1/16)pm ", Kind::UnknownToken, 1, "E(1/16)pm"},
        {"Riff1: >R(1/8) ", Kind::UnknownToken, 1, ">R(1/8)"},
        {nine, Kind::TooManyNotes, 0, ""},
        {seventeenBars, Kind::TooManyBars, 0, ""},
        {"Riff1: E(1/4)PM | E(1/4)PM ", Kind::MisplacedBarLine, 2, "|"},
        {"Riff1: | E(1)PM ", Kind::MisplacedBarLine, 1, "|"},
        // A lone chug cannot move, swap or be another cell.
        {"Riff1: >E(1)PM ", Kind::NothingToChange, 0, ""},
        {"Riff1: E(1/16)PM ", Kind::NothingToChange, 0, ""},
    };
    const riffs::VariationRecipe recipe{riffs::NotePool(), &riffs::StandardTuning(),
                                        riffs::FindStyle("thrash")};
    for (const Case& c : cases) {
        const riffs::VariationResult result = riffs::VaryRiff(c.line, 2, 1, 1, recipe);
        EXPECT_FALSE(result.variation) << c.line;
        ASSERT_TRUE(result.problem) << c.line;
        EXPECT_EQ(result.problem->kind, c.kind) << c.line;
        EXPECT_EQ(result.problem->token, c.token) << c.line;
        EXPECT_EQ(result.problem->text, c.text) << c.line;
        const riffs::VariationWalk walk = riffs::WalkVariations(c.line, 2, 1, 3, recipe);
        EXPECT_TRUE(walk.steps.empty()) << c.line;
        ASSERT_TRUE(walk.problem) << c.line;
        EXPECT_EQ(walk.problem->kind, c.kind) << c.line;
    }
    // Sixteen bars and eight notes are within the limits; a bar line where
    // the riff ends is too.
    for (const std::string& line :
         {sixteenBars, nine.substr(0, nine.size() - 7), std::string("Riff1: >E(1) | G(1) | ")}) {
        EXPECT_TRUE(riffs::VaryRiff(line, 2, 1, 1, recipe).variation) << line;
    }
    // The step and the riff number are the caller's, and checked.
    EXPECT_THROW(riffs::VaryRiff("E(1/4) ", 2, 1, 0, recipe), std::invalid_argument);
    EXPECT_THROW(riffs::VaryRiff("E(1/4) ", 2, 1, riffs::kMostVariationSteps + 1, recipe),
                 std::invalid_argument);
    EXPECT_THROW(riffs::VaryRiff("E(1/4) ", 0, 1, 1, recipe), std::invalid_argument);
    EXPECT_THROW(riffs::WalkVariations("E(1/4) ", 2147483647, 1, 2, recipe), std::invalid_argument);
    EXPECT_TRUE(
        riffs::VaryRiff("E(1/4) ", 2147483647, 1, riffs::kMostVariationSteps, recipe).variation);
}

}  // namespace
