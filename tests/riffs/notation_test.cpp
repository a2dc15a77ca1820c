/*
 * Checks how the text of a riff is read: a token such as D#(1) gives a fret and a duration code,
 * and a whole line gives the riff's name. Rows of expected values are fed to parameterized tests,
 * so every row runs and fails as a test of its own.
 */
#include "riffs/notation.h"

#include <gtest/gtest.h>

namespace {

struct TokenCase {
    std::string token;
    // Semitones above E, 0 to 11, or 16 when the text is not one of the twelve note names.
    std::int32_t fret;
    // 254 for "1", 255 for "1/2", 0 for "1/4", 1 for "1/8", and 2 for any other text or none.
    std::int32_t duration;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// TokenCase; without it a failing row is shown as raw bytes.
void PrintTo(const TokenCase& c, std::ostream* os) {
    *os << '"' << c.token << '"';
}

class TokenReading : public testing::TestWithParam<TokenCase> {};

TEST_P(TokenReading, GivesFretAndDurationCode) {
    const TokenCase& c = GetParam();
    // EXPECT rather than ASSERT, so a wrong fret does not hide a wrong duration.
    EXPECT_EQ(riffs::NoteToFret(c.token), c.fret) << c.token;
    EXPECT_EQ(riffs::DurationToCode(c.token), c.duration) << c.token;
}

INSTANTIATE_TEST_SUITE_P(GeneratedTokens, TokenReading,
                         testing::Values(TokenCase{"E(1/4)", 0, 0}, TokenCase{"D#(1)", 11, 254},
                                         TokenCase{"A#(1/2)", 6, 255}, TokenCase{"C(1/8)", 8, 1},
                                         TokenCase{"F(1/4)", 1, 0}, TokenCase{"F#(1/4)", 2, 0},
                                         TokenCase{"G(1/4)", 3, 0}, TokenCase{"G#(1/4)", 4, 0},
                                         TokenCase{"A(1/4)", 5, 0}, TokenCase{"B(1/4)", 7, 0},
                                         TokenCase{"C#(1/4)", 9, 0}, TokenCase{"D(1/4)", 10, 0}));

// Note and duration fall back independently: "E(1/16)" keeps fret 0 with code 2, while "xE(1/4)"
// gives 16 with code 0. In "E)1/4(" the note is everything before the "(", "E)1/4", hence 16, and
// nothing follows it, hence 2.
INSTANTIATE_TEST_SUITE_P(
    FallbacksAndOddTokens, TokenReading,
    testing::Values(TokenCase{"e(1/4)", 16, 0},      // case counts
                    TokenCase{"E", 0, 2},            // no parentheses: all of it is the note
                    TokenCase{"", 16, 2},            // the empty token
                    TokenCase{"E(1/4)(1/8)", 0, 0},  // only the first pair counts
                    TokenCase{"E(1/16)", 0, 2}, TokenCase{"E(2)", 0, 2},
                    TokenCase{"E(01/4)", 0, 2},     // no leading zeros
                    TokenCase{"xE(1/4)", 16, 0},    // text before the name
                    TokenCase{"Gb(1/2)", 16, 255},  // flats are not written
                    TokenCase{"E)1/4(", 16, 2},     // a ")" first is taken into the text
                    TokenCase{"E(1/4", 0, 0},       // unclosed: the text runs to the end
                    TokenCase{"E (1/4)", 16, 0},    // a blank is an ordinary character
                    TokenCase{"E()", 0, 2}));

struct NameCase {
    std::string line;
    std::string name;
};

void PrintTo(const NameCase& c, std::ostream* os) {
    *os << '"' << c.line << '"';
}

class RiffNames : public testing::TestWithParam<NameCase> {};

TEST_P(RiffNames, AreTheTextBeforeTheFirstColon) {
    EXPECT_EQ(riffs::RiffNameOf(GetParam().line), GetParam().name);
}

// A line without a colon and one that starts with a colon both give an empty name, so callers
// cannot tell them apart by the result.
INSTANTIATE_TEST_SUITE_P(Lines, RiffNames,
                         testing::Values(NameCase{"Riff12: E(1/4) ", "Riff12"},
                                         NameCase{"Riff12 E(1/4) ", ""},
                                         NameCase{"Riff1: a:b ", "Riff1"},
                                         NameCase{": E(1/4) ", ""}, NameCase{"", ""}));

}  // namespace
