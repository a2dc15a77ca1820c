/*
 * Reads riff lines into beats, lays those beats out as chords in time, and compares both stages
 * with values worked out by hand. ReadBeats and ReadRiff turn text into frets and lengths in
 * ticks; TimedChordsOf then adds the lengths up into start ticks and turns frets into keys. The
 * tuning has to be the same in both steps, because a fret means a key only relative to the lowest
 * string. A table of lines covers the plain form and its odd tokens, and single tests cover bars,
 * rests, marks, chord keys and seconds.
 */
#include "riffs/beats.h"

#include <gtest/gtest.h>

#include <string>

#include "riffs/notation.h"

namespace {

using riffs::Beat;
using riffs::TimedChord;

struct ReadingCase {
    std::string what;
    std::string line;
    std::vector<Beat> beats;
    std::vector<TimedChord> chords;
};

// GoogleTest finds this by argument lookup and prints a failing case by its description instead of
// dumping the whole struct.
void PrintTo(const ReadingCase& c, std::ostream* os) {
    *os << c.what;
}

class Reading : public testing::TestWithParam<ReadingCase> {};

TEST_P(Reading, GivesTheBeatsOfTheSongFileAndTheirChordsInTime) {
    const ReadingCase& c = GetParam();
    const std::vector<Beat> beats = riffs::ReadBeats(c.line);
    EXPECT_EQ(beats, c.beats);
    // Built from the beats just read, not the expected ones, so a misread line can fail both
    // checks.
    EXPECT_EQ(riffs::TimedChordsOf(beats), c.chords);
}

// Starts are running sums: in riff 3 the lengths 480, 240 and 1920 put the chords at 0, 480, 720
// and 2640. A token counts once a blank closes it, which is why a missing final blank drops the
// last one. Tests are named by index because GoogleTest names can't hold the blanks in the
// descriptions.
INSTANTIATE_TEST_SUITE_P(
    RiffLines, Reading,
    testing::Values(ReadingCase{"the four chords of riff 3",
                                "Riff3: E(1/4) G#(1/8) A(1) D#(1/2) ",
                                {{0, 480}, {4, 240}, {5, 1920}, {11, 960}},
                                {{0, 480, {40, 47, 52}},
                                 {480, 240, {44, 51, 56}},
                                 {720, 1920, {45, 52, 57}},
                                 {2640, 960, {51, 58, 63}}}},
                    ReadingCase{"one note", "Riff1: C(1/8) ", {{8, 240}}, {{0, 240, {48, 55, 60}}}},
                    ReadingCase{"eight whole notes",
                                "Riff9: E(1) E(1) E(1) E(1) E(1) E(1) E(1) E(1) ",
                                std::vector<Beat>(8, Beat{0, 1920}),
                                {{0, 1920, {40, 47, 52}},
                                 {1920, 1920, {40, 47, 52}},
                                 {3840, 1920, {40, 47, 52}},
                                 {5760, 1920, {40, 47, 52}},
                                 {7680, 1920, {40, 47, 52}},
                                 {9600, 1920, {40, 47, 52}},
                                 {11520, 1920, {40, 47, 52}},
                                 {13440, 1920, {40, 47, 52}}}},
                    // Tokens the generator never writes read as the song file's reader
                    // takes them: an unknown name is fret 16, an unknown duration a
                    // sixteenth note.
                    ReadingCase{"an empty token between two blanks",
                                "Riff1: E(1/4)  ",
                                {{0, 480}, {16, 120}},
                                {{0, 480, {40, 47, 52}}, {480, 120, {56, 63, 68}}}},
                    ReadingCase{"an unknown name and duration",
                                "Riff1: H(1/3) ",
                                {{16, 120}},
                                {{0, 120, {56, 63, 68}}}},
                    ReadingCase{"no final blank loses the last token",
                                "Riff1: E(1/4) F(1/4)",
                                {{0, 480}},
                                {{0, 480, {40, 47, 52}}}},
                    ReadingCase{"no blank at all", "Riff1:E(1/4)", {}, {}},
                    ReadingCase{"only the riff name", "Riff1: ", {}, {}}),
    [](const testing::TestParamInfo<ReadingCase>& info) { return std::to_string(info.index); });

TEST(ReadRiff, ClassicLinesAreNotInBarsAndTheRhythmVocabularyIs) {
    EXPECT_FALSE(riffs::ReadRiff("Riff3: E(1/4) G#(1/8) A(1) D#(1/2) ").inBars);
    // Odd tokens alone keep a line classic: the song file's reader's way.
    EXPECT_FALSE(riffs::ReadRiff("Riff1: H(1/3) E(1/4)  ").inBars);
    // Each of these lines adds a single sign to plain notes, a sixteenth, a bar line or an accent,
    // so each sign is shown to be enough by itself.
    EXPECT_TRUE(riffs::ReadRiff("Riff1: E(1/16) ").inBars);
    EXPECT_TRUE(riffs::ReadRiff("Riff1: E(1/4) | ").inBars);
    EXPECT_TRUE(riffs::ReadRiff("Riff1: >E(1/4) ").inBars);
}

TEST(ReadRiff, GivesRestsMarksAndRepeatsAsBeatsInTheTuning) {
    const riffs::Tuning& dropD = *riffs::FindTuning("drop-d");
    const riffs::RiffBeats riff = riffs::ReadRiff(
        "Riff2: >E(1/8) E(1/16)PMx2 R(1/4) G(1/8.) D(1/16)PM | F(1/2) H(1/4) ", dropD);
    EXPECT_TRUE(riff.inBars);
    // The fields are fret, ticks, rest, accent and palm mute. Frets count from the low D, so E is
    // 2 here and not 0; the rest and the D share fret 0 and differ by the rest flag. The x2
    // becomes two beats, and the dotted eighth is 240 + 120 = 360 ticks.
    const std::vector<Beat> expected = {
        {2, 240, false, true, false},  {2, 120, false, false, true},   {2, 120, false, false, true},
        {0, 480, true, false, false},  {5, 360, false, false, false},  {0, 120, false, false, true},
        {3, 960, false, false, false}, {16, 480, false, false, false},  // a token of neither kind,
                                                                        // as ever
    };
    EXPECT_EQ(riff.beats, expected);
    // The bar line adds no time and pads nothing: 1440 ticks stand before it and 1440 after, 2880
    // in all.
    EXPECT_EQ(riffs::TicksOfBeats(riff.beats), riffs::kTicksPerBar + 960);

    // A rest is time between chords; the chords keep how they are struck.
    const std::vector<TimedChord> chords = riffs::TimedChordsOf(riff.beats, dropD);
    // Eight beats less one rest. The check stops the test here if it fails, since the indexing
    // below would run past the end.
    ASSERT_EQ(chords.size(), 7u);
    EXPECT_EQ(chords[2], (TimedChord{360, 120, {40, 47, 52}, false, true}));
    // The G follows the dropped rest, yet its start still counts it: 240 + 120 + 120 + 480.
    EXPECT_EQ(chords[3].startTick, 960);
    EXPECT_EQ(chords[0].accent, true);
}

// The last chord ends at 1440 ticks while the beats run to 1920, so a riff's full length has to
// come from its beats.
TEST(ReadRiff, ALineEndingInARestLastsToTheRestsEnd) {
    const std::vector<Beat> beats = riffs::ReadBeats("Riff1: E(1/4)x3 R(1/4) ");
    EXPECT_EQ(riffs::TicksOfBeats(beats), riffs::kTicksPerBar);
    EXPECT_EQ(riffs::TicksOfChords(riffs::TimedChordsOf(beats)), 3 * riffs::kTicksPerQuarter);
}

TEST(PowerChordKeys, RootFifthAndOctaveOfEveryNoteName) {
    for (std::size_t fret = 0; fret < riffs::kNoteNames.size(); ++fret) {
        const std::string line = "Riff1: " + std::string(riffs::kNoteNames[fret]) + "(1/4) ";
        const auto chords = riffs::TimedChordsOf(riffs::ReadBeats(line));
        ASSERT_EQ(chords.size(), 1u) << line;
        // Key 40 is the open low E in standard tuning, and the names are in fret order: D# at fret
        // 11 gives 51, 58 and 63.
        const int root = 40 + static_cast<int>(fret);
        EXPECT_EQ(chords[0].keys, (std::array<int, 3>{root, root + 7, root + 12})) << line;
    }
}

TEST(SecondsOfTicks, AQuarterNoteLastsHalfASecondAtTheSongTempo) {
    EXPECT_DOUBLE_EQ(riffs::SecondsOfTicks(riffs::kTicksPerQuarter), 0.5);
    EXPECT_DOUBLE_EQ(riffs::SecondsOfTicks(riffs::TicksOfDuration(254)), 2.0);
}

}  // namespace
