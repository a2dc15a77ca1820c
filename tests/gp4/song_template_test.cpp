/*
 * Compares the fixed header and trailer of a GP4 song with stored fixtures, then reads single
 * fields out of the header at their offsets. The last test turns the bytes into signed decimal
 * items and back again.
 */
#include "gp4/song_template.h"

#include <gtest/gtest.h>

#include "gp4/byte_items.h"
#include "support/HexFixture.h"

namespace {

// Binds the shared reader to this build's fixture folder, so the tests name only the file.
std::vector<std::uint8_t> ReadHexFixture(const std::string& name) {
    return toks_test::ReadHexFixture(TOKS_FIXTURES, name);
}

using toks_test::ExpectSameBytes;

// Builds a little-endian int32 from the highest byte down, in unsigned arithmetic so that no shift
// reaches a sign bit. The offset is not checked: four bytes must follow it.
std::int32_t Int32At(const std::vector<std::uint8_t>& bytes, std::size_t offset) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) {
        value = (value << 8) | bytes[offset + static_cast<std::size_t>(i)];
    }
    return static_cast<std::int32_t>(value);
}

TEST(SongTemplate, HeaderAndTrailerMatchTheirFixtures) {
    ExpectSameBytes(gp4::HeaderTemplate(), ReadHexFixture("header_template.hex"));
    ExpectSameBytes(gp4::Trailer(), ReadHexFixture("trailer.hex"));
    EXPECT_EQ(gp4::HeaderTemplate().size(), gp4::kHeaderSize);
    EXPECT_EQ(gp4::Trailer().size(), gp4::kTrailerSize);
}

TEST(SongTemplate, HoldsWhatReadersLookFor) {
    const auto& header = gp4::HeaderTemplate();
    EXPECT_EQ(std::string(header.begin() + 1, header.begin() + 25), "FICHIER GUITAR PRO v4.06");
    EXPECT_EQ(std::vector<std::uint8_t>(header.begin() + 25, header.begin() + 31),
              (std::vector<std::uint8_t>{71, 0, 216, 251, 18, 0}));
    EXPECT_EQ(Int32At(header, 120), 120);         // tempo
    EXPECT_EQ(Int32At(header, 897), 3);           // measures
    EXPECT_EQ(Int32At(header, 901), 1);           // tracks
    // The strings are stored highest first, four bytes each, so the sixth begins at 958 + 20 =
    // 978.
    EXPECT_EQ(Int32At(header, 958 + 5 * 4), 40);  // lowest string E2
    EXPECT_EQ(Int32At(header, 998), 24);          // frets
    EXPECT_EQ(std::vector<std::uint8_t>(header.end() - 4, header.end()),
              (std::vector<std::uint8_t>{255, 0, 0, 0}));
}

TEST(SongTemplate, ChannelRecordsFollowTheInstrumentRule) {
    const auto& header = gp4::HeaderTemplate();
    for (int record = 1; record <= 64; ++record) {
        // Records are 12 bytes long and counted from 1, so record 10 begins at 129 + 108 = 237.
        // The remainder picks out records 10, 26, 42 and 58.
        const std::size_t offset = 129 + 12 * static_cast<std::size_t>(record - 1);
        const int expected = (record == 1 || record == 2) ? 29 : (record % 16 == 10) ? 0 : 25;
        EXPECT_EQ(Int32At(header, offset), expected) << "record " << record;
        EXPECT_EQ(header[offset + 4], 13) << "volume of record " << record;
        EXPECT_EQ(header[offset + 5], 8) << "balance of record " << record;
    }
}

TEST(SongTemplate, StoredItemsUseTheSignedReadingAndWriteBackUnchanged) {
    const auto items = gp4::StoredItems(gp4::HeaderTemplate());
    ASSERT_EQ(items.size(), gp4::kHeaderSize);
    // Bytes above 127 are read as negative: 216 - 256 = -40, and 251 - 256 = -5.
    EXPECT_EQ(items[27], "-40");
    EXPECT_EQ(items[28], "-5");
    EXPECT_EQ(std::vector<std::string>(items.begin() + 914, items.begin() + 921),
              (std::vector<std::string>{"-60", "-18", "-16", "-18", "-26", "-22", "-32"}));
    // Offsets 982 to 985 are the seventh string's int32 of -1, that is, four bytes of 255.
    for (std::size_t offset : {982u, 983u, 984u, 985u, 1006u}) {
        EXPECT_EQ(items[offset], "-1") << offset;
    }
    EXPECT_EQ(gp4::StoredItems(gp4::Trailer())[6], "-2");

    // The signed spelling must lose nothing: ByteOfItem has to give back the byte each item came
    // from.
    for (std::size_t i = 0; i < items.size(); ++i) {
        ASSERT_EQ(gp4::ByteOfItem(items[i]), gp4::HeaderTemplate()[i]) << "offset " << i;
    }
}

}  // namespace
