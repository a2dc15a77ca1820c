/*
 * Checks how one token of riff text is read into a RiffToken and written back. Good tokens must
 * give the expected fields and return to the same spelling, while bad ones must give a problem
 * with its kind and the piece of text at fault. A reading holds either a token or a problem, and
 * both suites check that the other is absent. The last test covers the names of lengths by
 * themselves.
 */
#include "riffs/tokens.h"

#include <gtest/gtest.h>

#include <string>

#include "riffs/beats.h"

namespace {

using riffs::RiffToken;
using Kind = RiffToken::Kind;
using Problem = riffs::TokenProblem::Kind;

struct GoodCase {
    std::string text;
    RiffToken token;
    // True in the table only for single, unmarked chords of an undotted length from an eighth to a
    // whole.
    bool classic;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// GoodCase. Without it a failing parameter would be shown as raw bytes.
void PrintTo(const GoodCase& c, std::ostream* os) {
    *os << '"' << c.text << '"';
}

class GoodTokens : public testing::TestWithParam<GoodCase> {};

TEST_P(GoodTokens, ReadAndAreWrittenBackTheSame) {
    const GoodCase& c = GetParam();
    const riffs::TokenReading reading = riffs::ReadToken(c.text);
    // An assertion that stops the test, because the lines below dereference the token.
    ASSERT_TRUE(reading.token) << c.text;
    EXPECT_FALSE(reading.problem);
    EXPECT_EQ(*reading.token, c.token);
    EXPECT_EQ(riffs::IsClassic(*reading.token), c.classic);
    // This holds only for the one spelling the writer uses, so a row must be written that way: a
    // count of 1 is left out, and "PM" comes before the count.
    EXPECT_EQ(riffs::TokenText(*reading.token), c.text);
}

// The token fields run kind, note, ticks, accent, palm mute, count. Notes are semitones above E,
// so C is 8 and D# is 11. A whole is 1920 ticks and a dot adds half: 1/8 is 240, 1/8. is 360.
// Rests and bar lines carry note 0, and a bar line also has 0 ticks.
INSTANTIATE_TEST_SUITE_P(
    EveryKind, GoodTokens,
    testing::Values(GoodCase{"E(1/4)", {Kind::Chord, 0, 480, false, false, 1}, true},
                    GoodCase{"D#(1)", {Kind::Chord, 11, 1920, false, false, 1}, true},
                    GoodCase{"A#(1/2)", {Kind::Chord, 6, 960, false, false, 1}, true},
                    GoodCase{"C(1/8)", {Kind::Chord, 8, 240, false, false, 1}, true},
                    GoodCase{"E(1/16)", {Kind::Chord, 0, 120, false, false, 1}, false},
                    GoodCase{"G(1/2.)", {Kind::Chord, 3, 1440, false, false, 1}, false},
                    GoodCase{"G(1/4.)", {Kind::Chord, 3, 720, false, false, 1}, false},
                    GoodCase{"G(1/8.)", {Kind::Chord, 3, 360, false, false, 1}, false},
                    GoodCase{"R(1/8)", {Kind::Rest, 0, 240, false, false, 1}, false},
                    GoodCase{"R(1/2.)", {Kind::Rest, 0, 1440, false, false, 1}, false},
                    GoodCase{">A(1/8)", {Kind::Chord, 5, 240, true, false, 1}, false},
                    GoodCase{"E(1/16)PM", {Kind::Chord, 0, 120, false, true, 1}, false},
                    GoodCase{"E(1/16)PMx4", {Kind::Chord, 0, 120, false, true, 4}, false},
                    GoodCase{">F#(1/8.)PMx16", {Kind::Chord, 2, 360, true, true, 16}, false},
                    GoodCase{"R(1/16)x3", {Kind::Rest, 0, 120, false, false, 3}, false},
                    GoodCase{"E(1/4)x2", {Kind::Chord, 0, 480, false, false, 2}, false},
                    GoodCase{"|", {Kind::BarLine, 0, 0, false, false, 1}, false}));

struct BadCase {
    std::string text;
    Problem problem;
    // The exact text the reading must blame, which may be empty or the whole token.
    std::string part;
};

void PrintTo(const BadCase& c, std::ostream* os) {
    *os << '"' << c.text << '"';
}

class BadTokens : public testing::TestWithParam<BadCase> {};

TEST_P(BadTokens, SayWhatIsWrongAndWhere) {
    const BadCase& c = GetParam();
    const riffs::TokenReading reading = riffs::ReadToken(c.text);
    ASSERT_TRUE(reading.problem) << c.text;
    EXPECT_FALSE(reading.token);
    EXPECT_EQ(reading.problem->kind, c.problem) << c.text;
    EXPECT_EQ(reading.problem->part, c.part) << c.text;
}

// The part depends on where reading stops. Only one ">" is taken off, so ">>E" leaves ">E" as the
// note. A count must come last, so "x4PM" is blamed as a whole, and it must lie between 2 and 16
// with no leading zero. A mark on a rest blames the entire token, since neither half is wrong
// alone.
INSTANTIATE_TEST_SUITE_P(EveryFault, BadTokens,
                         testing::Values(BadCase{"E", Problem::NoLength, "E"},
                                         BadCase{"", Problem::NoLength, ""},
                                         BadCase{"e(1/4)", Problem::UnknownNote, "e"},
                                         BadCase{"Gb(1/4)", Problem::UnknownNote, "Gb"},
                                         BadCase{"(1/4)", Problem::UnknownNote, ""},
                                         BadCase{">>E(1/4)", Problem::UnknownNote, ">E"},
                                         BadCase{"E(1/3)", Problem::UnknownLength, "(1/3)"},
                                         BadCase{"E(1/16.)", Problem::UnknownLength, "(1/16.)"},
                                         BadCase{"E(1.)", Problem::UnknownLength, "(1.)"},
                                         BadCase{"E(01/4)", Problem::UnknownLength, "(01/4)"},
                                         BadCase{"E(1/4", Problem::UnknownLength, "(1/4"},
                                         BadCase{"E(1/4)P.M.", Problem::UnknownMark, "P.M."},
                                         BadCase{"E(1/4)pm", Problem::UnknownMark, "pm"},
                                         BadCase{"E(1/4)(1/8)", Problem::UnknownMark, "(1/8)"},
                                         BadCase{"E(1/4)x4PM", Problem::BadCount, "x4PM"},
                                         BadCase{"E(1/4)>", Problem::UnknownMark, ">"},
                                         BadCase{"E(1/4)x1", Problem::BadCount, "x1"},
                                         BadCase{"E(1/4)x17", Problem::BadCount, "x17"},
                                         BadCase{"E(1/4)x04", Problem::BadCount, "x04"},
                                         BadCase{"E(1/4)x", Problem::BadCount, "x"},
                                         BadCase{">R(1/8)", Problem::MarkOnRest, ">R(1/8)"},
                                         BadCase{"R(1/8)PM", Problem::MarkOnRest, "R(1/8)PM"},
                                         BadCase{"||", Problem::NoLength, "||"}));

TEST(LengthText, NamesEveryLengthOfTheVocabularyAndNothingElse) {
    for (const riffs::Length& length : riffs::kLengths) {
        EXPECT_EQ(riffs::LengthText(length.ticks), length.text);
    }
    // Zero is what a bar line carries, 100 falls between the lengths of the vocabulary, and two
    // bars is longer than the longest, a whole.
    EXPECT_FALSE(riffs::LengthText(0));
    EXPECT_FALSE(riffs::LengthText(100));
    EXPECT_FALSE(riffs::LengthText(2 * riffs::kTicksPerBar));
}

}  // namespace
