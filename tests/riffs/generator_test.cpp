#include "riffs/generator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <regex>

#include "riffs/notation.h"
#include "support/ClassicRiffs.h"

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

// The duration sum carries its remainder from riff to riff: the same second
// gives the same names, and the durations move on by the remainder the riff
// before left (2 here: a quarter becomes a whole note, an eighth a half).
// A generator that started every riff from 0 would make the first riff
// three times over.
TEST(RiffGenerator, SameSecondGivesSameNamesWhileTheDurationSumCarriesOn) {
    riffs::RandomSource source;
    riffs::RiffGenerator generator(source);
    EXPECT_EQ(generator.DrawRiff(42, 8), "F(1/4) G#(1/8) E(1/4) E(1/8) B(1/4) G(1) A(1) F#(1/4) ");
    EXPECT_EQ(generator.DurationSum(), 2);
    EXPECT_EQ(generator.DrawRiff(42, 8), "F(1) G#(1/2) E(1) E(1/2) B(1) G(1/4) A(1/4) F#(1) ");
    EXPECT_EQ(generator.DurationSum(), 0);
    EXPECT_EQ(generator.DrawRiff(42, 8), "F(1/4) G#(1/8) E(1/4) E(1/8) B(1/4) G(1) A(1) F#(1/4) ");
}

// A run carries the sum the same way, and a riff made again alone is drawn
// after the riffs before it: riff 2 of the run from second 0 is not the riff
// second 1 gives on its own ("Riff1: E(1/2) E(1/2) F(1/8) ").
TEST(RiffGenerator, ARunCarriesTheSumAndARiffAloneIsTheRunsOwn) {
    const std::vector<std::string> run = {
        "Riff1: E(1/8) F#(1) A#(1/8) ",
        "Riff2: E(1) E(1) F(1/4) ",
        "Riff3: C#(1/2) E(1/8) E(1/2) ",
        "Riff4: G(1) E(1/8) F#(1/2) ",
    };
    EXPECT_EQ(riffs::GenerateRiffLines(0, 3, 4, 1), run);
    std::vector<std::string> handedOver;
    riffs::ForEachRiffLine(0, 3, 4, 1,
                           [&](const std::string& line) { handedOver.push_back(line); });
    EXPECT_EQ(handedOver, run);
    for (int index = 1; index <= 4; ++index) {
        EXPECT_EQ(riffs::RiffLineOfRun(0, 3, index, 1), run[static_cast<std::size_t>(index - 1)])
            << index;
    }
    EXPECT_EQ(riffs::GenerateRiffLines(1, 3, 1, 1).front(), "Riff1: E(1/2) E(1/2) F(1/8) ");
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

// Riffs of all twelve notes are those the generator has always made, to the
// byte: 10,000 riffs of eight notes from the second 4294960000 on, across
// the wrap of the seconds at 2^32, as the generator wrote them (each line
// and a line feed) before the notes of scales were ordered for the draw,
// digested with 64-bit FNV-1a.
TEST(RiffGenerator, RiffsOfAllNotesAreThoseItAlwaysMade) {
    std::uint64_t digest = 0xcbf29ce484222325u;
    riffs::ForEachRiffLine(4294960000u, 8, 10000, 1, [&](const std::string& line) {
        for (const char c : line + "\n") {
            digest = (digest ^ static_cast<unsigned char>(c)) * 0x100000001b3u;
        }
    });
    EXPECT_EQ(digest, 0xf68a85d51f2cb64au);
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

// The classic style is the generator as it always was: the lines of these
// runs, in three pools (the scales' notes in the upward order they were
// drawn in then) and every note count, hash to what the generator made
// before styles existed (measured on that build, and there on 564,480 lines
// of runs alike).
TEST(RunGenerator, TheClassicStyleMakesTheRiffsOfOlderVersionsByteForByte) {
    std::uint64_t hash = 14695981039346656037ull;  // FNV-1a, 64 bits
    int lines = 0;
    const auto take = [&](const std::string& line) {
        for (const unsigned char c : line + "\n") {
            hash = (hash ^ c) * 1099511628211ull;
        }
        ++lines;
    };
    const std::pair<std::string_view, int> pools[] = {
        {"all", 0}, {"natural-minor", 5}, {"phrygian", 11}};
    for (const auto& [scale, key] : pools) {
        for (int notes = riffs::kMinNotes; notes <= riffs::kMaxNotes; ++notes) {
            for (const std::uint32_t first : {0u, 1'700'000'000u, 0xFFFFFFF8u}) {
                riffs::RiffRecipe recipe;
                recipe.notes = notes;
                recipe.pool = toks_test::UpwardPool(scale, key);
                riffs::ForEachRiffLine(first, 12, 1, recipe, take);
                take(riffs::RiffLineOfRun(first, 12, 1, recipe));
            }
        }
    }
    EXPECT_EQ(lines, 936);
    EXPECT_EQ(hash, 0xa2690cac17b444e5ull);

    riffs::RiffRecipe recipe;
    recipe.notes = 3;
    EXPECT_EQ(riffs::RiffLineOfRun(0, 1, 5, recipe), "Riff5: E(1/8) F#(1) A#(1/8) ");
}

// The window draws riff after riff with the shared source; toks-cli makes a
// run, or one riff of it; all three agree in every style, and in a style
// counted in bars riff i is made from its seed alone.
TEST(RunGenerator, TheWindowsRunAndOneRiffOfARunAgreeInEveryStyle) {
    for (const riffs::Style& style : riffs::kStyles) {
        riffs::RiffRecipe recipe;
        recipe.style = &style;
        recipe.notes = 5;
        recipe.bars = 4;
        recipe.pool = riffs::NotePool(*riffs::FindScale("blues"), riffs::FindKey("A"));
        recipe.tuning = riffs::FindTuning("drop-c");
        const std::uint32_t first = 0xFFFFFFFDu;  // the seeds wrap around
        std::vector<std::string> run;
        riffs::ForEachRiffLine(first, 6, 3, recipe,
                               [&run](const std::string& line) { run.push_back(line); });
        ASSERT_EQ(run.size(), 6u);
        riffs::RandomSource& shared = riffs::SharedRandomSource();
        riffs::RunGenerator window(shared, recipe);
        for (int i = 0; i < 6; ++i) {
            const auto seed = static_cast<std::uint32_t>(first + static_cast<std::uint32_t>(i));
            EXPECT_EQ(riffs::RiffLine(3 + i, window.DrawRiff(seed)),
                      run[static_cast<std::size_t>(i)])
                << style.id;
            EXPECT_EQ(riffs::RiffLineOfRun(first, i + 1, 3, recipe),
                      run[static_cast<std::size_t>(i)])
                << style.id;
        }
        if (riffs::IsCountedInBars(style)) {
            riffs::RandomSource alone;
            EXPECT_EQ("Riff8: " + riffs::DrawStyledRiff(alone, style, 4, first + 5, recipe.pool,
                                                        *recipe.tuning),
                      run[5]);
        } else {
            EXPECT_EQ(run, riffs::GenerateRiffLines(first, 5, 6, 3, recipe.pool));
        }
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
