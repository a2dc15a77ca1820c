// The settings file: only a regular file of a sane size is read, without
// waiting on it; it is written as every file TOKS writes, whole or not at
// all, and only over a regular file.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "saving/safe_writer.h"
#include "settings/settings.h"
#include "settings/settings_file.h"
#include "support/TempFolder.h"

#ifndef _WIN32
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#endif

namespace {

namespace fs = std::filesystem;
using settings::FileError;
using settings::ReadSettingsFile;
using settings::Settings;
using settings::UpdateSettingsFile;
using settings::WriteSettingsFile;
using toks_test::ReadBytes;
using toks_test::TempFolder;
using toks_test::WriteText;

const std::string kStored = "[riffs]\nkey=A\nscale=minor-pentatonic\ntuning=drop-d\n";

std::string ReadText(const fs::path& path) {
    const std::vector<std::uint8_t> bytes = ReadBytes(path);
    return {bytes.begin(), bytes.end()};
}

void SetTuning(Settings& settings) {
    settings.SetText("riffs", "tuning", "drop-b");
}

TEST(SettingsFile, ARegularFileIsReadAndALinkToOneFollowed) {
    TempFolder folder("toks-settings");
    Settings settings;
    EXPECT_EQ(ReadSettingsFile(folder / "missing.ini", settings),
              std::errc::no_such_file_or_directory);
    EXPECT_TRUE(settings.Empty());

    WriteText(folder / "toks.ini", kStored);
    ASSERT_FALSE(ReadSettingsFile(folder / "toks.ini", settings));
    EXPECT_EQ(settings.Text("riffs", "tuning"), "drop-d");

    // A text of the largest size is read; one byte more is not.
    WriteText(folder / "largest.ini",
              kStored + std::string(settings::kLargestText - kStored.size(), ';'));
    ASSERT_FALSE(ReadSettingsFile(folder / "largest.ini", settings));
    EXPECT_EQ(settings.Text("riffs", "key"), "A");
    WriteText(folder / "larger.ini",
              kStored + std::string(settings::kLargestText + 1 - kStored.size(), ';'));
    EXPECT_EQ(ReadSettingsFile(folder / "larger.ini", settings), FileError::TooLarge);
    EXPECT_TRUE(settings.Empty());

#ifndef _WIN32
    fs::create_directory(folder / "dotfiles");
    WriteText(folder / "dotfiles" / "toks.ini", kStored);
    fs::create_symlink(folder / "dotfiles" / "toks.ini", folder / "linked.ini");
    ASSERT_FALSE(ReadSettingsFile(folder / "linked.ini", settings));
    EXPECT_EQ(settings.Text("riffs", "scale"), "minor-pentatonic");
#endif
}

#ifndef _WIN32
// What must never be opened or read: a pipe would hold the window up for
// ever, a device could be acted on, a gigabyte would take seconds and
// gigabytes.
TEST(SettingsFile, AnythingButARegularFileOfASaneSizeIsNotRead) {
    TempFolder folder("toks-settings");
    fs::create_directory(folder / "folder.ini");
    ASSERT_EQ(::mkfifo((folder / "pipe.ini").c_str(), 0600), 0);
    fs::create_symlink(folder / "pipe.ini", folder / "link-to-pipe.ini");
    {
        std::ofstream(folder / "gigabyte.ini").put('[');
        fs::resize_file(folder / "gigabyte.ini", std::uintmax_t{1} << 30);  // sparse
    }
    const bool root = ::geteuid() == 0;
    const bool device = ::mknod((folder / "zero").c_str(), S_IFCHR | 0666, makedev(1, 5)) == 0;
    if (device) {
        fs::create_symlink(folder / "zero", folder / "link-to-device.ini");
    }
    WriteText(folder / "unreadable.ini", kStored);
    fs::permissions(folder / "unreadable.ini", fs::perms::none);

    struct Case {
        const char* name;
        std::error_code expected;
        bool applies = true;
    };
    const std::vector<Case> cases = {
        {"folder.ini", std::make_error_code(std::errc::is_a_directory)},
        {"pipe.ini", make_error_code(FileError::NotARegularFile)},
        {"link-to-pipe.ini", make_error_code(FileError::NotARegularFile)},
        {"gigabyte.ini", make_error_code(FileError::TooLarge)},
        {"link-to-device.ini", make_error_code(FileError::NotARegularFile), device},
        // Root reads any file.
        {"unreadable.ini", std::make_error_code(std::errc::permission_denied), !root},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        if (!test.applies) {
            continue;
        }
        Settings settings;
        settings.SetText("riffs", "key", "B");
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(ReadSettingsFile(folder / test.name, settings), test.expected);
        EXPECT_TRUE(settings.Empty());
        // Read or not, nothing of it is written either.
        bool readFailed = false;
        EXPECT_EQ(UpdateSettingsFile(folder / test.name, SetTuning, &readFailed), test.expected);
        EXPECT_TRUE(readFailed);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    }
    EXPECT_TRUE(fs::is_directory(folder / "folder.ini"));
    EXPECT_TRUE(fs::is_fifo(folder / "pipe.ini"));
    EXPECT_EQ(fs::file_size(folder / "gigabyte.ini"), std::uintmax_t{1} << 30);
    EXPECT_EQ(ReadText(folder / "unreadable.ini"), root ? kStored : "");
    if (device) {
        struct stat info {};
        ASSERT_EQ(::stat((folder / "zero").c_str(), &info), 0);
        EXPECT_TRUE(S_ISCHR(info.st_mode));
        EXPECT_EQ(info.st_rdev, makedev(1, 5));
        EXPECT_TRUE(fs::is_symlink(folder / "link-to-device.ini"));
    } else {
        GTEST_SKIP() << "only root may make a device node; the other cases passed";
    }
}
#endif

TEST(SettingsFile, IsWrittenWholeWithItsFolderAndKeepsWhatItHeld) {
    TempFolder folder("toks-settings");
    const fs::path file = folder / "config" / "TOKS" / "toks.ini";
    ASSERT_FALSE(UpdateSettingsFile(file, SetTuning));
    EXPECT_EQ(ReadText(file), "[riffs]\ntuning=drop-b\n");
    EXPECT_EQ(toks_test::TempFolder::NamesIn(file.parent_path()),
              std::vector<std::string>{"toks.ini"});

    // What a later version or another run kept there stays.
    WriteText(file, "[mixer]\nguitar=0.8\n\n" + kStored);
    bool readFailed = true;
    ASSERT_FALSE(UpdateSettingsFile(file, SetTuning, &readFailed));
    EXPECT_FALSE(readFailed);
    EXPECT_EQ(ReadText(file),
              "[mixer]\nguitar=0.8\n\n[riffs]\nkey=A\nscale=minor-pentatonic\ntuning=drop-b\n");

    // A text too large to be read again is not written.
    Settings huge;
    huge.SetText("riffs", "notes", std::string(settings::kLargestText, 'x'));
    EXPECT_EQ(WriteSettingsFile(file, huge), FileError::TooLarge);
    EXPECT_EQ(ReadSettingsFile(file, huge), std::error_code());
    EXPECT_EQ(huge.Text("riffs", "tuning"), "drop-b");
}

#ifndef _WIN32
TEST(SettingsFile, IsWrittenByTheRulesOfEverySave) {
    TempFolder folder("toks-settings");
    // A link to a regular file of the user's is written through; the link
    // stays.
    fs::create_directory(folder / "dotfiles");
    WriteText(folder / "dotfiles" / "toks.ini", kStored);
    fs::create_symlink(folder / "dotfiles" / "toks.ini", folder / "toks.ini");
    ASSERT_FALSE(UpdateSettingsFile(folder / "toks.ini", SetTuning));
    EXPECT_TRUE(fs::is_symlink(folder / "toks.ini"));
    EXPECT_EQ(settings::ReadSettingsText(ReadText(folder / "dotfiles" / "toks.ini"))
                  .Text("riffs", "tuning"),
              "drop-b");

    // A link to a file that is not there yet is written through to it.
    fs::create_symlink(folder / "dotfiles" / "new.ini", folder / "dangling.ini");
    ASSERT_FALSE(UpdateSettingsFile(folder / "dangling.ini", SetTuning));
    EXPECT_EQ(ReadText(folder / "dotfiles" / "new.ini"), "[riffs]\ntuning=drop-b\n");

    // The writer itself refuses what is not a regular file.
    ASSERT_EQ(::mkfifo((folder / "pipe.ini").c_str(), 0600), 0);
    EXPECT_EQ(WriteSettingsFile(folder / "pipe.ini", Settings()),
              saving::WriteError::NotARegularFile);
    EXPECT_TRUE(fs::is_fifo(folder / "pipe.ini"));
    fs::create_directory(folder / "folder.ini");
    EXPECT_EQ(WriteSettingsFile(folder / "folder.ini", Settings()), std::errc::is_a_directory);

    // A folder that may not be written into.
    fs::create_directory(folder / "locked");
    WriteText(folder / "locked" / "toks.ini", kStored);
    {
        toks_test::UnwritableFolder locked(folder / "locked");
        if (!locked.active()) {
            GTEST_SKIP() << toks_test::UnwritableFolder::kSkipReason;
        }
        EXPECT_EQ(UpdateSettingsFile(folder / "locked" / "toks.ini", SetTuning),
                  std::errc::permission_denied);
    }
    EXPECT_EQ(ReadText(folder / "locked" / "toks.ini"), kStored);
    EXPECT_EQ(toks_test::TempFolder::NamesIn(folder / "locked"),
              std::vector<std::string>{"toks.ini"});
}
#endif

}  // namespace
