/*
 * Checks how the GP4 export names its files and how WriteFileSafely puts them on disk. Each
 * FileWriter test works in a new temporary folder, writes the same small song and then looks at
 * three things: the returned error code, the content of the target and any other files left in the
 * folder. The failure cases must leave what was there before as it was.
 */
#include "gp4/file_writer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <random>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

// Binary mode keeps line ends as they are on Windows. A file that cannot be opened gives an empty
// vector, which then fails the comparison with the song.
std::vector<std::uint8_t> ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteText(const fs::path& path, const std::string& text) {
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the test goes on.
    std::ofstream(path, std::ios::binary) << text;
}

class FileWriter : public testing::Test {
protected:
    // The random number keeps test processes that run at the same time out of each other's
    // folders.
    void SetUp() override {
        folder_ = fs::temp_directory_path() /
                  ("toks-writer-" + std::to_string(std::random_device{}()));
        fs::create_directories(folder_);
    }
    void TearDown() override {
        std::error_code ignored;
        // Gives the owner all rights back first, since the entries of a folder without write
        // permission cannot be removed. Errors are ignored so that cleaning up does not throw.
        fs::permissions(folder_, fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(folder_, ignored);
    }
    // Everything in the folder but the named files: leftovers of a write.
    std::vector<std::string> Leftovers(std::initializer_list<std::string> expected) const {
        // Reports extra names only; an expected file that is missing goes unnoticed here, so the
        // tests check the target on its own.
        std::vector<std::string> extra;
        for (const auto& entry : fs::directory_iterator(folder_)) {
            const std::string name = entry.path().filename().string();
            if (std::find(expected.begin(), expected.end(), name) == expected.end()) {
                extra.push_back(name);
            }
        }
        return extra;
    }

    fs::path folder_;
    const std::vector<std::uint8_t> song_ = gp4::SongFileBytes("Riff2: A(1/4) ");
};

// An extension in the chosen path is not taken off, so "take.gp4" becomes "take.gp4(Riff2).gp4",
// and an empty riff name still gets its brackets.
TEST(TargetPath, AppendsTheRiffNameToTheChosenPathAsItStands) {
    struct Case {
        fs::path chosen;
        std::string riff;
        fs::path target;
    };
    for (const Case& c : {Case{fs::path("songs") / "take", "Riff3", fs::path("songs") / "take(Riff3).gp4"},
                          Case{"take.gp4", "Riff2", "take.gp4(Riff2).gp4"},
                          Case{"take", "", "take().gp4"},
                          Case{fs::path(u8"Песни") / u8"рифф", "Riff1",
                               fs::path(u8"Песни") / u8"рифф(Riff1).gp4"}}) {
        EXPECT_EQ(gp4::TargetPath(c.chosen, c.riff), c.target);
    }
}

TEST_F(FileWriter, WritesANewFileAndLeavesNothingElse) {
    const fs::path target = folder_ / "take(Riff2).gp4";
    // The result is a std::error_code, so false means that the write succeeded.
    EXPECT_FALSE(gp4::WriteFileSafely(target, song_));
    EXPECT_EQ(ReadFile(target), song_);
    EXPECT_TRUE(Leftovers({"take(Riff2).gp4"}).empty());
}

TEST_F(FileWriter, ReplacesAnOlderLongerFileWhole) {
    const fs::path target = folder_ / "take(Riff2).gp4";
    // The song has 1042 bytes, so writing over the old file without truncating it would leave 3958
    // of these characters at its end.
    WriteText(target, std::string(5000, 'x'));
    EXPECT_FALSE(gp4::WriteFileSafely(target, song_));
    EXPECT_EQ(ReadFile(target), song_);
}

TEST_F(FileWriter, WritesUnicodeNames) {
    const fs::path target = folder_ / fs::path(u8"Дорожка 1 — 日本(Riff2).gp4");
    EXPECT_FALSE(gp4::WriteFileSafely(target, song_));
    EXPECT_EQ(ReadFile(target), song_);
}

TEST_F(FileWriter, ReportsAMissingFolderAndCreatesNothing) {
    const std::error_code error = gp4::WriteFileSafely(folder_ / "missing" / "x(Riff1).gp4", song_);
    EXPECT_EQ(error, std::errc::no_such_file_or_directory);
    EXPECT_TRUE(Leftovers({}).empty());
}

TEST_F(FileWriter, ReportsATargetThatIsAFolderAndLeavesItAlone) {
    const fs::path target = folder_ / "x(Riff1).gp4";
    fs::create_directory(target);
    EXPECT_EQ(gp4::WriteFileSafely(target, song_), std::errc::is_a_directory);
    EXPECT_TRUE(fs::is_directory(target));
    EXPECT_TRUE(Leftovers({"x(Riff1).gp4"}).empty());
}

#ifndef _WIN32
// Makes the test folder unwritable for the duration of a scope: by dropping
// to an unprivileged user when running as root, who could write anyway, or by
// taking the write bits away otherwise.
class UnwritableFolder {
public:
    explicit UnwritableFolder(const fs::path& folder) : folder_(folder) {
        if (::geteuid() == 0) {
            // Changes only the effective user, which lets the destructor go back to root. If the
            // change is refused, both flags stay false and active() tells the test to skip.
            droppedRoot_ = ::seteuid(65534) == 0;  // nobody
        } else {
            ::chmod(folder_.c_str(), 0555);
            madeReadOnly_ = true;
        }
    }
    ~UnwritableFolder() {
        if (droppedRoot_) {
            // Must succeed for the later tests to run as root again; the variable only takes up
            // the result, which some C libraries warn about when it is dropped.
            [[maybe_unused]] const int restored = ::seteuid(0);
        }
        if (madeReadOnly_) {
            ::chmod(folder_.c_str(), 0755);
        }
    }
    bool active() const { return droppedRoot_ || madeReadOnly_; }

private:
    fs::path folder_;
    bool droppedRoot_ = false;
    bool madeReadOnly_ = false;
};

TEST_F(FileWriter, FailsInAnUnwritableFolderAndKeepsTheOlderFile) {
    const fs::path target = folder_ / "take(Riff2).gp4";
    WriteText(target, "older take");
    // Declared outside the block so that the result outlives it. The block ends before the checks,
    // which then read and list the folder with the rights restored.
    std::error_code error;
    {
        UnwritableFolder unwritable(folder_);
        if (!unwritable.active()) {
            GTEST_SKIP() << "running as root without the right to drop to another user, "
                            "so no folder can be made unwritable here";
        }
        error = gp4::WriteFileSafely(target, song_);
    }
    EXPECT_EQ(error, std::errc::permission_denied);
    EXPECT_EQ(ReadFile(target), std::vector<std::uint8_t>({'o', 'l', 'd', 'e', 'r', ' ', 't', 'a', 'k', 'e'}));
    EXPECT_TRUE(Leftovers({"take(Riff2).gp4"}).empty());
}
#endif

}  // namespace
