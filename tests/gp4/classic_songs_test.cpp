// The song files of classic riff lines, which tab editors and earlier saves
// rely on, stay byte for byte what they were before the rhythm vocabulary
// came: one digest over 1,200 generated riffs in three tunings and two
// scales, taken from the build before it.
#include <gtest/gtest.h>

#include "gp4/song_file.h"
#include "support/ClassicRiffs.h"
#include "support/Digest.h"

namespace {

TEST(ClassicSongs, StayByteForByteWhatTheyWere) {
    toks_test::Digest digest;
    int songs = 0;
    toks_test::ForEachClassicRiff([&](const std::string& line, const riffs::Tuning& tuning) {
        digest.Add(gp4::SongFileBytes(line, tuning));
        ++songs;
    });
    EXPECT_EQ(songs, 1200);
    EXPECT_EQ(digest.Value(), 14851010711444628613u);
}

}  // namespace
