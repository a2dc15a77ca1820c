#include "gp4/bars.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace gp4 {

// Beats as a reader of the tests names them: "G# eighth. tied > PM".
void PrintTo(const BarBeat& beat, std::ostream* os) {
    constexpr const char* kValues[] = {"whole", "half", "quarter", "eighth", "sixteenth"};
    const int value = beat.value.code + 2;
    *os << (beat.rest ? std::string("rest") : "fret " + std::to_string(beat.fret)) << ' '
        << (value >= 0 && value < 5 ? kValues[value] : "?") << (beat.value.dotted ? "." : "")
        << (beat.tied ? " tied" : "") << (beat.accent ? " >" : "") << (beat.palmMute ? " PM" : "");
}

}  // namespace gp4

namespace {

using gp4::BarBeat;
using gp4::NoteValue;

constexpr NoteValue kWhole{-2, false};
constexpr NoteValue kHalf{-1, false};
constexpr NoteValue kDottedHalf{-1, true};
constexpr NoteValue kQuarter{0, false};
constexpr NoteValue kDottedQuarter{0, true};
constexpr NoteValue kEighth{1, false};
constexpr NoteValue kDottedEighth{1, true};
constexpr NoteValue kSixteenth{2, false};

// A chord of the fret, struck or tied, with its marks; a rest.
BarBeat Chord(std::int32_t fret, NoteValue value, bool accent = false, bool palmMute = false) {
    return {fret, value, false, false, accent, palmMute};
}
BarBeat Tied(std::int32_t fret, NoteValue value, bool palmMute = false) {
    return {fret, value, false, true, false, palmMute};
}
BarBeat Rest(NoteValue value) {
    return {0, value, true, false, false, false};
}

TEST(NoteValueOf, GivesEveryLengthOfTheVocabularyAndNothingElse) {
    struct Case {
        std::int64_t ticks;
        std::optional<NoteValue> value;
    };
    const Case cases[] = {
        {1920, kWhole},      {960, kHalf},         {480, kQuarter},       {240, kEighth},
        {120, kSixteenth},   {1440, kDottedHalf},  {720, kDottedQuarter}, {360, kDottedEighth},
        {600, std::nullopt}, {1800, std::nullopt}, {0, std::nullopt},     {100, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(gp4::NoteValueOf(c.ticks), c.value) << c.ticks << " ticks";
    }
}

struct BarsCase {
    std::string what;
    std::string line;
    std::vector<std::vector<BarBeat>> bars;
};

void PrintTo(const BarsCase& c, std::ostream* os) {
    *os << c.what;
}

class Bars : public testing::TestWithParam<BarsCase> {};

TEST_P(Bars, PlaceTheBeatsInFullBarsOf44) {
    const BarsCase& c = GetParam();
    EXPECT_EQ(gp4::BarsOf(riffs::ReadBeats(c.line)), c.bars);
}

INSTANTIATE_TEST_SUITE_P(
    RiffLines, Bars,
    testing::Values(
        BarsCase{"a bar filled, every value as written, marks kept",
                 "Riff1: >E(1/8.) E(1/16)PM R(1/4) G(1/4.) A(1/8) ",
                 {{Chord(0, kDottedEighth, true), Chord(0, kSixteenth, false, true), Rest(kQuarter),
                   Chord(3, kDottedQuarter), Chord(5, kEighth)}}},
        // Held over the bar line: struck once, accented once, muted throughout.
        BarsCase{"a chord over the bar line is split there and tied",
                 "Riff1: E(1/2.) >G(1/2)PM R(1/4)x2 ",
                 {{Chord(0, kDottedHalf), Chord(3, kQuarter, true, true)},
                  {Tied(3, kQuarter, true), Rest(kQuarter), Rest(kQuarter), Rest(kQuarter)}}},
        // A rest is not tied: it is split into two rests.
        BarsCase{
            "a rest over the bar line becomes two rests",
            "Riff1: E(1/2.) R(1/2) A(1/2.) ",
            {{Chord(0, kDottedHalf), Rest(kQuarter)}, {Rest(kQuarter), Chord(5, kDottedHalf)}}},
        // 1,800 ticks from the second sixteenth: no value gives it, so the
        // longest that start on their own grid, as a score divides a bar.
        BarsCase{"a length no value gives is tied values on the beat grid",
                 "Riff1: E(1/16) F(1) R(1/2.) ",
                 {{Chord(0, kSixteenth), Chord(1, kSixteenth), Tied(1, kEighth), Tied(1, kQuarter),
                   Tied(1, kHalf)},
                  {Tied(1, kSixteenth), Rest(kDottedHalf), Rest(kSixteenth), Rest(kEighth)}}},
        BarsCase{"the last bar is filled with rests on the beat grid",
                 "Riff1: E(1/8.) | ",
                 {{Chord(0, kDottedEighth), Rest(kSixteenth), Rest(kQuarter), Rest(kHalf)}}},
        BarsCase{
            "a whole bar needs no rest",
            "Riff1: E(1/4)x4 | ",
            {{Chord(0, kQuarter), Chord(0, kQuarter), Chord(0, kQuarter), Chord(0, kQuarter)}}},
        BarsCase{"a riff of bar lines alone is one bar's rest", "Riff1: | ", {{Rest(kWhole)}}},
        // A token of neither kind is a sixteenth on fret 16, as ever.
        BarsCase{"an odd token among the vocabulary",
                 "Riff1: E(1/16) H(1/3) ",
                 {{Chord(0, kSixteenth), Chord(16, kSixteenth), Rest(kEighth), Rest(kQuarter),
                   Rest(kHalf)}}}),
    [](const testing::TestParamInfo<BarsCase>& info) { return std::to_string(info.index); });

}  // namespace
