/*
 * Checks how a riff line is read into beats and how those beats become chords placed in time,
 * measured in ticks and MIDI keys. Each reading case feeds the beats it has just read into the
 * timing step, so one line exercises both. Two smaller tests cover the keys for the whole list of
 * note names and the conversion from ticks to seconds.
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
    // Each beat is a fret and a duration code. In the cases below 0 goes with a quarter, 1 with an
    // eighth, 254 with a whole note, 255 with a half, and 2 with a duration that is not
    // recognised.
    std::vector<Beat> beats;
    std::vector<TimedChord> chords;
};

// Picked up by GoogleTest through the namespace of ReadingCase, so a failing case is shown by its
// description.
void PrintTo(const ReadingCase& c, std::ostream* os) {
    *os << c.what;
}

class Reading : public testing::TestWithParam<ReadingCase> {};

TEST_P(Reading, GivesTheBeatsOfTheSongFileAndTheirChordsInTime) {
    const ReadingCase& c = GetParam();
    const std::vector<Beat> beats = riffs::ReadBeats(c.line);
    EXPECT_EQ(beats, c.beats);
    EXPECT_EQ(riffs::TimedChordsOf(beats), c.chords);
}

// A chord starts where the one before it ends: 0, then 480, 480 + 240 = 720 and 720 + 1920 = 2640.
// A token counts once a blank closes it, so a second blank closes an empty token (fret 16, key 40
// + 16 = 56), and text after the last blank is dropped. What stands before the first blank is the
// riff's name and gives no beat.
INSTANTIATE_TEST_SUITE_P(
    RiffLines, Reading,
    testing::Values(ReadingCase{"the four chords of riff 3",
                                "Riff3: E(1/4) G#(1/8) A(1) D#(1/2) ",
                                {{0, 0}, {4, 1}, {5, 254}, {11, 255}},
                                {{0, 480, {40, 47, 52}},
                                 {480, 240, {44, 51, 56}},
                                 {720, 1920, {45, 52, 57}},
                                 {2640, 960, {51, 58, 63}}}},
                    ReadingCase{"one note", "Riff1: C(1/8) ", {{8, 1}}, {{0, 240, {48, 55, 60}}}},
                    ReadingCase{"eight whole notes",
                                "Riff9: E(1) E(1) E(1) E(1) E(1) E(1) E(1) E(1) ",
                                std::vector<Beat>(8, Beat{0, 254}),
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
                                {{0, 0}, {16, 2}},
                                {{0, 480, {40, 47, 52}}, {480, 120, {56, 63, 68}}}},
                    ReadingCase{"an unknown name and duration",
                                "Riff1: H(1/3) ",
                                {{16, 2}},
                                {{0, 120, {56, 63, 68}}}},
                    ReadingCase{"no final blank loses the last token",
                                "Riff1: E(1/4) F(1/4)",
                                {{0, 0}},
                                {{0, 480, {40, 47, 52}}}},
                    ReadingCase{"no blank at all", "Riff1:E(1/4)", {}, {}},
                    ReadingCase{"only the riff name", "Riff1: ", {}, {}}),
    [](const testing::TestParamInfo<ReadingCase>& info) { return std::to_string(info.index); });

TEST(PowerChordKeys, RootFifthAndOctaveOfEveryNoteName) {
    // A name's position in kNoteNames is its fret, so the order of that list matters: D# at 11
    // gives the keys 51, 58 and 63.
    for (std::size_t fret = 0; fret < riffs::kNoteNames.size(); ++fret) {
        const std::string line = "Riff1: " + std::string(riffs::kNoteNames[fret]) + "(1/4) ";
        const auto chords = riffs::TimedChordsOf(riffs::ReadBeats(line));
        ASSERT_EQ(chords.size(), 1u) << line;
        const int root = 40 + static_cast<int>(fret);
        EXPECT_EQ(chords[0].keys, (std::array<int, 3>{root, root + 7, root + 12})) << line;
    }
}

// Code 254 is a whole note, four quarters long, hence 2.0 seconds against 0.5.
TEST(SecondsOfTicks, AQuarterNoteLastsHalfASecondAtTheSongTempo) {
    EXPECT_DOUBLE_EQ(riffs::SecondsOfTicks(riffs::kTicksPerQuarter), 0.5);
    EXPECT_DOUBLE_EQ(riffs::SecondsOfTicks(riffs::TicksOfDuration(254)), 2.0);
}

}  // namespace
