/*
 * Checks the riff generator with fixed seeds, so that its output is repeatable. Each draw reseeds
 * the random source, but the duration sum stays in the generator from one riff to the next. Tests
 * that predict a later riff therefore have to repeat the earlier draws in the same order on one
 * generator. The rest covers the form of the line, the odds of names and durations, and the
 * parsing of the note count a user types.
 */
#include "riffs/generator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <regex>

#include "riffs/notation.h"

namespace {

// Pins both the text and the sum left behind, because the next riff's durations depend on that
// sum.
TEST(RiffGenerator, FirstTokensAfterSeedZeroMeetTheCheckValue) {
    riffs::RandomSource source;
    riffs::RiffGenerator generator(source);
    EXPECT_EQ(generator.DrawRiff(0, 3), "E(1/8) F#(1) A#(1/8) ");
    EXPECT_EQ(generator.DurationSum(), 3);
}

TEST(RiffGenerator, RiffLinesHaveTheWrittenFormForEveryNoteCount) {
    const std::regex form(
        R"(Riff[1-9][0-9]*: ((E|F|F#|G|G#|A|A#|B|C|C#|D|D#)\((1|1/2|1/4|1/8)\) )+)");
    riffs::RandomSource source;
    riffs::RiffGenerator generator(source);
    for (int notes = riffs::kMinNotes; notes <= riffs::kMaxNotes; ++notes) {
        const std::string line =
            riffs::RiffLine(notes * 7, generator.DrawRiff(1700000000u + notes, notes));
        EXPECT_TRUE(std::regex_match(line, form)) << line;
        // One blank follows the colon and one follows each note, so a riff of 3 notes has 4. The
        // blank at the end is needed: the reader of these lines takes a token only when a blank
        // closes it.
        EXPECT_EQ(std::count(line.begin(), line.end(), ' '), notes + 1) << line;
        EXPECT_EQ(line.back(), ' ');
        EXPECT_EQ(riffs::RiffNameOf(line), "Riff" + std::to_string(notes * 7));
    }
}

TEST(RiffGenerator, SameSecondGivesSameNamesWhileTheDurationSumCarriesOn) {
    riffs::RandomSource source;
    riffs::RiffGenerator generator(source);
    const std::string first = generator.DrawRiff(42, 8);
    const std::string second = generator.DrawRiff(42, 8);
    // Cuts out the bracketed durations, so "E(1/8) F#(1) " becomes "E F# " and the names can be
    // compared alone.
    auto names = [](const std::string& riff) {
        return std::regex_replace(riff, std::regex(R"(\([^)]*\))"), "");
    };
    EXPECT_EQ(names(first), names(second));

    // The second riff starts from the sum the first left, so its durations
    // are those of a fresh run only if that sum happened to be 0.
    riffs::RandomSource freshSource;
    // A new source and a new generator, so nothing carries over and seed 42 has to give the first
    // riff again, durations included.
    riffs::RiffGenerator fresh(freshSource);
    EXPECT_EQ(fresh.DrawRiff(42, 8), first);
}

TEST(RiffGenerator, BatchReseedsEachRiffWithTheNextSecondAndCarriesTheSum) {
    const auto lines = riffs::GenerateRiffLines(0, 3, 3, 5);
    ASSERT_EQ(lines.size(), 3u);

    // This generator replays the batch: seeds 0, 1 and 2, each drawn once and in order. An extra
    // draw in between would change the sum and with it the durations of the lines after it, which
    // is why the fixed text is compared with lines[0] and not with a second draw.
    riffs::RandomSource source;
    riffs::RiffGenerator generator(source);
    EXPECT_EQ(lines[0], "Riff5: " + generator.DrawRiff(0, 3));
    EXPECT_EQ(lines[0], "Riff5: E(1/8) F#(1) A#(1/8) ");
    EXPECT_EQ(lines[1], "Riff6: " + generator.DrawRiff(1, 3));
    EXPECT_EQ(lines[2], "Riff7: " + generator.DrawRiff(2, 3));
}

TEST(RiffGenerator, BatchSeedsWrapAroundAtTwoToThe32) {
    const auto wrapped = riffs::GenerateRiffLines(0xFFFFFFFFu, 2, 2, 1);
    riffs::RandomSource source;
    riffs::RiffGenerator generator(source);
    // The text is not needed, but the draw is: it leaves the sum from which the batch's second
    // riff starts. The seed after 0xFFFFFFFF is 0.
    generator.DrawRiff(0xFFFFFFFFu, 2);
    EXPECT_EQ(wrapped[1], "Riff2: " + generator.DrawRiff(0, 2));
}

// Over many riffs the names follow the skewed odds of the nested draw and the
// durations come out evenly. A plain uniform draw would give every name
// 8.3 %; a nested draw with other bounds would shift the table by whole
// percents. 24 000 notes keep the standard error near 0.3 %.
TEST(RiffGenerator, NamesAndDurationsFollowTheirOdds) {
    const std::map<std::string, double> nameOdds = {
        {"E", 25.30}, {"F", 15.95}, {"F#", 12.24}, {"G", 9.70},  {"G#", 7.93}, {"A", 6.67},
        {"A#", 5.62}, {"B", 4.73},  {"C", 3.94},   {"C#", 3.25}, {"D", 2.62},  {"D#", 2.05}};
    // About four standard errors, wide enough for chance and still narrower than a shift of whole
    // percents.
    constexpr double kTolerancePercent = 1.2;

    std::map<std::string, int> names;
    std::map<std::string, int> durations;
    int notes = 0;
    riffs::RandomSource source;
    riffs::RiffGenerator generator(source);
    for (std::uint32_t seed = 0; seed < 3000; ++seed) {
        const std::string riff = generator.DrawRiff(seed * 7919u, 8);
        // The first group is the name and the second the duration with its brackets, the form in
        // which kDurationTokens is looked up below.
        static const std::regex token(R"(([A-G]#?)(\([^)]*\)) )");
        for (auto it = std::sregex_iterator(riff.begin(), riff.end(), token);
             it != std::sregex_iterator(); ++it) {
            ++names[(*it)[1]];
            ++durations[(*it)[2]];
            ++notes;
        }
    }
    // 3000 riffs of 8 notes. A token the pattern missed would make the total smaller and distort
    // the percentages, so the test stops here in that case.
    ASSERT_EQ(notes, 24000);
    for (const auto& [name, percent] : nameOdds) {
        // A name that was never drawn is looked up as 0 and fails against its odds.
        EXPECT_NEAR(100.0 * names[name] / notes, percent, kTolerancePercent) << name;
    }
    for (const auto token : riffs::kDurationTokens) {
        EXPECT_NEAR(100.0 * durations[std::string(token)] / notes, 25.0, kTolerancePercent)
            << token;
    }
}

TEST(RiffCount, AcceptsDigitsOnly) {
    using Status = riffs::RiffCount::Status;
    struct Case {
        std::string text;
        Status status;
        int value;
    };
    // Leading zeros are accepted, and "00" is a valid 0, so whether the number suits a riff is not
    // decided here. Signs and blanks are refused, as is a two-byte UTF-8 letter, whose bytes are
    // negative where char is signed.
    for (const Case& c :
         {Case{"", Status::Empty, 0}, Case{"8", Status::Ok, 8}, Case{"05", Status::Ok, 5},
          Case{"00", Status::Ok, 0}, Case{"99", Status::Ok, 99}, Case{"a5", Status::NotDigits, 0},
          Case{"5a", Status::NotDigits, 0}, Case{" 5", Status::NotDigits, 0},
          Case{"-1", Status::NotDigits, 0}, Case{"+1", Status::NotDigits, 0},
          Case{"\xD0\x96", Status::NotDigits, 0}}) {
        const riffs::RiffCount count = riffs::ParseRiffCount(c.text);
        EXPECT_EQ(count.status, c.status) << c.text;
        // The value must be 0 whenever the status is not Ok, so part of a text such as "5a" never
        // leaks out as a number.
        EXPECT_EQ(count.value, c.value) << c.text;
    }
}

}  // namespace
