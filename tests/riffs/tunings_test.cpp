#include "riffs/tunings.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "riffs/beats.h"
#include "riffs/generator.h"
#include "riffs/notation.h"

namespace {

// The pitch class of a MIDI key as an index into kNoteNames (E is 0).
int NoteOfKey(int key) {
    return ((key - 40) % 12 + 12) % 12;
}

std::string NameOf(int note) {
    return std::string(riffs::kNoteNames[static_cast<std::size_t>(note)]);
}

// Every tuning, every note a riff line can name: the chord sounds that note
// as its root, on the lowest string at a fret from 0 to 11, with a fifth and
// an octave above it, in the tuning's own shape.
class EveryTuning : public testing::TestWithParam<riffs::Tuning> {};

TEST_P(EveryTuning, PlaysEachNoteAsWrittenWithItsShape) {
    const riffs::Tuning& tuning = GetParam();
    for (int note = 0; note < 12; ++note) {
        const std::string line = "Riff1: " + NameOf(note) + "(1/4) ";
        const std::vector<riffs::Beat> beats = riffs::ReadBeats(line, tuning);
        ASSERT_EQ(beats.size(), 1u);
        const int fret = beats[0].fret;
        EXPECT_GE(fret, 0) << line;
        EXPECT_LE(fret, 11) << line;
        const auto chords = riffs::TimedChordsOf(beats, tuning);
        const std::array<int, 3> keys = chords[0].keys;
        EXPECT_EQ(keys[0], tuning.openStrings[0] + fret) << line;
        EXPECT_EQ(NoteOfKey(keys[0]), note) << line;
        EXPECT_EQ(keys[1], keys[0] + 7) << line;
        EXPECT_EQ(keys[2], keys[0] + 12) << line;
        const int up = tuning.drop ? 0 : 2;
        EXPECT_EQ(riffs::PowerChordFrets(tuning, fret),
                  (std::array<int, 3>{fret, fret + up, fret + up}))
            << line;
        // The chord's keys are the open strings plus its frets.
        const std::array<int, 3> frets = riffs::PowerChordFrets(tuning, fret);
        for (int s = 0; s < 3; ++s) {
            EXPECT_EQ(keys[static_cast<std::size_t>(s)],
                      tuning.openStrings[static_cast<std::size_t>(s)] +
                          frets[static_cast<std::size_t>(s)])
                << line << " string " << s;
        }
    }
}

// The strings are named as guitarists spell the tuning, and as its caption
// shows them: each name is its string's open note, flats and sharps never
// mixed in one tuning, and a tuning named with a flat (a sharp) spelled
// with flats (sharps).
TEST_P(EveryTuning, NamesItsStringsAsItsCaptionSpellsThem) {
    const riffs::Tuning& tuning = GetParam();
    std::string names;
    bool flats = false;
    bool sharps = false;
    for (int string = 0; string < 6; ++string) {
        const std::string_view name = riffs::OpenStringName(tuning, string);
        ASSERT_TRUE(name.size() == 1 || (name.size() == 2 && (name[1] == 'b' || name[1] == '#')))
            << name;
        const int natural = riffs::FindKey(name.substr(0, 1));
        const int alter = name.size() == 1 ? 0 : name[1] == 'b' ? -1 : 1;
        EXPECT_EQ((natural + alter + 12) % 12,
                  NoteOfKey(tuning.openStrings[static_cast<std::size_t>(string)]))
            << tuning.id << " string " << string << " named " << name;
        flats = flats || alter < 0;
        sharps = sharps || alter > 0;
        names += (string == 0 ? "" : " ") + std::string(name.substr(0, 1)) +
                 (alter < 0   ? "♭"
                  : alter > 0 ? "♯"
                              : "");
    }
    EXPECT_FALSE(flats && sharps) << tuning.id;
    const std::string caption(tuning.caption);
    EXPECT_NE(caption.find("(" + names + ")"), std::string::npos) << caption;
    const std::string title = caption.substr(0, caption.find(" ("));
    if (title.find("♭") != std::string::npos) {
        EXPECT_TRUE(flats) << caption;
    }
    if (title.find("♯") != std::string::npos) {
        EXPECT_TRUE(sharps) << caption;
    }
}

INSTANTIATE_TEST_SUITE_P(Tunings, EveryTuning, testing::ValuesIn(riffs::kTunings),
                         [](const testing::TestParamInfo<riffs::Tuning>& info) {
                             std::string name(info.param.id);
                             for (char& c : name) {
                                 c = c == '-' ? '_' : c;
                             }
                             return name;
                         });

struct PinnedChord {
    std::string_view tuning;
    std::string_view token;
    std::array<int, 3> frets;
    std::array<int, 3> keys;
};

TEST(Tunings, PinnedChordsOfEachKind) {
    const PinnedChord cases[] = {
        {"e-standard", "E(1)", {0, 2, 2}, {40, 47, 52}},
        {"e-standard", "D#(1)", {11, 13, 13}, {51, 58, 63}},
        {"drop-d", "D(1)", {0, 0, 0}, {38, 45, 50}},
        {"drop-d", "E(1)", {2, 2, 2}, {40, 47, 52}},
        {"drop-d", "C#(1)", {11, 11, 11}, {49, 56, 61}},
        {"e-flat-standard", "E(1)", {1, 3, 3}, {40, 47, 52}},
        {"e-flat-standard", "D#(1)", {0, 2, 2}, {39, 46, 51}},
        {"b-standard", "D(1)", {3, 5, 5}, {38, 45, 50}},
        {"drop-b", "A#(1)", {11, 11, 11}, {46, 53, 58}},
        {"c-standard", "E(1)", {4, 6, 6}, {40, 47, 52}},
    };
    for (const PinnedChord& c : cases) {
        const riffs::Tuning& tuning = *riffs::FindTuning(c.tuning);
        const auto beats = riffs::ReadBeats("Riff1: " + std::string(c.token) + " ", tuning);
        ASSERT_EQ(beats.size(), 1u);
        EXPECT_EQ(riffs::PowerChordFrets(tuning, beats[0].fret), c.frets)
            << c.tuning << " " << c.token;
        EXPECT_EQ(riffs::TimedChordsOf(beats, tuning)[0].keys, c.keys)
            << c.tuning << " " << c.token;
    }
}

TEST(Tunings, StandardIsTheDefaultAndATokenNamingNoNoteKeepsItsFret) {
    EXPECT_EQ(riffs::StandardTuning().id, "e-standard");
    EXPECT_EQ(riffs::FindTuning("drop-d")->openStrings,
              (std::array<int, 6>{38, 45, 50, 55, 59, 64}));
    EXPECT_EQ(riffs::FindTuning("Drop-D"), nullptr);
    EXPECT_EQ(riffs::FindTuning(""), nullptr);
    // The fret of an unknown name is the song file's 16 in any tuning.
    EXPECT_EQ(riffs::ReadBeats("Riff1: H(1/4) ", *riffs::FindTuning("drop-c"))[0].fret, 16);
    // Every id is unique, and a drop tuning is one whose second string is a
    // fifth above the first.
    std::set<std::string_view> ids;
    for (const riffs::Tuning& tuning : riffs::kTunings) {
        EXPECT_TRUE(ids.insert(tuning.id).second) << tuning.id;
        EXPECT_EQ(tuning.drop, tuning.openStrings[1] - tuning.openStrings[0] == 7) << tuning.id;
    }
}

TEST(Keys, SharpsAndFlatsNameTheTwelveNotesInAnyCase) {
    struct Case {
        std::string_view name;
        int key;
    };
    for (const Case& c : {Case{"E", 0}, Case{"D#", 11}, Case{"Eb", 11}, Case{"Bb", 6},
                          Case{"Gb", 2}, Case{"e", 0}, Case{"f#", 2}, Case{"bb", 6}, Case{"BB", 6},
                          Case{"eB", 11}, Case{"c", 8}, Case{"B", 7}}) {
        EXPECT_EQ(riffs::FindKey(c.name), c.key) << c.name;
    }
    // Every name the key list shows reads back as itself.
    for (std::size_t i = 0; i < riffs::kNoteNames.size(); ++i) {
        EXPECT_EQ(riffs::FindKey(riffs::kNoteNames[i]), static_cast<int>(i));
    }
    for (const std::string_view bad : {"", "H", "h", "Fb", "fb", "Cb", "E#", "e#", "B#", "Bbb",
                                       "A##", "Ab ", " A", "A-", "\xC3\xA9"}) {
        EXPECT_EQ(riffs::FindKey(bad), -1) << bad;
    }
}

// The roots of many riffs of a key and scale: every one in the scale, and
// every note of the scale among them.
TEST(Scales, RootsComeFromTheScaleOnlyAndReachAllOfIt) {
    for (const riffs::Scale& scale : riffs::kScales) {
        for (const int key : {0, 5, 11}) {
            std::set<int> allowed;
            for (const int step : scale.steps) {
                allowed.insert(scale.steps.size() == 12 ? step : (key + step) % 12);
            }
            std::set<int> seen;
            for (const std::string& line :
                 riffs::GenerateRiffLines(1'700'000'000u, 8, 300, 1, riffs::NotePool(scale, key))) {
                for (const riffs::Beat& beat : riffs::ReadBeats(line)) {
                    EXPECT_TRUE(allowed.contains(beat.fret))
                        << scale.id << " in " << NameOf(key) << ": " << line;
                    seen.insert(beat.fret);
                }
            }
            EXPECT_EQ(seen, allowed) << scale.id << " in " << NameOf(key);
        }
    }
}

// Within a scale the draw's likely places hold the notes riffs lean on: the
// key note comes most often, its fifth next, then the rest in the scale's
// order, each less often than the one before, at the odds of the nested
// draw's first places (the note index taken modulo the scale's size).
// 24,000 roots a scale and key keep the standard error near 0.3 %.
TEST(Scales, TheKeyNoteComesMostOftenThenItsFifthThenTheScalesOrder) {
    const std::map<std::size_t, std::vector<double>> oddsBySize = {
        {5, {33.24, 22.58, 17.89, 14.50, 11.78}},
        {6, {30.92, 20.68, 16.18, 12.94, 10.55, 8.72}},
        {7, {29.10, 19.03, 14.88, 12.13, 9.98, 8.20, 6.67}},
    };
    constexpr double kTolerancePercent = 1.2;
    for (const riffs::Scale& scale : riffs::kScales) {
        if (scale.id == riffs::AllNotes().id) {
            continue;
        }
        ASSERT_EQ(scale.steps[0], 0) << scale.id;
        ASSERT_EQ(scale.steps[1], 7) << scale.id;
        const std::vector<double>& odds = oddsBySize.at(scale.steps.size());
        for (const int key : {0, 5}) {
            std::map<int, int> roots;
            int notes = 0;
            riffs::ForEachRiffLine(
                1'700'000'000u, 8, 3000, 1,
                [&](const std::string& line) {
                    for (const riffs::Beat& beat : riffs::ReadBeats(line)) {
                        ++roots[beat.fret];
                        ++notes;
                    }
                },
                riffs::NotePool(scale, key));
            double before = 100;
            for (std::size_t place = 0; place < scale.steps.size(); ++place) {
                const int note = (key + scale.steps[place]) % 12;
                const double percent = 100.0 * roots[note] / notes;
                EXPECT_NEAR(percent, odds[place], kTolerancePercent)
                    << scale.id << " in " << NameOf(key) << ": " << NameOf(note);
                EXPECT_LT(percent, before)
                    << scale.id << " in " << NameOf(key) << ": " << NameOf(note);
                before = percent;
            }
        }
    }
}

TEST(Scales, ASeedGivesTheSameRiffsAndTheDurationsOfAllNotes) {
    const riffs::NotePool blues(*riffs::FindScale("blues"), riffs::FindKey("A"));
    const auto once = riffs::GenerateRiffLines(42, 8, 20, 1, blues);
    EXPECT_EQ(riffs::GenerateRiffLines(42, 8, 20, 1, blues), once);
    EXPECT_EQ(riffs::RiffLineOfRun(42, 8, 7, 1, blues), once[6]);
    const auto all = riffs::GenerateRiffLines(42, 8, 20, 1);
    for (std::size_t i = 0; i < once.size(); ++i) {
        const auto scaleBeats = riffs::ReadBeats(once[i]);
        const auto allBeats = riffs::ReadBeats(all[i]);
        ASSERT_EQ(scaleBeats.size(), allBeats.size());
        for (std::size_t j = 0; j < scaleBeats.size(); ++j) {
            EXPECT_EQ(scaleBeats[j].ticks, allBeats[j].ticks) << once[i];
        }
    }
    // A key and scale of all notes is no narrowing at all.
    EXPECT_EQ(riffs::GenerateRiffLines(42, 8, 20, 1, riffs::NotePool(riffs::AllNotes(), 7)), all);
}

}  // namespace
