// What the --lines reader keeps of a long list: the lines in a temporary
// file beyond a bound, in their order, and the riff names in little memory.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "cli/line_spool.h"
#include "cli/riff_number_set.h"

namespace {

using cli::LineSpool;
using cli::RiffNumberSet;

LineSpool::Line LineNumbered(std::uint64_t number) {
    LineSpool::Line line;
    line.number = number * 3;
    line.riff.number = static_cast<std::int32_t>(number);
    line.riff.notes = static_cast<std::uint8_t>(1 + number % 8);
    line.riff.tokens[number % 8] = static_cast<std::uint8_t>(number % 48);
    return line;
}

TEST(LineSpool, GivesBackEveryLineInOrderAcrossItsTemporaryFile) {
    LineSpool spool;
    const std::uint64_t count = 3 * LineSpool::kHeldLines + 5;
    for (std::uint64_t i = 1; i <= count; ++i) {
        spool.Add(LineNumbered(i));
    }
    EXPECT_EQ(spool.Count(), count);
    for (int pass = 0; pass < 2; ++pass) {
        std::uint64_t next = 1;
        spool.ForEach([&next](const LineSpool::Line& line) {
            const LineSpool::Line expected = LineNumbered(next++);
            EXPECT_EQ(line.number, expected.number);
            EXPECT_EQ(line.riff.number, expected.riff.number);
            EXPECT_EQ(line.riff.notes, expected.riff.notes);
            EXPECT_EQ(line.riff.tokens, expected.riff.tokens);
            return true;
        });
        EXPECT_EQ(next, count + 1);
    }
    // The reader stops where it is told to, in the file or after it.
    for (const std::uint64_t stop : {std::uint64_t{7}, LineSpool::kHeldLines * 3 + 2}) {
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
