/*
 * Checks how a riff line becomes the beat block of a song file, and how that block sits between
 * the header and the trailer. The encoder gives the block as decimal text items, one for each byte
 * of the file: four for the beat count, lowest byte first, then kItemsPerBeat for each beat. The
 * tests compare these items first, then the finished bytes by size and offset, in the default
 * tuning and in named ones. The last tests cover the step that turns one item into its byte.
 */
#include "gp4/encoder.h"

#include <gtest/gtest.h>

#include <sstream>

#include "gp4/byte_items.h"
#include "gp4/song_file.h"
#include "gp4/song_template.h"

namespace {

// Puts blanks between the items but none at the ends, so a whole block compares with one string
// literal.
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

// Found by gtest through the type's namespace, so a failure shows the case's description instead
// of its raw bytes.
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
    // Reads the lowest count byte alone, which is the whole count only below 256 beats. Longer
    // lines need a test of their own, as below.
    EXPECT_EQ(std::stoul(items[0]), (items.size() - 4) / gp4::kItemsPerBeat);
    // One byte for each item, plus the 1010 of the header and the 16 of the trailer.
    EXPECT_EQ(gp4::SongFileBytes(c.line).size(), 1026 + items.size());
}

// Tokens are the texts between two blanks, so a line of three blanks gives two beats, and an empty
// token counts as one. In a beat the second item is the length and the last is the root's fret:
// G#(1/8) has 1 and 4, with 6 on the other two strings. Cases are named by index, as gtest names
// cannot hold the blanks of the descriptions.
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
        // Skips the four count items and the beats before, then takes the second item. A whole
        // note is -2, which is 254 as a byte.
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
    // 300 beats do not fit in one byte: 300 = 1 x 256 + 44, so the count carries into the second
    // item.
    const auto items = gp4::EncodeRiffLine(line);
    EXPECT_EQ(std::vector<std::string>(items.begin(), items.begin() + 4),
              (std::vector<std::string>{"44", "1", "0", "0"}));  // 300 = 0x012C
    EXPECT_EQ(items.size(), 4u + 300u * gp4::kItemsPerBeat);
}

TEST(SongFile, IsHeaderThenBeatBlockThenTrailer) {
    const std::string line = "Riff3: E(1/4) G#(1/8) A(1) D#(1/2) ";
    const auto bytes = gp4::SongFileBytes(line);
    // 1010 of header, 4 + 4 x 12 of beat block and 16 of trailer. The offsets below rely on this
    // size, so a mismatch stops the test.
    ASSERT_EQ(bytes.size(), 1078u);
    EXPECT_TRUE(
        std::equal(gp4::HeaderTemplate().begin(), gp4::HeaderTemplate().end(), bytes.begin()));
    EXPECT_TRUE(std::equal(gp4::Trailer().begin(), gp4::Trailer().end(), bytes.end() - 16));
    EXPECT_EQ(bytes[1010 + 4 + 12 * 2 + 1], 254);  // the whole note
    EXPECT_EQ(bytes[1010 + 4 + 12 * 3 + 1], 255);  // the half note
}

// A song in another tuning differs from the standard one in the track's
// string tuning and the frets only.
TEST(SongFile, InATuningCarriesItsStringsAndItsFrets) {
    // The open lowest string decides the frets. D is fret 10 on a low E but the open string in
    // drop D, where E moves up to fret 2.
    const std::string line = "Riff5: D(1/4) E(1/8) ";
    struct Case {
        std::string_view tuning;
        std::vector<std::uint8_t> tuningBytes;  // seven int32, highest string first
        std::string beats;                      // the beat block as items
    };
    const auto int32s = [](std::initializer_list<int> values) {
        std::vector<std::uint8_t> bytes;
        for (const int value : values) {
            for (int shift = 0; shift < 32; shift += 8) {
                // Lowest byte first. Through unsigned, -1 becomes four bytes of 255, and 64
                // becomes 64 0 0 0.
                bytes.push_back(static_cast<std::uint8_t>(static_cast<unsigned>(value) >> shift));
            }
        }
        return bytes;
    };
    const Case cases[] = {
        {"e-standard", int32s({64, 59, 55, 50, 45, 40, -1}),
         "2 0 0 0 0 0 14 32 1 12 32 1 12 32 1 10 0 1 14 32 1 2 32 1 2 32 1 0"},
        // A drop tuning: root, fifth and octave on one fret.
        {"drop-d", int32s({64, 59, 55, 50, 45, 38, -1}),
         "2 0 0 0 0 0 14 32 1 0 32 1 0 32 1 0 0 1 14 32 1 2 32 1 2 32 1 2"},
        // A lower standard tuning: the same shape, further up the neck.
        {"d-standard", int32s({62, 57, 53, 48, 43, 38, -1}),
         "2 0 0 0 0 0 14 32 1 2 32 1 2 32 1 0 0 1 14 32 1 4 32 1 4 32 1 2"},
    };
    const std::vector<std::uint8_t> standard = gp4::SongFileBytes(line);
    for (const Case& c : cases) {
        const riffs::Tuning& tuning = *riffs::FindTuning(c.tuning);
        EXPECT_EQ(gp4::TuningBytes(tuning), c.tuningBytes) << c.tuning;
        EXPECT_EQ(Joined(gp4::EncodeRiffLine(line, tuning)), c.beats) << c.tuning;
        const std::vector<std::uint8_t> bytes = gp4::SongFileBytes(line, tuning);
        // Must hold before the loop, which uses one index for both files.
        ASSERT_EQ(bytes.size(), standard.size()) << c.tuning;
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            const bool tuningByte =
                i >= gp4::kTuningOffset && i < gp4::kTuningOffset + gp4::kTuningSize;
            // Beat bytes are left out of the comparison with the standard file, since their frets
            // differ by tuning. The items were compared above.
            const bool beatByte = i >= gp4::kHeaderSize && i < bytes.size() - gp4::kTrailerSize;
            if (tuningByte) {
                EXPECT_EQ(bytes[i], c.tuningBytes[i - gp4::kTuningOffset])
                    << c.tuning << " byte " << i;
            } else if (!beatByte) {
                EXPECT_EQ(bytes[i], standard[i]) << c.tuning << " byte " << i;
            }
        }
    }
    // The header's own tuning is standard's.
    EXPECT_EQ(gp4::HeaderFor(riffs::StandardTuning()), gp4::HeaderTemplate());
}

// Items wrap modulo 256, so a negative number and its unsigned form give the same byte: -40 + 256
// = 216, and -129 + 256 = 127.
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
        // A number too long for an integer must also throw invalid_argument. The out_of_range that
        // std::stoi throws for it is not derived from that type and would fail here.
        EXPECT_THROW(gp4::ByteOfItem(item), std::invalid_argument) << '"' << item << '"';
    }
}

}  // namespace
