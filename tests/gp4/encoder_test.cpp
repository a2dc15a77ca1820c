#include "gp4/encoder.h"

#include <gtest/gtest.h>

#include <sstream>

#include "gp4/byte_items.h"
#include "gp4/song_file.h"
#include "gp4/song_template.h"

namespace {

std::string Joined(const std::vector<std::string>& items) {
    std::ostringstream out;
    for (std::size_t i = 0; i < items.size(); ++i) {
        out << (i ? " " : "") << items[i];
    }
    return out.str();
}

struct EncodingCase {
    std::string what;
    std::string line;
    std::string items;  // the whole beat block, blank-separated
};

void PrintTo(const EncodingCase& c, std::ostream* os) {
    *os << c.what;
}

class Encoding : public testing::TestWithParam<EncodingCase> {};

TEST_P(Encoding, GivesTheBeatBlockAndAFileOfMatchingLength) {
    const EncodingCase& c = GetParam();
    const auto items = gp4::EncodeRiffLine(c.line);
    EXPECT_EQ(Joined(items), c.items);
    // The beat count always equals the beats that follow it.
    ASSERT_GE(items.size(), 4u);
    EXPECT_EQ((items.size() - 4) % gp4::kItemsPerBeat, 0u);
    EXPECT_EQ(std::stoul(items[0]), (items.size() - 4) / gp4::kItemsPerBeat);
    EXPECT_EQ(gp4::SongFileBytes(c.line).size(), 1026 + items.size());
}

INSTANTIATE_TEST_SUITE_P(
    RiffLines, Encoding,
    testing::Values(
        EncodingCase{"the four chords of riff 3", "Riff3: E(1/4) G#(1/8) A(1) D#(1/2) ",
                     "4 0 0 0 "
                     "0 0 14 32 1 2 32 1 2 32 1 0 "
                     "0 1 14 32 1 6 32 1 6 32 1 4 "
                     "0 254 14 32 1 7 32 1 7 32 1 5 "
                     "0 255 14 32 1 13 32 1 13 32 1 11"},
        EncodingCase{"one note", "Riff1: C(1/8) ", "1 0 0 0 0 1 14 32 1 10 32 1 10 32 1 8"},
        EncodingCase{"no final blank loses the last token", "Riff1: E(1/4) F(1/4)",
                     "1 0 0 0 0 0 14 32 1 2 32 1 2 32 1 0"},
        EncodingCase{"two adjacent blanks give an empty sixteenth on G#", "Riff1: E(1/4)  ",
                     "2 0 0 0 0 0 14 32 1 2 32 1 2 32 1 0 0 2 14 32 1 18 32 1 18 32 1 16"},
        EncodingCase{"a line without blanks gives an empty measure", "Riff1:E(1/4)", "0 0 0 0"},
        EncodingCase{"only the riff name", "Riff1: ", "0 0 0 0"}),
    [](const testing::TestParamInfo<EncodingCase>& info) { return std::to_string(info.index); });

TEST(Encoding, EightWholeNotesFillTheMeasure) {
    const auto items = gp4::EncodeRiffLine("Riff8: E(1) F(1) F#(1) G(1) G#(1) A(1) A#(1) D#(1) ");
    ASSERT_EQ(items.size(), 100u);
    EXPECT_EQ(items[0], "8");
    int quarters = 0;
    for (std::size_t beat = 0; beat < 8; ++beat) {
        EXPECT_EQ(items[4 + beat * gp4::kItemsPerBeat + 1], "254");
        quarters += 4;
    }
    EXPECT_EQ(quarters, 32);  // measure 1 is in 32/4
}

TEST(Encoding, CountsOfMoreThan255BeatsStayAWellFormedInt32) {
    std::string line = "Riff1: ";
    for (int i = 0; i < 300; ++i) {
        line += "E(1/8) ";
    }
    const auto items = gp4::EncodeRiffLine(line);
    EXPECT_EQ(std::vector<std::string>(items.begin(), items.begin() + 4),
              (std::vector<std::string>{"44", "1", "0", "0"}));  // 300 = 0x012C
    EXPECT_EQ(items.size(), 4u + 300u * gp4::kItemsPerBeat);
}

TEST(SongFile, IsHeaderThenBeatBlockThenTrailer) {
    const std::string line = "Riff3: E(1/4) G#(1/8) A(1) D#(1/2) ";
    const auto bytes = gp4::SongFileBytes(line);
    ASSERT_EQ(bytes.size(), 1078u);
    EXPECT_TRUE(
        std::equal(gp4::HeaderTemplate().begin(), gp4::HeaderTemplate().end(), bytes.begin()));
    EXPECT_TRUE(std::equal(gp4::Trailer().begin(), gp4::Trailer().end(), bytes.end() - 16));
    EXPECT_EQ(bytes[1010 + 4 + 12 * 2 + 1], 254);  // the whole note
    EXPECT_EQ(bytes[1010 + 4 + 12 * 3 + 1], 255);  // the half note
}

TEST(ByteItems, WriteTheLowEightBits) {
    struct Case {
        std::string item;
        int byte;
    };
    for (const Case& c :
         {Case{"-2", 254}, Case{"254", 254}, Case{"-1", 255}, Case{"-40", 216}, Case{"216", 216},
          Case{"256", 0}, Case{"0", 0}, Case{"120", 120}, Case{"-256", 0}, Case{"-129", 127}}) {
        EXPECT_EQ(gp4::ByteOfItem(c.item), c.byte) << c.item;
    }
}

TEST(ByteItems, RejectAnythingButADecimalInteger) {
    for (const std::string item :
         {"", "-", "+1", "1.5", "0x10", " 1", "1 ", "a", "99999999999999999999999"}) {
        EXPECT_THROW(gp4::ByteOfItem(item), std::invalid_argument) << '"' << item << '"';
    }
}

}  // namespace
