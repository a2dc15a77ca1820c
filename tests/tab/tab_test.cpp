#include "tab/tab.h"

#include "riffs/generator.h"
#include "riffs/styles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include "support/ClassicRiffs.h"
#include "support/Digest.h"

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
     "   Q     E  W                         H\n"
     "e|-------------------------|----------------------|\n"
     "B|-------------------------|----------------------|\n"
     "G|-------------------------|----------------------|\n"
     "D|-2-----6--7--------------|(7)-------13----------|\n"
     "A|-2-----6--7--------------|(7)-------13----------|\n"
     "E|-0-----4--5--------------|(5)-------11----------|\n"},
    {"OneNote", "Riff1: F(1/8) ",
     "Riff1: F(1/8)\n"
     "   E\n"
     "e|----|\n"
     "B|----|\n"
     "G|----|\n"
     "D|-3--|\n"
     "A|-3--|\n"
     "E|-1--|\n"},
    // Eight bars: three to a line, the staff going on below twice.
    {"EightWholes", "Riff2: E(1) E(1) E(1) E(1) E(1) E(1) E(1) E(1) ",
     "Riff2: E(1) E(1) E(1) E(1) E(1) E(1) E(1) E(1)\n" +
         [] {
             std::string text;
             for (const int bars : {3, 3, 2}) {
                 if (!text.empty()) {
                     text += "\n";
                 }
                 std::string marks = "   W";
                 for (int i = 1; i < bars; ++i) {
                     marks += std::string(25, ' ') + "W";
                 }
                 text += marks + "\n";
                 for (const std::string string : {"e", "B", "G", "D", "A", "E"}) {
                     const std::string fret = string == "E"                    ? "0"
                                              : string == "D" || string == "A" ? "2"
                                                                               : "-";
                     text += string + "|";
                     for (int i = 0; i < bars; ++i) {
                         text += "-" + fret + std::string(23, '-') + "|";
                     }
                     text += "\n";
                 }
             }
             return text;
         }()},
    // Whole notes from the second eighth on: each is held into the next
    // bar, shown there in parentheses, the last into a bar of its own on a
    // staff below, which is no empty staff.
    {"HeldChords", "Riff1: E(1/8) E(1) E(1) G(1) ",
     "Riff1: E(1/8) E(1) E(1) G(1)\n"
     "   E  W                         W                         W\n"
     "e|-------------------------|-------------------------|-------------------------|\n"
     "B|-------------------------|-------------------------|-------------------------|\n"
     "G|-------------------------|-------------------------|-------------------------|\n"
     "D|-2--2--------------------|(2)-2--------------------|(2)-5--------------------|\n"
     "A|-2--2--------------------|(2)-2--------------------|(2)-5--------------------|\n"
     "E|-0--0--------------------|(0)-0--------------------|(0)-3--------------------|\n"
     "\n"
     "\n"
     "e|----|\n"
     "B|----|\n"
     "G|----|\n"
     "D|(5)-|\n"
     "A|(5)-|\n"
     "E|(3)-|\n"},
    // A two-digit fret held over fills the bar's first dash and its room
    // up to the next chord, an eighth in.
    {"HeldTwoDigitFrets", "Riff6: D#(1/8) D#(1/2) D#(1/4) D#(1/2) E(1/8) ",
     "Riff6: D#(1/8) D#(1/2) D#(1/4) D#(1/2) E(1/8)\n"
     "   E  H           Q     H             E\n"
     "e|-------------------------|-------------|\n"
     "B|-------------------------|-------------|\n"
     "G|-------------------------|-------------|\n"
     "D|-13-13----------13----13-|(13)------2--|\n"
     "A|-13-13----------13----13-|(13)------2--|\n"
     "E|-11-11----------11----11-|(11)------0--|\n"},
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

// The staves of a tab text: for each, its six string lines.
std::vector<std::vector<std::string>> StavesOf(const std::string& text, std::size_t nameWidth,
                                               std::size_t& longest) {
    std::vector<std::vector<std::string>> staves;
    bool inStaff = false;
    for (std::size_t from = 0, end; (end = text.find('\n', from)) != std::string::npos;
         from = end + 1) {
        const std::string line = text.substr(from, end - from);
        longest = std::max(longest, line.size());
        const bool string = line.size() > nameWidth && line[nameWidth] == '|';
        if (string && !inStaff) {
            staves.emplace_back();
        }
        if (string) {
            staves.back().push_back(line);
        }
        inStaff = string;
    }
    return staves;
}

// Over many riffs in every tuning: no line of tab is longer than 80
// columns, every bar but the riff's last is a whole 4/4 bar of 24 columns,
// a fret is always followed by a dash or its parenthesis, every chord held
// over a bar line is shown at the start of the next bar, and no staff is
// all dashes.
TEST(TabText, BarsOfFourQuartersInLinesOfAtMost80ColumnsHeldChordsShownNoEmptyStaff) {
    for (const riffs::Tuning& tuning : riffs::kTunings) {
        SCOPED_TRACE(tuning.id);
        const std::size_t nameWidth = tab::StringNames(tuning)[0].size();
        int wrapped = 0;
        int held = 0;
        for (std::uint32_t seed = 0; seed < 200; ++seed) {
            const std::string line = riffs::GenerateRiffLines(seed, 8, 1, 1).front();
            SCOPED_TRACE(line);
            std::size_t longest = 0;
            const auto staves = StavesOf(tab::TabText(line, tuning), nameWidth, longest);
            EXPECT_LE(longest, 80u);
            wrapped += staves.size() > 1;
            // The string lines of all staves joined, bar by bar.
            std::vector<std::string> bars;
            for (const auto& staff : staves) {
                ASSERT_EQ(staff.size(), 6u);
                const std::string& lowest = staff.back();
                EXPECT_NE(lowest.find_first_of("0123456789"), std::string::npos)
                    << "a staff of dashes only: " << lowest;
                for (std::size_t at = nameWidth, next;
                     (next = lowest.find('|', at + 1)) != std::string::npos; at = next) {
                    bars.push_back(lowest.substr(at + 1, next - at - 1));
                }
                for (const std::string& l : staff) {
                    for (std::size_t i = nameWidth + 1; i + 1 < l.size(); ++i) {
                        if (std::isdigit(static_cast<unsigned char>(l[i])) &&
                            !std::isdigit(static_cast<unsigned char>(l[i + 1]))) {
                            EXPECT_TRUE(l[i + 1] == '-' || l[i + 1] == ')') << l;
                        }
                    }
                }
            }
            for (std::size_t i = 0; i + 1 < bars.size(); ++i) {
                EXPECT_EQ(bars[i].size(), 25u) << bars[i];
            }
            // A chord sounding at a bar line is shown in parentheses there.
            const tab::TabLayout layout = tab::LayoutOf(riffs::ReadBeats(line, tuning), tuning);
            for (const tab::TabChord& chord : layout.chords) {
                const int end = chord.column + chord.width;
                for (int bar = chord.column / tab::kBarColumns + 1; bar * tab::kBarColumns < end;
                     ++bar) {
                    ASSERT_LT(static_cast<std::size_t>(bar), bars.size());
                    const std::string root = "(" + std::to_string(chord.frets[5]) + ")";
                    EXPECT_EQ(bars[static_cast<std::size_t>(bar)].rfind(root, 0), 0u)
                        << bars[static_cast<std::size_t>(bar)];
                    ++held;
                }
            }
        }
        EXPECT_GT(wrapped, 0);  // some riffs are long enough to go on below
        EXPECT_GT(held, 0);
    }
}

TEST(TabLayout, ColumnsFollowTheDurationsAndTheTicksOfTheTiming) {
    const tab::TabLayout layout =
        tab::LayoutOf(riffs::ReadBeats("Riff3: E(1/4) G#(1/8) A(1) D#(1/2) "));
    ASSERT_EQ(layout.chords.size(), 4u);
    EXPECT_EQ(layout.width, 6 + 3 + 24 + 12);
    const int columns[] = {0, 6, 9, 33};
    const std::int64_t ticks[] = {0, 480, 720, 2640};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(layout.chords[i].column, columns[i]) << i;
        EXPECT_EQ(layout.chords[i].startTick, ticks[i]) << i;
    }
    EXPECT_EQ(layout.chords[3].frets, (std::array<int, 6>{-1, -1, -1, 13, 13, 11}));
    // The whole note goes on into the second bar.
    EXPECT_EQ(layout.held, (std::vector<tab::HeldChord>{{2, 1, 24, 1920}}));
    EXPECT_EQ(layout.ticks, 2640 + 960);
}

TEST(TabText, InATuningTheStringsAreItsAndItIsNamedOnceAbove) {
    const riffs::Tuning& dropD = *riffs::FindTuning("drop-d");
    EXPECT_EQ(tab::TabText("Riff5: D(1/4) E(1/8) ", dropD),
              "Tuning: D A D G B E\n"
              "\n"
              "Riff5: D(1/4) E(1/8)\n"
              "   Q     E\n"
              "e|----------|\n"
              "B|----------|\n"
              "G|----------|\n"
              "D|-0-----2--|\n"
              "A|-0-----2--|\n"
              "D|-0-----2--|\n");
    // Names of two letters: every string's name takes two columns, and the
    // tuning is spelled as guitarists spell it.
    const std::string flat =
        tab::TabText(std::vector<std::string>{"Riff1: E(1/8) ", "Riff2: F(1/8) "},
                     *riffs::FindTuning("e-flat-standard"));
    EXPECT_EQ(flat,
              "Tuning: Eb Ab Db Gb Bb Eb\n"
              "\n"
              "Riff1: E(1/8)\n"
              "    E\n"
              "eb|----|\n"
              "Bb|----|\n"
              "Gb|----|\n"
              "Db|-3--|\n"
              "Ab|-3--|\n"
              "Eb|-1--|\n"
              "\n"
              "Riff2: F(1/8)\n"
              "    E\n"
              "eb|----|\n"
              "Bb|----|\n"
              "Gb|----|\n"
              "Db|-4--|\n"
              "Ab|-4--|\n"
              "Eb|-2--|\n");
    struct Named {
        std::string_view tuning;
        std::string line;
    };
    for (const Named& c : {Named{"e-standard", ""}, Named{"d-standard", "Tuning: D G C F A D\n"},
                           Named{"c-sharp-standard", "Tuning: C# F# B E G# C#\n"},
                           Named{"c-standard", "Tuning: C F Bb Eb G C\n"},
                           Named{"b-standard", "Tuning: B E A D F# B\n"},
                           Named{"drop-c-sharp", "Tuning: C# G# C# F# A# D#\n"},
                           Named{"drop-b", "Tuning: B F# B E G# C#\n"}}) {
        EXPECT_EQ(tab::TuningLine(*riffs::FindTuning(c.tuning)), c.line) << c.tuning;
    }
    // Three bars do not fit after names of two letters: two do, and the
    // riff's last when it is short enough.
    const std::string threeBars =
        tab::TabText("Riff1: E(1) E(1) E(1/2) ", *riffs::FindTuning("c-standard"));
    EXPECT_NE(threeBars.find("|-4-----------|\n"), std::string::npos) << threeBars;
    EXPECT_EQ(threeBars.find("\n\n", threeBars.find("Riff1")), std::string::npos) << threeBars;
    const std::string fourBars =
        tab::TabText("Riff1: E(1) E(1) E(1) E(1) ", *riffs::FindTuning("c-standard"));
    EXPECT_NE(fourBars.find("\n\n", fourBars.find("Riff1")), std::string::npos) << fourBars;
    EXPECT_EQ(tab::TuningLine(riffs::StandardTuning()), "");
}

TEST(TabText, SeveralRiffsAreBlocksWithAnEmptyLineBetween) {
    const std::string one = tab::TabText("Riff1: F(1/8) ");
    const std::string two = tab::TabText("Riff2: E(1/4) ");
    EXPECT_EQ(tab::TabText(std::vector<std::string>{"Riff1: F(1/8) ", "Riff2: E(1/4) "}),
              one + "\n" + two);
}

}  // namespace

// A rest takes its time on the staff and strikes no string: the chords after
// it stand where they sound.
TEST(TabLayout, ARestTakesItsTimeAndStrikesNoString) {
    const tab::TabLayout layout =
        tab::LayoutOf(riffs::ReadBeats("Riff1: E(1/4) R(1/4) >G(1/8) E(1/16)PMx2 "));
    ASSERT_EQ(layout.chords.size(), 5u);
    EXPECT_EQ(layout.chords[1].frets, (std::array<int, tab::kStrings>{-1, -1, -1, -1, -1, -1}));
    EXPECT_EQ(layout.chords[1].startTick, 480);
    EXPECT_EQ(layout.chords[2].startTick, 960);
    EXPECT_EQ(layout.chords[2].frets[5], 3);
    EXPECT_EQ(layout.chords[3].startTick, 1200);
    EXPECT_EQ(layout.chords[4].startTick, 1320);
}

// Lines of the generator's classic tokens, and of odd tokens only the song
// file's reader ever met, keep the tab text they had before the rhythm
// vocabulary was written: one digest over 1,200 generated riffs in three
// tunings and two scales, and a few odd lines, taken from the build before
// it.
TEST(TabText, ClassicLinesStayWhatTheyWere) {
    toks_test::Digest digest;
    int tabs = 0;
    const auto add = [&digest, &tabs](const std::string& text) {
        digest.Add(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
        ++tabs;
    };
    toks_test::ForEachClassicRiff([&](const std::string& line, const riffs::Tuning& tuning) {
        add(tab::TabText(line, tuning));
    });
    for (const std::string_view line : toks_test::kOddClassicLines) {
        add(tab::TabText(line, *riffs::FindTuning("drop-d")));
    }
    EXPECT_EQ(tabs, 1200 + static_cast<int>(std::size(toks_test::kOddClassicLines)));
    EXPECT_EQ(digest.Value(), 9607486896347994680u);
}

// A riff in bars: its sixteenths two columns apart, every length exactly
// its columns so bar lines fall where bars end, ">" over accents, a dot
// after a dotted length's mark, rests marked in lower case, "PM" and dashes
// over palm-muted passages (rests within them), the line wrapped to 80
// columns.
TEST(TabText, ARiffInBarsShowsItsRestsAccentsDotsAndPalmMutesBarByBar) {
    EXPECT_EQ(tab::TabText("Riff1: >E(1/8) E(1/16)PMx2 >D(1/8.) E(1/16)PMx3 >G(1/8) >F#(1/8) "
                           "E(1/16)PMx2 | >E(1/8) E(1/16)PMx2 >D(1/8.) E(1/16)PM >C(1/2) ",
                           *riffs::FindTuning("drop-d")),
              "Tuning: D A D G B E\n"
              "\n"
              "Riff1: >E(1/8) E(1/16)PMx2 >D(1/8.) E(1/16)PMx3 >G(1/8) >F#(1/8) E(1/16)PMx2 |\n"
              "    >E(1/8) E(1/16)PMx2 >D(1/8.) E(1/16)PM >C(1/2)\n"
              "   >       >           >   >         >       >       >\n"
              "   E   S S E.    S S S E   E   S S   E   S S E.    S H\n"
              "       PM--      PM----        PM--      PM--      PM\n"
              "e|---------------------------------|---------------------------------|\n"
              "B|---------------------------------|---------------------------------|\n"
              "G|---------------------------------|---------------------------------|\n"
              "D|-2---2-2-0-----2-2-2-5---4---2-2-|-2---2-2-0-----2-10--------------|\n"
              "A|-2---2-2-0-----2-2-2-5---4---2-2-|-2---2-2-0-----2-10--------------|\n"
              "D|-2---2-2-0-----2-2-2-5---4---2-2-|-2---2-2-0-----2-10--------------|\n");
    EXPECT_EQ(tab::TabText("Riff2: E(1/16)PM R(1/16) E(1/16)PMx2 R(1/8) >F(1/8.) E(1/16)PM R(1/8) "
                           ">A#(1/4) | "),
              "Riff2: E(1/16)PM R(1/16) E(1/16)PMx2 R(1/8) >F(1/8.) E(1/16)PM R(1/8) >A#(1/4) |\n"
              "               >           >\n"
              "   S s S S e   E.    S e   Q\n"
              "   PM------          PM\n"
              "e|---------------------------------|\n"
              "B|---------------------------------|\n"
              "G|---------------------------------|\n"
              "D|-2---2-2-----3-----2-----8-------|\n"
              "A|-2---2-2-----3-----2-----8-------|\n"
              "E|-0---0-0-----1-----0-----6-------|\n");
    // A sixteenth with a two-digit fret gives every sixteenth three columns;
    // a bar then fills most of a line. A staff below keeps the rows of the
    // riff's marks, empty where it has none.
    EXPECT_EQ(tab::TabText("Riff3: E(1/16)PMx4 >D(1/16) E(1/16)PMx3 R(1/2) | R(1) | >C(1/4.) "),
              "Riff3: E(1/16)PMx4 >D(1/16) E(1/16)PMx3 R(1/2) | R(1) | >C(1/4.)\n"
              "               >\n"
              "   S  S  S  S  S  S  S  S  h\n"
              "   PM---------    PM------\n"
              "e|-------------------------------------------------|\n"
              "B|-------------------------------------------------|\n"
              "G|-------------------------------------------------|\n"
              "D|-2--2--2--2--12-2--2--2--------------------------|\n"
              "A|-2--2--2--2--12-2--2--2--------------------------|\n"
              "E|-0--0--0--0--10-0--0--0--------------------------|\n"
              "\n"
              "                                                     >\n"
              "   w                                                 Q.\n"
              "\n"
              "e|-------------------------------------------------|-------------------|\n"
              "B|-------------------------------------------------|-------------------|\n"
              "G|-------------------------------------------------|-------------------|\n"
              "D|-------------------------------------------------|-10----------------|\n"
              "A|-------------------------------------------------|-10----------------|\n"
              "E|-------------------------------------------------|-8-----------------|\n");
    // A chord held over a bar line shows its frets after it as in any riff,
    // where they fit before the next chord; a riff that ends mid-bar ends
    // there, its rests included.
    EXPECT_EQ(tab::TabText("Riff4: E(1/8)PMx7 >G(1/4) E(1/16)PMx3 R(1/2) "),
              "Riff4: E(1/8)PMx7 >G(1/4) E(1/16)PMx3 R(1/2)\n"
              "                               >\n"
              "   E   E   E   E   E   E   E   Q         S S S h\n"
              "   PM------------------------            PM----\n"
              "e|---------------------------------|---------------------------|\n"
              "B|---------------------------------|---------------------------|\n"
              "G|---------------------------------|---------------------------|\n"
              "D|-2---2---2---2---2---2---2---5---|(5)--2-2-2-----------------|\n"
              "A|-2---2---2---2---2---2---2---5---|(5)--2-2-2-----------------|\n"
              "E|-0---0---0---0---0---0---0---3---|(3)--0-0-0-----------------|\n");
}

// Over the riffs of every style, of one, two and four bars, in every
// tuning: no line longer than 80 columns, every bar but the riff's last as
// wide as sixteen sixteenths, each chord's root and mark at its place, an
// accent exactly over each accented chord, and "PM" rows over exactly the
// muted chords.
TEST(TabText, RiffsOfEveryStyleAreWholeBarsWithinEightyColumns) {
    for (const riffs::Style& style : riffs::kStyles) {
        if (!riffs::IsCountedInBars(style)) {
            continue;
        }
        for (const riffs::Tuning& tuning : riffs::kTunings) {
            for (const int bars : riffs::kBarCounts) {
                riffs::RiffRecipe recipe;
                recipe.style = &style;
                recipe.bars = bars;
                recipe.tuning = &tuning;
                riffs::ForEachRiffLine(1'700'000'000, 6, 1, recipe, [&](const std::string& line) {
                    SCOPED_TRACE(line);
                    SCOPED_TRACE(tuning.id);
                    const tab::TabLayout layout =
                        tab::LayoutOf(riffs::ReadRiff(line, tuning), tuning);
                    ASSERT_TRUE(layout.inBars);
                    EXPECT_EQ(layout.ticks, bars * tab::kTicksPerBar);
                    const std::string text = tab::TabText(line, tuning);
                    const std::size_t nameWidth = tab::StringNames(tuning)[0].size();
                    // The staff's rows, joined staff after staff without
                    // their names and bar lines: one column per column of
                    // the layout. Every style accents; not every one mutes.
                    const bool muted = !layout.palmMutes.empty();
                    const std::size_t rowCount = muted ? 9 : 8;
                    std::vector<std::string> rows(rowCount);  // >, marks, [PM], e ... E
                    std::vector<std::string> staff;
                    std::size_t longest = 0;
                    const auto endStaff = [&] {
                        ASSERT_EQ(staff.size(), rowCount);
                        const std::string& lowest = staff.back();
                        for (std::size_t at = nameWidth + 1; at < lowest.size(); ++at) {
                            if (lowest[at] == '|' || lowest[at - 1] == '|') {
                                continue;  // a bar's first dash and its bar line
                            }
                            for (std::size_t r = 0; r < rowCount; ++r) {
                                rows[r] += at < staff[r].size() ? staff[r][at] : ' ';
                            }
                        }
                        staff.clear();
                    };
                    // After the header, the line wrapped (its tokens hold
                    // parentheses, no row of the staff does).
                    std::size_t from = tab::TuningLine(tuning).size();
                    from += from > 0;  // and the empty line after it
                    from = text.find('\n', from) + 1;
                    while (text.compare(from, 4, "    ") == 0 &&
                           text.find('(', from) < text.find('\n', from)) {
                        from = text.find('\n', from) + 1;
                    }
                    for (std::size_t end; (end = text.find('\n', from)) != std::string::npos;
                         from = end + 1) {
                        const std::string row = text.substr(from, end - from);
                        longest = std::max(longest, row.size());
                        if (row.empty() && staff.size() == rowCount) {
                            endStaff();
                        } else {
                            staff.push_back(row);
                        }
                    }
                    endStaff();
                    EXPECT_LE(longest, 80u) << text;
                    const std::string& lowest = rows.back();
                    ASSERT_EQ(static_cast<int>(lowest.size()), layout.width) << text;
                    for (std::size_t i = 0; i < layout.chords.size(); ++i) {
                        const tab::TabChord& chord = layout.chords[i];
                        const auto at = static_cast<std::size_t>(chord.column);
                        EXPECT_EQ(rows[0][at] == '>', chord.accent) << at;
                        EXPECT_EQ(rows[1][at],
                                  chord.rest ? chord.duration - 'A' + 'a' : chord.duration);
                        if (!chord.rest) {
                            EXPECT_EQ(lowest.substr(at, std::to_string(chord.frets[5]).size()),
                                      std::to_string(chord.frets[5]));
                        }
                    }
                    // The PM rows cover every muted chord, and no chord that
                    // is not muted.
                    for (const tab::TabChord& chord : layout.chords) {
                        if (muted && !chord.rest) {
                            EXPECT_EQ(rows[2][static_cast<std::size_t>(chord.column)] != ' ',
                                      chord.palmMute)
                                << chord.column << "\n"
                                << text;
                        }
                    }
                });
            }
        }
    }
}
