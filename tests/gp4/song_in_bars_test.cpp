// The song file of a line of the rhythm vocabulary: bars of 4/4 in the
// header and one measure block each, chords, ties, rests, accents and palm
// mutes as Guitar Pro 4 writes them.
#include <gtest/gtest.h>

#include <sstream>

#include "gp4/encoder.h"
#include "gp4/song_file.h"
#include "gp4/song_template.h"
#include "support/HexFixture.h"

namespace {

std::string Joined(const std::vector<std::string>& items) {
    std::ostringstream out;
    for (std::size_t i = 0; i < items.size(); ++i) {
        out << (i ? " " : "") << items[i];
    }
    return out.str();
}

TEST(SongInBars, EncodesChordsTiesRestsAccentsAndPalmMutes) {
    // The G crosses the bar line; the second bar is filled with rests.
    EXPECT_EQ(Joined(gp4::EncodeRiffLine("Riff1: >E(1/2.)PM R(1/8) G(1/4) ")),
              "3 0 0 0 "
              // dotted half on E: dotted; accented notes with effects, the palm mute
              "1 255 14 104 1 2 0 2 104 1 2 0 2 104 1 0 0 2 "
              "64 2 1 0 "                     // a rest (status 2) of an eighth, no strings
              "0 1 14 32 1 5 32 1 5 32 1 3 "  // G, an eighth to the bar line
              "4 0 0 0 "
              "0 1 14 32 2 5 32 2 5 32 2 3 "    // G held on: tied notes (type 2)
              "64 2 1 0 64 2 0 0 64 2 255 0");  // rests of an eighth, a quarter, a half
}

TEST(SongInBars, HeaderAnnouncesItsBarsOf44AndEndsWithTheTrack) {
    const std::vector<std::uint8_t>& classic = gp4::HeaderTemplate();
    for (const std::int32_t bars : {1, 2, 4, 16}) {
        SCOPED_TRACE(bars);
        const std::vector<std::uint8_t> header = gp4::HeaderForBars(bars);
        ASSERT_EQ(header.size(), 1007u + static_cast<std::size_t>(bars));
        // Everything before the measure count as in the classic song.
        EXPECT_TRUE(std::equal(classic.begin(), classic.begin() + 897, header.begin()));
        EXPECT_EQ(header[897], bars);
        EXPECT_EQ((std::vector<std::uint8_t>(header.begin() + 898, header.begin() + 910)),
                  (std::vector<std::uint8_t>{0, 0, 0, 1, 0, 0, 0, 67, 4, 4, 0, 0}));
        EXPECT_EQ(std::vector<std::uint8_t>(header.begin() + 910, header.begin() + 909 + bars),
                  std::vector<std::uint8_t>(static_cast<std::size_t>(bars - 1), 0));
        // The track, as the classic song's.
        EXPECT_TRUE(std::equal(classic.begin() + 912, classic.end(), header.begin() + 909 + bars));
    }
    const riffs::Tuning& dropD = *riffs::FindTuning("drop-d");
    const std::vector<std::uint8_t> tuned = gp4::HeaderForBars(2, dropD);
    const std::vector<std::uint8_t> tuning = gp4::TuningBytes(dropD);
    EXPECT_TRUE(std::equal(tuning.begin(), tuning.end(), tuned.begin() + 957));
}

// A gallop, a punk bar, a syncopated bar with rests and a doom riff with a
// dotted half held over the bar line, pinned whole: the files the readers in
// tests/interop open.
TEST(SongInBars, GrooveRiffsMatchTheirFixtures) {
    struct Case {
        std::string fixture;
        std::string line;
        std::string_view tuning;
    };
    const Case cases[] = {
        {"gallop.gp4.hex",
         "Riff11: >E(1/8) E(1/16)PMx2 E(1/8)PM E(1/16)PMx2 >G(1/8) E(1/16)PMx2 >F(1/8) "
         "E(1/16)PMx2 ",
         "drop-d"},
        {"punk.gp4.hex", "Riff12: E(1/8)PMx4 >A(1/8) A(1/8) >G(1/8) G(1/8) | ", "e-standard"},
        {"syncopated.gp4.hex",
         "Riff13: E(1/16)PM R(1/16) E(1/16)PMx2 R(1/8) >F(1/8.) E(1/16)PM R(1/8) >A#(1/4) ",
         "c-standard"},
        {"doom.gp4.hex", "Riff14: >E(1/2.) G(1/8) F#(1/4) A#(1/2.) R(1/8) ", "e-standard"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        const riffs::Tuning& tuning = *riffs::FindTuning(c.tuning);
        const std::vector<std::uint8_t> bytes = gp4::SongFileBytes(c.line, tuning);
        toks_test::ExpectSameBytes(bytes, toks_test::ReadHexFixture(TOKS_FIXTURES, c.fixture));
        // In the File window's parts: the header of its bars, its measures,
        // nothing after them.
        const gp4::SongParts parts = gp4::SongPartsOf(c.line, tuning);
        EXPECT_TRUE(parts.trailer.empty());
        EXPECT_EQ(parts.header.size() + parts.measures.size(), bytes.size());
    }
}

}  // namespace
