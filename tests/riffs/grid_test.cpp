/*
 * Checks the writer that turns chords placed on a grid of sixteenths into a line of riff text.
 * Each table row gives chords and a length, and the text must match exactly, down to the trailing
 * space. The text is then read back under a "Riff1: " label, so that writer and reader must also
 * agree on how long the riff lasts. Chords that cannot be written must throw
 * std::invalid_argument.
 */
#include "riffs/grid.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "riffs/beats.h"

namespace {

using riffs::GridChord;

constexpr std::int32_t kE = 0;
constexpr std::int32_t kG = 3;

// Start and length count sixteenths from the riff's beginning. The last two values are the accent,
// written ">", and the palm mute, written "PM".
GridChord Chug(int start, int length = 1) {
    return {start, length, kE, false, true};
}
GridChord Accent(int start, int length, std::int32_t note = kG) {
    return {start, length, note, true, false};
}

TEST(GridNotesText, WritesChordsRestsRunsAndBarLinesInTheFewestTokens) {
    struct Case {
        std::string what;
        std::vector<GridChord> chords;
        int bars;
        std::string text;
    };
    // Gaps between chords become rests. After Chug(0) the next chord at 6 leaves five sixteenths,
    // which two tokens can fill as 3+2 or 2+3. The first is expected because it breaks at 4, on a
    // beat.
    const std::vector<Case> cases = {
        {"a bar of gallops: each eighth stands alone, its sixteenths are one run",
         {Chug(0, 2), Chug(2), Chug(3), Chug(4, 2), Chug(6), Chug(7), Accent(8, 2), Chug(10),
          Chug(11), Accent(12, 4)},
         1,
         "E(1/8)PM E(1/16)PMx2 E(1/8)PM E(1/16)PMx2 >G(1/8) E(1/16)PMx2 >G(1/4) "},
        {"sixteen equal chugs are one token, a seventeenth starts another",
         {Chug(0),  Chug(1),  Chug(2),  Chug(3),  Chug(4),  Chug(5),  Chug(6),  Chug(7),
          Chug(8),  Chug(9),  Chug(10), Chug(11), Chug(12), Chug(13), Chug(14), Chug(15),
          Chug(16), Chug(17), Chug(18), Chug(19), Chug(20), Chug(21), Chug(22), Chug(23),
          Chug(24), Chug(25), Chug(26), Chug(27), Chug(28), Chug(29), Chug(30), Chug(31)},
         2,
         "E(1/16)PMx16 | E(1/16)PMx16 "},
        {"silence to the end of the bar: one rest where one length fits",
         {Chug(0)},
         1,
         "E(1/16)PM R(1/8.) R(1/2.) "},
        {"rests take the fewest tokens; of those, the split that stops at a beat",
         {Chug(0), Chug(6), Chug(9)},
         1,
         "E(1/16)PM R(1/8.) R(1/8) E(1/16)PM R(1/8) E(1/16)PM R(1/4.) "},
        {"a rest never crosses a bar line, and bars are marked between",
         {Accent(0, 8), Accent(24, 8)},
         2,
         ">G(1/2) R(1/2) | R(1/2) >G(1/2) "},
        {"no bar line where a chord sounds across it",
         {Chug(0), Accent(14, 4), Chug(18)},
         2,
         "E(1/16)PM R(1/2.) R(1/16) >G(1/4) E(1/16)PM R(1/16) R(1/2.) "},
        {"an empty bar is a whole rest", {Accent(0, 16, kE)}, 2, ">E(1) | R(1) "},
    };
    for (const Case& c : cases) {
        const std::string text = riffs::GridNotesText(c.chords, c.bars);
        EXPECT_EQ(text, c.text) << c.what;
        const riffs::RiffBeats read = riffs::ReadRiff("Riff1: " + text);
        EXPECT_TRUE(read.inBars) << c.what;
        // Catches a rest or run of the wrong size on the reader's side: two bars must come back as
        // 2 * 1920 = 3840 ticks.
        EXPECT_EQ(riffs::TicksOfBeats(read.beats), c.bars * riffs::kTicksPerBar) << c.what;
    }
}

// A hand-written groove need not fill its last bar: its line ends where it
// does, the bar lines between whole bars as ever.
TEST(GridNotesText, ARiffOfAnyLengthEndsWhereItDoes) {
    struct Case {
        std::string what;
        std::vector<GridChord> chords;
        int sixteenths;
        std::string text;
    };
    // The length need not be a multiple of 16. With 24 sixteenths, the chug at 16 leaves seven to
    // fill: three up to the beat at 20, then four to the end.
    const std::vector<Case> cases = {
        {"a beat", {Accent(0, 2), Chug(2), Chug(3)}, 4, ">G(1/8) E(1/16)PMx2 "},
        {"a rest to the end, not to the bar's", {Chug(0)}, 6, "E(1/16)PM R(1/8.) R(1/8) "},
        {"a bar and a half", {Accent(0, 16), Chug(16)}, 24, ">G(1) | E(1/16)PM R(1/8.) R(1/4) "},
        {"whole bars as GridNotesText writes them",
         {Chug(0)},
         32,
         riffs::GridNotesText(std::vector<GridChord>{Chug(0)}, 2)},
    };
    for (const Case& c : cases) {
        const std::string text = riffs::GridNotesTextOfLength(c.chords, c.sixteenths);
        EXPECT_EQ(text, c.text) << c.what;
        EXPECT_EQ(riffs::TicksOfBeats(riffs::ReadBeats("Riff1: " + text)),
                  c.sixteenths * riffs::kTicksPerSixteenth)
            << c.what;
    }
    // A chord of four sixteenths does not fit in three, and it is refused rather than cut short.
    EXPECT_THROW(riffs::GridNotesTextOfLength(std::vector<GridChord>{Accent(0, 4)}, 3),
                 std::invalid_argument);
}

TEST(GridNotesText, RefusesChordsThatNoLineCanHold) {
    struct Case {
        std::string what;
        std::vector<GridChord> chords;
    };
    // Every row is written into one bar, sixteenths 0 to 15. Accent(14, 4) would end at 18, so it
    // fails here, though the same chord is valid in two bars.
    const std::vector<Case> cases = {
        {"a length no token writes (a quarter tied to a sixteenth)", {Accent(0, 5)}},
        {"overlapping chords", {Accent(0, 4), Chug(2)}},
        {"out of order", {Chug(4), Chug(0)}},
        {"before the riff", {Chug(-1)}},
        {"sounding past the last bar", {Accent(14, 4)}},
        {"after the last bar", {Chug(16)}},
    };
    for (const Case& c : cases) {
        EXPECT_THROW(riffs::GridNotesText(c.chords, 1), std::invalid_argument) << c.what;
    }
}

}  // namespace
