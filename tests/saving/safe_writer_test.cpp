#include "saving/safe_writer.h"

#include <gtest/gtest.h>

#include "support/TempFolder.h"

namespace fs = std::filesystem;
using toks_test::ReadBytes;
using toks_test::WriteText;

namespace {

std::vector<std::uint8_t> SomeBytes() {
    std::vector<std::uint8_t> bytes(1042);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<std::uint8_t>(i * 7);
    }
    return bytes;
}

class FileWriter : public testing::Test {
protected:
    toks_test::TempFolder folder_{"toks-writer"};
    const std::vector<std::uint8_t> song_ = SomeBytes();
};

TEST(TargetPath, AppendsTheRiffNameToTheChosenPathAsItStands) {
    struct Case {
        fs::path chosen;
        std::string riff;
        fs::path target;
    };
    for (const Case& c :
         {Case{fs::path("songs") / "take", "Riff3", fs::path("songs") / "take(Riff3).gp4"},
          Case{"take.gp4", "Riff2", "take.gp4(Riff2).gp4"}, Case{"take", "", "take().gp4"},
          Case{fs::path(u8"Песни") / u8"рифф", "Riff1",
               fs::path(u8"Песни") / u8"рифф(Riff1).gp4"}}) {
        EXPECT_EQ(saving::TargetPath(c.chosen, c.riff, ".gp4"), c.target);
    }
}

TEST_F(FileWriter, WritesANewFileAndLeavesNothingElse) {
    const fs::path target = folder_ / "take(Riff2).gp4";
    EXPECT_FALSE(saving::WriteFileSafely(target, song_));
    EXPECT_EQ(ReadBytes(target), song_);
    EXPECT_EQ(folder_.Names(), std::vector<std::string>{"take(Riff2).gp4"});
}

TEST_F(FileWriter, ReplacesAnOlderLongerFileWhole) {
    const fs::path target = folder_ / "take(Riff2).gp4";
    WriteText(target, std::string(5000, 'x'));
    EXPECT_FALSE(saving::WriteFileSafely(target, song_));
    EXPECT_EQ(ReadBytes(target), song_);
}

TEST_F(FileWriter, WritesUnicodeNames) {
    const fs::path target = folder_ / fs::path(u8"Дорожка 1 — 日本(Riff2).gp4");
    EXPECT_FALSE(saving::WriteFileSafely(target, song_));
    EXPECT_EQ(ReadBytes(target), song_);
}

TEST_F(FileWriter, ReportsAMissingFolderAndCreatesNothing) {
    EXPECT_EQ(saving::WriteFileSafely(folder_ / "missing" / "x(Riff1).gp4", song_),
              std::errc::no_such_file_or_directory);
    EXPECT_TRUE(folder_.Names().empty());
}

TEST_F(FileWriter, ReportsATargetThatIsAFolderAndLeavesItAlone) {
    const fs::path target = folder_ / "x(Riff1).gp4";
    fs::create_directory(target);
    EXPECT_EQ(saving::WriteFileSafely(target, song_), std::errc::is_a_directory);
    EXPECT_TRUE(fs::is_directory(target));
    EXPECT_EQ(folder_.Names(), std::vector<std::string>{"x(Riff1).gp4"});
}

#ifndef _WIN32
TEST_F(FileWriter, FailsInAnUnwritableFolderAndKeepsTheOlderFile) {
    const fs::path target = folder_ / "take(Riff2).gp4";
    WriteText(target, "older take");
    std::error_code error;
    {
        toks_test::UnwritableFolder unwritable(folder_.path());
        if (!unwritable.active()) {
            GTEST_SKIP() << toks_test::UnwritableFolder::kSkipReason;
        }
        error = saving::WriteFileSafely(target, song_);
    }
    EXPECT_EQ(error, std::errc::permission_denied);
    const std::string older = "older take";
    EXPECT_EQ(ReadBytes(target), std::vector<std::uint8_t>(older.begin(), older.end()));
    EXPECT_EQ(folder_.Names(), std::vector<std::string>{"take(Riff2).gp4"});
}
#endif

}  // namespace
