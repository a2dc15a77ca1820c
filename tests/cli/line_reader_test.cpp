/*
 * Feeds strings and hand-made streams to cli::LineReader and checks how it splits, numbers and
 * limits lines. Inputs that fit a table go through ReadAll, which flattens what Next delivers into
 * a list of strings. The tests of very long and endless lines call Next themselves, because they
 * look at the kind, length and number of single lines.
 */
#include "cli/line_reader.h"

#include <gtest/gtest.h>

#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

namespace {

using Kind = cli::LineReader::Kind;

// What the reader made of each line: its text, or "<too long N>".
std::vector<std::string> ReadAll(const std::string& input, std::size_t limit = 16) {
    std::istringstream in(input);
    cli::LineReader reader(in, limit);
    std::vector<std::string> lines;
    std::uint64_t expectedNumber = 0;
    // Numbers must run 1, 2, 3 without a gap, lines that are too long included, so the counter
    // goes up before each comparison.
    for (cli::LineReader::Line line; reader.Next(line);) {
        EXPECT_EQ(line.number, ++expectedNumber);
        lines.push_back(line.kind == Kind::Text ? std::string(line.text)
                                                : "<too long " + std::to_string(line.length) + ">");
    }
    EXPECT_FALSE(reader.Failed());
    return lines;
}

using Lines = std::vector<std::string>;

// The order of the two characters matters: CR LF is one end, LF CR is two, so "a\n\rb" has an
// empty line in the middle. An end that closes the input opens no further line, and the byte order
// mark is dropped only at the very start.
TEST(LineReader, EndsLinesAtLfCrLfAndCrAlone) {
    struct Case {
        std::string input;
        Lines lines;
    };
    const std::string bom = "\xEF\xBB\xBF";
    for (const Case& c : {
             Case{"", {}},
             Case{"a\nb\n", {"a", "b"}},
             Case{"a\nb", {"a", "b"}},
             Case{"a\r\nb\r\n", {"a", "b"}},
             Case{"a\rb\r", {"a", "b"}},
             Case{"a\r\rb", {"a", "", "b"}},
             Case{"a\n\r\nb\r\n\r\n", {"a", "", "b", ""}},
             Case{"a\n\rb", {"a", "", "b"}},
             Case{"\r\n", {""}},
             Case{"a\x0b\x0c"
                  "b\n",
                  {"a\x0b\x0c"
                   "b"}},
             Case{bom + "a\n", {"a"}},
             Case{bom, {}},
             Case{"a\n" + bom + "b\n", {"a", bom + "b"}},
             Case{"\xEF\xBB"
                  "a\n",
                  {"\xEF\xBB"
                   "a"}},
             // Limit 16: a line of 16 is kept, one of 17 only measured, and
             // the next line is read from its start.
             Case{std::string(16, 'x') + "\n" + std::string(17, 'y') + "\r\nz",
                  {std::string(16, 'x'), "<too long 17>", "z"}},
         }) {
        EXPECT_EQ(ReadAll(c.input), c.lines) << testing::PrintToString(c.input);
    }
}

// The pair CR LF is one line end even when the read of the input splits it.
TEST(LineReader, CrLfSplitAcrossReadsIsOneLineEnd) {
    // The CR sits at offset 65534, 65535 or 65536; with 65535 the pair straddles the 64 KiB
    // boundary. The limit of 70000 keeps the long line as text.
    for (const std::size_t before : {65534u, 65535u, 65536u}) {
        const std::string input = "a" + std::string(before - 1, ' ') + "\r\nb\n";
        const Lines lines = ReadAll(input, 70000);
        ASSERT_EQ(lines.size(), 2u) << before;
        EXPECT_EQ(lines[0].size(), before);
        EXPECT_EQ(lines[1], "b");
    }
}

TEST(LineReader, AVeryLongLineIsMeasuredWithoutBeingKept) {
    const std::string input = std::string(3'000'000, 'x') + "\nRiff1: E(1) \n";
    std::istringstream in(input);
    cli::LineReader reader(in, 4096);
    cli::LineReader::Line line;
    ASSERT_TRUE(reader.Next(line));
    EXPECT_EQ(line.kind, Kind::TooLong);
    EXPECT_EQ(line.length, 3'000'000u);
    EXPECT_TRUE(line.text.empty());
    ASSERT_TRUE(reader.Next(line));
    EXPECT_EQ(line.text, "Riff1: E(1) ");
    EXPECT_EQ(line.number, 2u);
}

// Zeros without end, as /dev/zero gives them.
class Zeros : public std::streambuf {
protected:
    // Each refill hands out the same 4096 zero bytes again and returns the first of them, which is
    // not the end-of-file value, so the stream goes on for good.
    int_type underflow() override {
        setg(zeros_, zeros_, zeros_ + sizeof zeros_);
        return 0;
    }

private:
    char zeros_[4096] = {};
};

TEST(LineReader, StopsReadingALineThatNeverEnds) {
    Zeros zeros;
    std::istream in(&zeros);
    cli::LineReader reader(in, 4096, 1'000'000);
    cli::LineReader::Line line;
    ASSERT_TRUE(reader.Next(line));
    // Passing the third constructor argument ends the reading for good: the next call gives no
    // line, yet that does not count as a failed read.
    EXPECT_EQ(line.kind, Kind::Endless);
    EXPECT_GT(line.length, 1'000'000u);
    EXPECT_FALSE(reader.Next(line));
    EXPECT_FALSE(reader.Failed());
}

}  // namespace
