// What the --lines reader keeps of a long list: the lines in a temporary
// file beyond a bound, in their order, and the riff names in little memory.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "cli/line_spool.h"
#include "cli/riff_number_set.h"

namespace {

using cli::LineSpool;
using cli::RiffNumberSet;

// Lines of many lengths, up to the longest a line may be, so that lines
// fall across the pieces the temporary file is read in.
std::string TextNumbered(std::uint64_t number) {
    return "Riff" + std::to_string(number) + ": " +
           std::string(number % 97 == 0 ? 4000 : number % 50, 'E') + ' ';
}

LineSpool::Line LineNumbered(std::uint64_t number, const std::string& text) {
    return {number * 3, static_cast<std::int32_t>(number), text};
}

// Lines enough to spill into the temporary file three times over.
constexpr std::uint64_t kSpilledLines = 3 * LineSpool::kHeldBytes / 40;

TEST(LineSpool, GivesBackEveryLineInOrderAcrossItsTemporaryFile) {
    LineSpool spool;
    const std::uint64_t count = kSpilledLines;
    for (std::uint64_t i = 1; i <= count; ++i) {
        spool.Add(LineNumbered(i, TextNumbered(i)));
    }
    EXPECT_EQ(spool.Count(), count);
    for (int pass = 0; pass < 2; ++pass) {
        std::uint64_t next = 1;
        spool.ForEach([&next](const LineSpool::Line& line) {
            const std::string text = TextNumbered(next);
            const LineSpool::Line expected = LineNumbered(next++, text);
            EXPECT_EQ(line.number, expected.number);
            EXPECT_EQ(line.riffNumber, expected.riffNumber);
            EXPECT_EQ(line.text, expected.text);
            return !HasFailure();
        });
        EXPECT_EQ(next, count + 1);
    }
    // The reader stops where it is told to, in the file or after it.
    for (const std::uint64_t stop : {std::uint64_t{7}, kSpilledLines - 2}) {
        std::uint64_t given = 0;
        spool.ForEach([&given, stop](const LineSpool::Line&) { return ++given < stop; });
        EXPECT_EQ(given, stop);
    }
}

TEST(RiffNumberSet, FindsEveryNumberUsedTwice) {
    RiffNumberSet set;
    constexpr std::int32_t kLargest = std::numeric_limits<std::int32_t>::max();
    for (const std::int32_t number : {1, 0, 65535, 65536, kLargest}) {
        EXPECT_FALSE(set.Contains(number));
        EXPECT_TRUE(set.Insert(number)) << number;
        EXPECT_FALSE(set.Insert(number)) << number;
        EXPECT_TRUE(set.Contains(number));
    }
    EXPECT_FALSE(set.Contains(2));
    EXPECT_FALSE(set.Contains(kLargest - 1));
    EXPECT_THROW(set.Insert(-1), std::out_of_range);

    // Within one block, before and after its list turns into bits, in any
    // order.
    RiffNumberSet block;
    std::vector<std::int32_t> numbers;
    for (std::int32_t i = 0; i < 6000; ++i) {
        numbers.push_back(static_cast<std::int32_t>((i * 7919) % 65536) + 3 * 65536);
    }
    for (const std::int32_t number : numbers) {
        EXPECT_TRUE(block.Insert(number)) << number;
    }
    for (const std::int32_t number : numbers) {
        EXPECT_FALSE(block.Insert(number)) << number;
    }
    EXPECT_FALSE(block.Contains(3 * 65536 + 1));
}

TEST(RiffNumberSet, TakesABitPerRiffOfARunAndLittleMoreForScatteredNames) {
    RiffNumberSet run;
    int added = 0;
    for (std::int32_t number = 1; number <= 400'000; ++number) {
        added += run.Insert(number) ? 1 : 0;
    }
    EXPECT_EQ(added, 400'000);
    // The table of blocks (256 KiB), then a bit for each number of the
    // seven blocks of 65,536 the riffs reach.
    EXPECT_LE(run.HeldBytes(), 256 * 1024 + 7 * (65'536 / 8 + 64));

    RiffNumberSet scattered;
    added = 0;
    for (std::int32_t i = 0; i < 150'000; ++i) {
        added +=
            scattered.Insert(static_cast<std::int32_t>((static_cast<std::int64_t>(i) * 2'147'483) %
                                                       std::numeric_limits<std::int32_t>::max()))
                ? 1
                : 0;
    }
    EXPECT_EQ(added, 150'000);
    // The blocks, then about two bytes a name.
    EXPECT_LT(scattered.HeldBytes(), 2 * 1024 * 1024 + 3 * 150'000);
}

}  // namespace
