#include "tab/tab.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct GoldenTab {
    std::string name;
    std::string line;
    std::string text;
};

// Whole blocks as a guitarist pastes them: the line, the duration marks, the
// six strings; each chord as wide as its duration (an eighth is three
// columns), the root on E, fifth and octave two frets up on A and D.
const GoldenTab kGolden[] = {
    {"WorkedExample", "Riff3: E(1/4) G#(1/8) A(1) D#(1/2) ",
     "Riff3: E(1/4) G#(1/8) A(1) D#(1/2)\n"
     "   Q     E  W                       H\n"
     "e|----------------------------------------------|\n"
     "B|----------------------------------------------|\n"
     "G|----------------------------------------------|\n"
     "D|-2-----6--7-----------------------13----------|\n"
     "A|-2-----6--7-----------------------13----------|\n"
     "E|-0-----4--5-----------------------11----------|\n"},
    {"OneNote", "Riff1: F(1/8) ",
     "Riff1: F(1/8)\n"
     "   E\n"
     "e|----|\n"
     "B|----|\n"
     "G|----|\n"
     "D|-3--|\n"
     "A|-3--|\n"
     "E|-1--|\n"},
    {"EightWholes", "Riff2: E(1) E(1) E(1) E(1) E(1) E(1) E(1) E(1) ",
     "Riff2: E(1) E(1) E(1) E(1) E(1) E(1) E(1) E(1)\n" +
         std::string("   W") + std::string(23, ' ') + "W" + std::string(23, ' ') + "W" +
         std::string(23, ' ') + "W" + std::string(23, ' ') + "W" + std::string(23, ' ') + "W" +
         std::string(23, ' ') + "W" + std::string(23, ' ') + "W\n" + "e|-" +
         std::string(192, '-') + "|\n" + "B|-" + std::string(192, '-') + "|\n" + "G|-" +
         std::string(192, '-') + "|\n" + "D|-" + [] {
             std::string s;
             for (int i = 0; i < 8; ++i) {
                 s += "2" + std::string(23, '-');
             }
             return s;
         }() + "|\n" + "A|-" + [] {
             std::string s;
             for (int i = 0; i < 8; ++i) {
                 s += "2" + std::string(23, '-');
             }
             return s;
         }() + "|\n" + "E|-" + [] {
             std::string s;
             for (int i = 0; i < 8; ++i) {
                 s += "0" + std::string(23, '-');
             }
             return s;
         }() + "|\n"},
    {"EightEighths", "Riff4: E(1/8) F(1/8) F#(1/8) G(1/8) G#(1/8) A(1/8) A#(1/8) D#(1/8) ",
     "Riff4: E(1/8) F(1/8) F#(1/8) G(1/8) G#(1/8) A(1/8) A#(1/8) D#(1/8)\n"
     "   E  E  E  E  E  E  E  E\n"
     "e|-------------------------|\n"
     "B|-------------------------|\n"
     "G|-------------------------|\n"
     "D|-2--3--4--5--6--7--8--13-|\n"
     "A|-2--3--4--5--6--7--8--13-|\n"
     "E|-0--1--2--3--4--5--6--11-|\n"},
    {"NoChords", "Riff5:",
     "Riff5:\n"
     "\n"
     "e|-|\n"
     "B|-|\n"
     "G|-|\n"
     "D|-|\n"
     "A|-|\n"
     "E|-|\n"},
};

class Golden : public testing::TestWithParam<GoldenTab> {};

TEST_P(Golden, TextIsTheGuitaristsTab) {
    EXPECT_EQ(tab::TabText(GetParam().line), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Tab, Golden, testing::ValuesIn(kGolden),
                         [](const auto& info) { return info.param.name; });

TEST(TabLayout, ColumnsFollowTheDurationsAndTheTicksOfTheTiming) {
    const tab::TabLayout layout = tab::LayoutOf(riffs::ReadBeats("Riff3: E(1/4) G#(1/8) A(1) D#(1/2) "));
    ASSERT_EQ(layout.chords.size(), 4u);
    EXPECT_EQ(layout.width, 6 + 3 + 24 + 12);
    const int columns[] = {0, 6, 9, 33};
    const std::int64_t ticks[] = {0, 480, 720, 2640};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(layout.chords[i].column, columns[i]) << i;
        EXPECT_EQ(layout.chords[i].startTick, ticks[i]) << i;
    }
    EXPECT_EQ(layout.chords[3].frets, (std::array<int, 6>{-1, -1, -1, 13, 13, 11}));
}

TEST(TabText, SeveralRiffsAreBlocksWithAnEmptyLineBetween) {
    const std::string one = tab::TabText("Riff1: F(1/8) ");
    const std::string two = tab::TabText("Riff2: E(1/4) ");
    EXPECT_EQ(tab::TabText(std::vector<std::string>{"Riff1: F(1/8) ", "Riff2: E(1/4) "}),
              one + "\n" + two);
}

}  // namespace
