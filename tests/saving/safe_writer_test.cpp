#include "saving/safe_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>
#else
#include <windows.h>
#endif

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

std::vector<std::uint8_t> Bytes(const std::string& text) {
    return {text.begin(), text.end()};
}

class FileWriter : public testing::Test {
protected:
    // A folder everyone may write to that keeps files to their owners, as
    // /tmp is.
    fs::path SharedFolder() {
        const fs::path shared = folder_ / "shared";
        fs::create_directory(shared);
        fs::permissions(shared, fs::perms(01777));
        return shared;
    }

    // A write through a link: the file it leads to written, or the link
    // refused and the file kept as it was ("keep me").
    void ExpectFollowedOrRefused(std::error_code error, const fs::path& victim, bool followed) {
        if (followed) {
            EXPECT_FALSE(error) << error.message();
            EXPECT_EQ(ReadBytes(victim), song_);
        } else {
            EXPECT_EQ(error, saving::WriteError::ForeignLinkInSharedFolder);
            EXPECT_EQ(ReadBytes(victim), Bytes("keep me"));
        }
    }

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
          Case{fs::path(u8"Песни") / u8"рифф", "Riff1", fs::path(u8"Песни") / u8"рифф(Riff1).gp4"},
          // A chosen path that is a root or ends in a separator: the name is
          // still appended as text (an appended path once wrote past its
          // buffer here).
          Case{"/", "x/", "/(x/).gp4"}, Case{"/songs/", "Riff1", "/songs/(Riff1).gp4"}}) {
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

// --- faults around the target --------------------------------------------

#ifndef _WIN32
fs::perms ModeOf(const fs::path& path) {
    return fs::status(path).permissions() & fs::perms::mask;
}

// What stands at the target before the write, and what must be found after
// it: at `landing` (the target or the file its link leads to), and the
// target itself still a link when it was one.
struct TargetCase {
    std::string name;
    fs::perms olderMode;  // fs::perms::unknown: no older file
    enum class Link { None, ToFile, Dangling, Chain } link;
    std::error_code error;
    fs::perms modeAfter;
};

const TargetCase kTargetCases[] = {
    {"NewFile", fs::perms::unknown, TargetCase::Link::None, {}, fs::perms(0640)},
    {"PrivateFileStaysPrivate", fs::perms(0600), TargetCase::Link::None, {}, fs::perms(0600)},
    {"SharedFileStaysShared", fs::perms(0664), TargetCase::Link::None, {}, fs::perms(0664)},
    {"ExecutableBitsKept", fs::perms(0751), TargetCase::Link::None, {}, fs::perms(0751)},
    {"SetGroupIdKeptWithTheGroup", fs::perms(02755), TargetCase::Link::None, {}, fs::perms(02755)},
    {"ReadOnlyIsRefused", fs::perms(0444), TargetCase::Link::None,
     saving::WriteError::ReadOnlyTarget, fs::perms(0444)},
    {"ReadOnlyForTheOwnerIsRefused", fs::perms(0464), TargetCase::Link::None,
     saving::WriteError::ReadOnlyTarget, fs::perms(0464)},
    {"NoBitsAtAllIsRefused", fs::perms(0), TargetCase::Link::None,
     saving::WriteError::ReadOnlyTarget, fs::perms(0)},
    {"LinkedFileIsReplaced", fs::perms(0600), TargetCase::Link::ToFile, {}, fs::perms(0600)},
    {"LinkChainIsFollowed", fs::perms(0644), TargetCase::Link::Chain, {}, fs::perms(0644)},
    {"LinkedReadOnlyFileIsRefused", fs::perms(0444), TargetCase::Link::ToFile,
     saving::WriteError::ReadOnlyTarget, fs::perms(0444)},
    {"DanglingLinkIsWrittenThrough",
     fs::perms::unknown,
     TargetCase::Link::Dangling,
     {},
     fs::perms(0640)},
};

class TargetFault : public testing::TestWithParam<TargetCase> {
protected:
    void SetUp() override { umask_ = ::umask(027); }
    void TearDown() override { ::umask(umask_); }

    toks_test::TempFolder folder_{"toks-writer"};
    mode_t umask_ = 0;
};

// Runs as root in CI as well: the read-only rule looks at the bits, not at
// what the running user could do, so root is refused too.
TEST_P(TargetFault, KeepsOrReplacesTheRightFileWithTheRightBits) {
    const TargetCase& c = GetParam();
    const fs::path target = folder_ / "take(Riff1).gp4";
    const fs::path landing =
        c.link == TargetCase::Link::None ? target : folder_ / "songs" / "real.gp4";
    fs::create_directory(folder_ / "songs");
    const std::vector<std::uint8_t> older = Bytes("older take");
    if (c.olderMode != fs::perms::unknown) {
        toks_test::WriteText(landing, "older take");
        fs::permissions(landing, c.olderMode);
    }
    switch (c.link) {
        case TargetCase::Link::None:
            break;
        case TargetCase::Link::ToFile:
        case TargetCase::Link::Dangling:
            fs::create_symlink(fs::path("songs") / "real.gp4", target);
            break;
        case TargetCase::Link::Chain:
            fs::create_symlink("real.gp4", folder_ / "songs" / "middle.gp4");
            fs::create_symlink(folder_ / "songs" / "middle.gp4", target);
            break;
    }

    const std::vector<std::uint8_t> song = SomeBytes();
    EXPECT_EQ(saving::WriteFileSafely(target, song), c.error);

    EXPECT_EQ(ReadBytes(landing), c.error ? older : song);
    EXPECT_EQ(ModeOf(landing), c.modeAfter);
    EXPECT_EQ(fs::is_symlink(target), c.link != TargetCase::Link::None);
    // No temporary file is left in either folder.
    for (const fs::path& place : {folder_.path(), folder_ / "songs"}) {
        for (const auto& entry : fs::directory_iterator(place)) {
            EXPECT_FALSE(saving::IsTemporaryName(entry.path().filename().string())) << entry.path();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Writer, TargetFault, testing::ValuesIn(kTargetCases),
                         [](const testing::TestParamInfo<TargetCase>& info) {
                             return info.param.name;
                         });

// Only regular files are replaced: what stands at the target, or at the end
// of its link, is left exactly as it was when it is a device, a pipe or a
// socket, and the write says why.
struct SpecialCase {
    std::string name;
    enum class Kind { Fifo, Socket, Device, LinkToFifo, LinkToSocket, LinkToDevice } kind;
};

class SpecialTarget : public testing::TestWithParam<SpecialCase> {
protected:
    toks_test::TempFolder folder_{"toks-writer"};
};

// The type of what is at `path`, links not followed.
fs::file_type TypeAt(const fs::path& path) {
    return fs::symlink_status(path).type();
}

TEST_P(SpecialTarget, IsRefusedAndLeftAsItIs) {
    using Kind = SpecialCase::Kind;
    const Kind kind = GetParam().kind;
    const fs::path target = folder_ / "x(Riff1).gp4";
    const bool linked =
        kind == Kind::LinkToFifo || kind == Kind::LinkToSocket || kind == Kind::LinkToDevice;
    fs::path special = linked ? folder_ / "special" : target;
    int socketHandle = -1;
    switch (kind) {
        case Kind::Fifo:
        case Kind::LinkToFifo:
            ASSERT_EQ(::mkfifo(special.c_str(), 0644), 0);
            break;
        case Kind::Socket:
        case Kind::LinkToSocket: {
            socketHandle = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            ASSERT_LT(special.string().size(), sizeof(address.sun_path));
            special.string().copy(address.sun_path, sizeof(address.sun_path) - 1);
            ASSERT_EQ(::bind(socketHandle, reinterpret_cast<sockaddr*>(&address), sizeof(address)),
                      0);
            break;
        }
        case Kind::Device:
            // A copy of /dev/null; only root may make one.
            if (::mknod(special.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) {
                GTEST_SKIP() << "only root may make a device node";
            }
            break;
        case Kind::LinkToDevice:
            special = "/dev/null";
            break;
    }
    if (linked) {
        fs::create_symlink(special, target);
    }
    const fs::file_type before = TypeAt(special);

    EXPECT_EQ(saving::WriteFileSafely(target, SomeBytes()), saving::WriteError::NotARegularFile);
    EXPECT_EQ(TypeAt(special), before);
    EXPECT_EQ(TypeAt(target), linked ? fs::file_type::symlink : before);
    for (const auto& entry : fs::directory_iterator(folder_.path())) {
        EXPECT_FALSE(saving::IsTemporaryName(entry.path().filename().string())) << entry.path();
    }
    if (socketHandle >= 0) {
        ::close(socketHandle);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Writer, SpecialTarget,
    testing::Values(SpecialCase{"Fifo", SpecialCase::Kind::Fifo},
                    SpecialCase{"Socket", SpecialCase::Kind::Socket},
                    SpecialCase{"Device", SpecialCase::Kind::Device},
                    SpecialCase{"LinkToFifo", SpecialCase::Kind::LinkToFifo},
                    SpecialCase{"LinkToSocket", SpecialCase::Kind::LinkToSocket},
                    SpecialCase{"LinkToDevice", SpecialCase::Kind::LinkToDevice}),
    [](const testing::TestParamInfo<SpecialCase>& info) { return info.param.name; });

// In a folder everyone may write to with the sticky bit (as /tmp), a link is
// followed only when it is the user's own or the folder owner's, as the
// system follows links; another user's link could lead to any file of the
// user's. Root runs this in CI; others cannot make another user's link.
TEST_F(FileWriter, FollowsOnlyTrustedLinksInASharedFolder) {
    const fs::path shared = SharedFolder();
    const fs::path victim = folder_ / "victim.gp4";
    WriteText(victim, "keep me");

    struct Case {
        std::string name;
        uid_t linkOwner;
        bool followed;
    };
    std::vector<Case> cases = {{"own link", ::geteuid(), true}};
    if (::geteuid() == 0) {
        cases.push_back({"another user's link", 65534, false});
        ASSERT_EQ(::chown(shared.c_str(), 65534, 65534), 0);
        cases.push_back({"the folder owner's link", 65534, true});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteText(victim, "keep me");
        const fs::path target = shared / "x(Riff1).gp4";
        fs::remove(target);
        fs::create_symlink(victim, target);
        ASSERT_EQ(::lchown(target.c_str(), c.linkOwner, static_cast<gid_t>(-1)), 0);
        if (c.name == "another user's link") {
            // The folder belongs to root here, the link to nobody.
            ASSERT_EQ(::chown(shared.c_str(), 0, 0), 0);
        }
        ExpectFollowedOrRefused(saving::WriteFileSafely(target, song_), victim, c.followed);
        EXPECT_TRUE(fs::is_symlink(target));
        if (c.name == "another user's link") {
            ASSERT_EQ(::chown(shared.c_str(), 65534, 65534), 0);
        }
    }
}

// The same rule holds for every folder on the way, not only the last name:
// another user's link in /tmp to a folder of the user's must not carry a
// save there, one or two folders above the file.
TEST_F(FileWriter, AnotherUsersLinkEarlierInThePathIsNotFollowed) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "only root can make a link that belongs to another user";
    }
    const fs::path shared = SharedFolder();
    const fs::path victims = folder_ / "victims";
    fs::create_directories(victims / "inner");
    struct Case {
        std::string name;
        uid_t linkOwner;
        fs::path below;  // the path from the link to the file
        bool followed;
    };
    const std::vector<Case> cases = {
        {"another user's link, one level up", 65534, "take(Riff1).gp4", false},
        {"another user's link, two levels up", 65534, fs::path("inner") / "take(Riff1).gp4", false},
        {"the user's own link, two levels up", 0, fs::path("inner") / "take(Riff1).gp4", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path link = shared / "link";
        fs::remove(link);
        fs::create_directory_symlink(victims, link);
        ASSERT_EQ(::lchown(link.c_str(), c.linkOwner, static_cast<gid_t>(-1)), 0);
        const fs::path victim = victims / c.below;
        WriteText(victim, "keep me");
        const std::vector<std::string> before =
            toks_test::TempFolder::NamesIn(victim.parent_path());
        ExpectFollowedOrRefused(saving::WriteFileSafely(link / c.below, song_), victim, c.followed);
        if (!c.followed) {
            EXPECT_EQ(toks_test::TempFolder::NamesIn(victim.parent_path()), before);
        }
    }
}

// A leftover of another user's killed export, however old, is theirs: only
// the user's own are removed.
TEST_F(FileWriter, AnotherUsersStaleTemporaryFileIsKept) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "only root can make a file that belongs to another user";
    }
    const fs::path shared = SharedFolder();
    const fs::file_time_type longAgo = fs::file_time_type::clock::from_sys(
        std::chrono::sys_seconds(std::chrono::sys_days(std::chrono::year{2001} / 1 / 1)));
    for (const auto& [name, owner] : {std::pair{".toks-4242.tmp", 65534}, {".toks-17.tmp", 0}}) {
        WriteText(shared / name, "leftover");
        ASSERT_EQ(
            ::chown((shared / name).c_str(), static_cast<uid_t>(owner), static_cast<gid_t>(owner)),
            0);
        fs::last_write_time(shared / name, longAgo);
    }
    EXPECT_FALSE(saving::WriteFileSafely(shared / "take(Riff1).gp4", song_));
    EXPECT_EQ(toks_test::TempFolder::NamesIn(shared),
              (std::vector<std::string>{".toks-4242.tmp", "take(Riff1).gp4"}));
}

// A folder the user may write to and enter but not list (mode 0300): the
// files are replaced, and what could not be done, flushing the folder, is
// said as that, not as a failed save.
TEST_F(FileWriter, AFolderThatCannotBeListedGetsItsFilesAndSaysItWasNotFlushed) {
    const fs::path folder = folder_ / "drop";
    fs::create_directory(folder);
    const std::vector<saving::FileToWrite> files = {{folder / "x(Riff1).gp4", Bytes("one")},
                                                    {folder / "x(Riff2).gp4", Bytes("two")}};
    WriteText(files[0].target, "older take");
    const bool root = ::geteuid() == 0;
    if (root) {
        // Root may list any folder: act as nobody, in nobody's folder.
        ASSERT_EQ(::chown(folder.c_str(), 65534, 65534), 0);
        ASSERT_EQ(::chown(files[0].target.c_str(), 65534, 65534), 0);
    }
    fs::permissions(folder, fs::perms(0300));
    saving::WriteResults results;
    {
        if (root) {
            ASSERT_EQ(::seteuid(65534), 0);
        }
        results = saving::WriteFilesSafely(files);
        if (root) {
            ASSERT_EQ(::seteuid(0), 0);
        }
    }
    fs::permissions(folder, fs::perms(0700));
    EXPECT_EQ(results.errors, std::vector<std::error_code>(2));
    ASSERT_EQ(results.unflushed.size(), 1u);
    EXPECT_EQ(results.unflushed[0].folder, folder);
    EXPECT_EQ(results.unflushed[0].error, std::errc::permission_denied);
    for (const saving::FileToWrite& file : files) {
        EXPECT_EQ(ReadBytes(file.target), file.bytes);
    }
}

TEST(WriteError, HasItsOwnMessagesAndCategory) {
    const std::error_code error = saving::WriteError::ReadOnlyTarget;
    EXPECT_EQ(&error.category(), &saving::WriteErrorCategory());
    EXPECT_EQ(error.message(), "the file is read-only");
    EXPECT_NE(error, std::errc::permission_denied);
    for (const saving::WriteError other :
         {saving::WriteError::NotARegularFile, saving::WriteError::ForeignLinkInSharedFolder}) {
        EXPECT_NE(std::error_code(other).message(), "unknown write error");
    }
}

TEST_F(FileWriter, AReplacedFileKeepsItsOwnerWhenTheProgramMayGiveIt) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "only root may give a file to another user";
    }
    const fs::path target = folder_ / "take(Riff1).gp4";
    WriteText(target, "older take");
    ASSERT_EQ(::chown(target.c_str(), 65534, 65534), 0);
    EXPECT_FALSE(saving::WriteFileSafely(target, song_));
    struct stat info {};
    ASSERT_EQ(::stat(target.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, 65534u);
    EXPECT_EQ(info.st_gid, 65534u);
    EXPECT_EQ(ReadBytes(target), song_);
}
#endif

// --- the order of the steps, and a failure at each -----------------------

// The real file system, with every step written down as "name path" before
// it runs, and one step made to fail on request.
struct RecordingFileSystem {
    std::vector<std::string> steps;
    std::string failing;  // the step that fails, or empty
    std::error_code failure = std::make_error_code(std::errc::io_error);
    std::vector<std::vector<std::uint8_t>> renamedContents;

    saving::FileSystemOps Ops() {
        const saving::FileSystemOps& real = saving::RealFileSystem();
        return {
            [this, &real](int file, std::span<const std::uint8_t> bytes) {
                return Step("write", [&] { return real.write(file, bytes); });
            },
            [this, &real](int file) {
                return Step("sync file", [&] { return real.syncFile(file); });
            },
            [this, &real](const saving::Folder& folder, const fs::path& from, const fs::path& to) {
                // The temporary file is complete before it takes the target's place.
                renamedContents.push_back(ReadBytes(folder.path / from));
                if (!saving::IsTemporaryName(from.filename().string())) {
                    ADD_FAILURE() << "renames a file that is not a temporary one: " << from;
                }
                return Step("rename to " + to.filename().string(),
                            [&] { return real.rename(folder, from, to); });
            },
            [this, &real](const saving::Folder& folder) {
                return Step("sync folder " + folder.path.filename().string(),
                            [&] { return real.syncFolder(folder); });
            },
        };
    }

private:
    // The failing step does not run at all.
    template <typename Real>
    std::error_code Step(const std::string& step, Real real) {
        {
            // A batch flushes from several threads.
            const std::lock_guard<std::mutex> lock(mutex_);
            steps.push_back(step);
        }
        if (!failing.empty() && step.starts_with(failing)) {
            return failure;
        }
        return real();
    }

    std::mutex mutex_;
};

TEST_F(FileWriter, FlushesTheDataBeforeTheRenameAndTheFolderAfterIt) {
    RecordingFileSystem fileSystem;
    const fs::path target = folder_ / "take(Riff1).gp4";
    EXPECT_FALSE(saving::WriteFileSafely(target, song_, fileSystem.Ops()));
    const std::string folderName = folder_.path().filename().string();
    EXPECT_EQ(fileSystem.steps,
              (std::vector<std::string>{"write", "sync file", "rename to take(Riff1).gp4",
                                        "sync folder " + folderName}));
    EXPECT_EQ(fileSystem.renamedContents, std::vector<std::vector<std::uint8_t>>{song_});
    EXPECT_EQ(ReadBytes(target), song_);
}

#ifdef __linux__
// Until it is complete and flushed, the temporary file has no name, so an
// export killed meanwhile leaves nothing in the folder.
TEST_F(FileWriter, TheTemporaryFileHasNoNameUntilItIsFlushed) {
    saving::FileSystemOps ops = saving::RealFileSystem();
    std::vector<std::vector<std::string>> seen;
    ops.write = [&](int file, std::span<const std::uint8_t> bytes) {
        seen.push_back(folder_.Names());
        return saving::RealFileSystem().write(file, bytes);
    };
    ops.syncFile = [&](int file) {
        const std::error_code error = saving::RealFileSystem().syncFile(file);
        seen.push_back(folder_.Names());
        return error;
    };
    WriteText(folder_ / "take(Riff2).gp4", "older take");
    EXPECT_FALSE(saving::WriteFileSafely(folder_ / "take(Riff2).gp4", song_, ops));
    EXPECT_EQ(seen, std::vector<std::vector<std::string>>(2, {"take(Riff2).gp4"}));
}
#endif

TEST_F(FileWriter, ABatchFlushesEveryFileBeforeAnyRenameAndEachFolderOnce) {
    fs::create_directory(folder_ / "other");
    RecordingFileSystem fileSystem;
    const std::vector<saving::FileToWrite> files = {
        {folder_ / "take(Riff1).gp4", Bytes("one")},
        {folder_ / "other" / "take(Riff2).gp4", Bytes("two")},
        {folder_ / "take(Riff3).gp4", Bytes("three")},
    };
    const std::vector<std::error_code> errors =
        saving::WriteFilesSafely(files, fileSystem.Ops()).errors;
    EXPECT_EQ(errors, std::vector<std::error_code>(3));
    const std::string folderName = folder_.path().filename().string();
    EXPECT_EQ(fileSystem.steps,
              (std::vector<std::string>{"write", "write", "write", "sync file", "sync file",
                                        "sync file", "rename to take(Riff1).gp4",
                                        "rename to take(Riff2).gp4", "rename to take(Riff3).gp4",
                                        "sync folder " + folderName, "sync folder other"}));
    for (const saving::FileToWrite& file : files) {
        EXPECT_EQ(ReadBytes(file.target), file.bytes);
    }
}

// More files than the writer keeps open at once, flushed from several
// threads: each lands whole, each flushed before any rename.
TEST_F(FileWriter, ALargeBatchLandsWhole) {
    std::vector<saving::FileToWrite> files;
    for (int i = 1; i <= 150; ++i) {
        files.push_back({folder_ / ("take(Riff" + std::to_string(i) + ").gp4"),
                         Bytes(std::string(static_cast<std::size_t>(i) * 7, char('a' + i % 26)))});
    }
    RecordingFileSystem fileSystem;
    EXPECT_EQ(saving::WriteFilesSafely(files, fileSystem.Ops()).errors,
              std::vector<std::error_code>(files.size()));
    for (const saving::FileToWrite& file : files) {
        EXPECT_EQ(ReadBytes(file.target), file.bytes) << file.target;
    }
    EXPECT_EQ(folder_.Names().size(), files.size());
    // Before the k-th rename, at least k files were flushed; the folder is
    // flushed once, last.
    std::size_t flushed = 0;
    std::size_t renamed = 0;
    for (const std::string& step : fileSystem.steps) {
        flushed += step == "sync file" ? 1 : 0;
        if (step.starts_with("rename")) {
            EXPECT_GT(flushed, renamed++);
        }
    }
    EXPECT_EQ(flushed, 150u);
    EXPECT_EQ(renamed, 150u);
    EXPECT_TRUE(fileSystem.steps.back().starts_with("sync folder"));
    EXPECT_EQ(
        std::count_if(fileSystem.steps.begin(), fileSystem.steps.end(),
                      [](const std::string& step) { return step.starts_with("sync folder"); }),
        1);
}

#ifndef _WIN32
// A batch holds one open folder per folder, not one per file: more files
// than a process may have open at once all land.
TEST_F(FileWriter, ABatchLargerThanTheOpenFileLimitLandsWhole) {
    rlimit kept{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &kept), 0);
    rlimit lowered = kept;
    lowered.rlim_cur = std::min<rlim_t>(kept.rlim_cur, 256);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &lowered), 0);
    std::vector<saving::FileToWrite> files;
    for (int i = 1; i <= 600; ++i) {
        files.push_back({folder_ / ("take(Riff" + std::to_string(i) + ").mid"), Bytes("MThd")});
    }
    // The disk's flushes are left out: they are not what is tested.
    saving::FileSystemOps ops = saving::RealFileSystem();
    ops.syncFile = [](int) { return std::error_code(); };
    ops.syncFolder = [](const saving::Folder&) { return std::error_code(); };
    const saving::WriteResults results = saving::WriteFilesSafely(files, ops);
    ::setrlimit(RLIMIT_NOFILE, &kept);
    EXPECT_EQ(results.errors, std::vector<std::error_code>(files.size()));
    EXPECT_EQ(folder_.Names().size(), files.size());
}
#endif

// A failing step before the rename (a full disk while writing, a disk error
// while flushing, a refused rename) leaves the older file whole and no
// temporary file, and fails the file. A failing folder flush comes after the
// file was replaced: the file is saved, and the folder is reported as not
// yet safe from a crash.
TEST_F(FileWriter, AFailingStepIsReportedAndNeverCostsTheOlderFile) {
    struct Case {
        std::string step;
        std::errc failure;
        bool replaced;
    };
    for (const Case& c : {Case{"write", std::errc::no_space_on_device, false},
                          Case{"sync file", std::errc::io_error, false},
                          Case{"rename", std::errc::permission_denied, false},
                          Case{"sync folder", std::errc::io_error, true}}) {
        SCOPED_TRACE(c.step);
        const fs::path target = folder_ / "take(Riff2).gp4";
        WriteText(target, "older take");
        RecordingFileSystem fileSystem;
        fileSystem.failing = c.step;
        fileSystem.failure = std::make_error_code(c.failure);
        const saving::FileToWrite files[] = {{target, song_}};
        const saving::WriteResults results = saving::WriteFilesSafely(files, fileSystem.Ops());
        ASSERT_EQ(results.errors.size(), 1u);
        if (c.replaced) {
            EXPECT_FALSE(results.errors[0]);
            ASSERT_EQ(results.unflushed.size(), 1u);
            EXPECT_EQ(results.unflushed[0].folder, folder_.path());
            EXPECT_EQ(results.unflushed[0].error, c.failure);
        } else {
            EXPECT_EQ(results.errors[0], c.failure);
            EXPECT_TRUE(results.unflushed.empty());
        }
        EXPECT_EQ(ReadBytes(target), c.replaced ? song_ : Bytes("older take"));
        EXPECT_EQ(folder_.Names(), std::vector<std::string>{"take(Riff2).gp4"});
    }
}

// Once the disk is full, the rest of a batch is not tried at all: a full
// disk takes no more files, and trying each would only fail the same way.
TEST_F(FileWriter, AFullDiskEndsTheBatchAtOnce) {
    std::vector<std::error_code> fullDisk = {std::make_error_code(std::errc::no_space_on_device)};
#ifdef EDQUOT
    fullDisk.emplace_back(EDQUOT, std::generic_category());
#endif
    for (const std::error_code& full : fullDisk) {
        SCOPED_TRACE(full.message());
        std::vector<saving::FileToWrite> files;
        for (int i = 1; i <= 150; ++i) {
            files.push_back({folder_ / ("take(Riff" + std::to_string(i) + ").gp4"), Bytes("riff")});
        }
        WriteText(files[2].target, "older take");
        int writes = 0;
        saving::FileSystemOps ops = saving::RealFileSystem();
        ops.write = [&](int file, std::span<const std::uint8_t> bytes) {
            return ++writes >= 3 ? full : saving::RealFileSystem().write(file, bytes);
        };
        const saving::WriteResults results = saving::WriteFilesSafely(files, ops);
        EXPECT_TRUE(saving::IsFullDisk(full));
        EXPECT_TRUE(results.diskFull);
        EXPECT_EQ(writes, 3);
        ASSERT_EQ(results.errors.size(), files.size());
        EXPECT_FALSE(results.errors[0]);
        EXPECT_FALSE(results.errors[1]);
        EXPECT_EQ(results.errors[2], full);
        for (std::size_t i = 3; i < files.size(); ++i) {
            EXPECT_EQ(results.errors[i], saving::WriteError::NotTriedDiskFull) << i;
        }
        EXPECT_EQ(folder_.Names(), (std::vector<std::string>{"take(Riff1).gp4", "take(Riff2).gp4",
                                                             "take(Riff3).gp4"}));
        EXPECT_EQ(ReadBytes(files[2].target), Bytes("older take"));
        for (const std::string& name : folder_.Names()) {
            fs::remove(folder_ / name);
        }
    }
    EXPECT_FALSE(saving::IsFullDisk(std::make_error_code(std::errc::io_error)));
    EXPECT_FALSE(saving::IsFullDisk(saving::WriteError::NotTriedDiskFull));
}

TEST_F(FileWriter, OneFailureInABatchLeavesTheOthersWritten) {
    fs::create_directory(folder_ / "take(Riff2).gp4");
    const std::vector<saving::FileToWrite> files = {
        {folder_ / "take(Riff1).gp4", Bytes("one")},
        {folder_ / "take(Riff2).gp4", Bytes("two")},
        {folder_ / "missing" / "take(Riff3).gp4", Bytes("three")},
        {folder_ / "take(Riff4).gp4", Bytes("four")},
    };
    const std::vector<std::error_code> errors = saving::WriteFilesSafely(files).errors;
    ASSERT_EQ(errors.size(), 4u);
    EXPECT_FALSE(errors[0]);
    EXPECT_EQ(errors[1], std::errc::is_a_directory);
    EXPECT_EQ(errors[2], std::errc::no_such_file_or_directory);
    EXPECT_FALSE(errors[3]);
    EXPECT_EQ(ReadBytes(files[0].target), files[0].bytes);
    EXPECT_EQ(ReadBytes(files[3].target), files[3].bytes);
    EXPECT_EQ(folder_.Names(),
              (std::vector<std::string>{"take(Riff1).gp4", "take(Riff2).gp4", "take(Riff4).gp4"}));
}

// A file whose bytes come in pieces (a long audio take) lands whole, as one
// given at once does; a producer that fails halfway leaves nothing, not even
// its temporary file, and its error is the file's.
TEST_F(FileWriter, AFileWrittenInPiecesLandsWholeOrNotAtAll) {
    const auto inPieces = [](std::error_code failAfterFirst) {
        return [failAfterFirst](const saving::WriteBytes& write) -> std::error_code {
            const std::vector<std::uint8_t> one = Bytes("first piece, ");
            const std::vector<std::uint8_t> two = Bytes("second piece");
            if (const std::error_code error = write(one)) {
                return error;
            }
            if (failAfterFirst) {
                return failAfterFirst;
            }
            return write(two);
        };
    };
    const std::vector<saving::FileToWrite> files = {
        {folder_ / "take(Riff1).wav", {}, inPieces({})},
        {folder_ / "take(Riff2).wav", {}, inPieces(std::make_error_code(std::errc::io_error))},
        {folder_ / "take(Riff3).wav", Bytes("at once")},
    };
    WriteText(files[1].target, "older take");
    const saving::WriteResults results = saving::WriteFilesSafely(files);
    ASSERT_EQ(results.errors.size(), 3u);
    EXPECT_FALSE(results.errors[0]);
    EXPECT_EQ(results.errors[1], std::errc::io_error);
    EXPECT_FALSE(results.errors[2]);
    EXPECT_EQ(ReadBytes(files[0].target), Bytes("first piece, second piece"));
    EXPECT_EQ(ReadBytes(files[1].target), Bytes("older take"));
    EXPECT_EQ(ReadBytes(files[2].target), Bytes("at once"));
    EXPECT_EQ(folder_.Names(),
              (std::vector<std::string>{"take(Riff1).wav", "take(Riff2).wav", "take(Riff3).wav"}));
}

// --- leftovers of killed exports -----------------------------------------

TEST(TemporaryName, OnlyTheWritersOwnPattern) {
    for (const char* name : {".toks-0.tmp", ".toks-12345678.tmp"}) {
        EXPECT_TRUE(saving::IsTemporaryName(name)) << name;
    }
    for (const char* name : {".toks-.tmp", ".toks-123456789.tmp", ".toks-12a.tmp", "toks-1.tmp",
                             ".toks-1.tmp~", ".toks-1.gp4", "take(Riff1).gp4", ".tmp"}) {
        EXPECT_FALSE(saving::IsTemporaryName(name)) << name;
    }
}

#ifdef _WIN32
// Windows marks a file read-only by an attribute: such a file is refused and
// left as it was, attribute and all; a file without it is replaced.
TEST_F(FileWriter, AReadOnlyFileIsRefusedAndKeepsItsAttribute) {
    const fs::path target = folder_ / L"дубль(Riff1).gp4";
    WriteText(target, "older take");
    ASSERT_TRUE(SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(saving::WriteFileSafely(target, song_), saving::WriteError::ReadOnlyTarget);
    EXPECT_EQ(ReadBytes(target), Bytes("older take"));
    EXPECT_NE(GetFileAttributesW(target.c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
    EXPECT_EQ(folder_.Names().size(), 1u);  // no temporary file left

    ASSERT_TRUE(SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_NORMAL));
    EXPECT_FALSE(saving::WriteFileSafely(target, song_));
    EXPECT_EQ(ReadBytes(target), song_);
}
#endif

// The C runtime of Windows sets no time on a folder (it opens files only),
// so the test sets it the way the system allows.
void SetFolderTime(const fs::path& folder, fs::file_time_type time) {
#ifdef _WIN32
    const HANDLE handle = CreateFileW(folder.c_str(), FILE_WRITE_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    ASSERT_NE(handle, INVALID_HANDLE_VALUE);
    // Windows counts 100-nanosecond steps from 1601; the system clock from 1970.
    const auto since1970 =
        std::chrono::duration_cast<std::chrono::duration<long long, std::ratio<1, 10'000'000>>>(
            fs::file_time_type::clock::to_sys(time).time_since_epoch());
    const unsigned long long steps =
        static_cast<unsigned long long>(since1970.count()) + 116'444'736'000'000'000ULL;
    FILETIME stamp{static_cast<DWORD>(steps), static_cast<DWORD>(steps >> 32)};
    EXPECT_TRUE(SetFileTime(handle, nullptr, nullptr, &stamp));
    CloseHandle(handle);
#else
    fs::last_write_time(folder, time);
#endif
}

TEST_F(FileWriter, RemovesOnlyItsOwnStaleTemporaryFiles) {
    // Long before any test run, so certainly older than the limit, whatever
    // the clock reads.
    const fs::file_time_type longAgo = fs::file_time_type::clock::from_sys(
        std::chrono::sys_seconds(std::chrono::sys_days(std::chrono::year{2001} / 1 / 1)));
    const auto leave = [&](const std::string& name, bool old) {
        WriteText(folder_ / name, "leftover");
        if (old) {
            fs::last_write_time(folder_ / name, longAgo);
        }
    };
    leave(".toks-12345678.tmp", true);  // left by a killed export: removed
    leave(".toks-42.tmp", false);       // may be another export's, still writing
    leave(".toks-abc.tmp", true);       // not this program's pattern
    leave("notes.tmp", true);
    leave("take(Riff9).gp4", true);
    fs::create_directory(folder_ / ".toks-7.tmp");
    SetFolderTime(folder_ / ".toks-7.tmp", longAgo);

    EXPECT_FALSE(saving::WriteFileSafely(folder_ / "take(Riff1).gp4", song_));
    EXPECT_EQ(folder_.Names(),
              (std::vector<std::string>{".toks-42.tmp", ".toks-7.tmp", ".toks-abc.tmp", "notes.tmp",
                                        "take(Riff1).gp4", "take(Riff9).gp4"}));
}

// An export written in batches looks for stale temporaries in a folder once,
// with its first batch there: a leftover that turns up later waits for the
// next export, and a folder first met in a later batch is still cleared.
TEST_F(FileWriter, AnExportClearsEachFolderOfStaleTemporariesOnce) {
    const fs::file_time_type longAgo = fs::file_time_type::clock::from_sys(
        std::chrono::sys_seconds(std::chrono::sys_days(std::chrono::year{2001} / 1 / 1)));
    const auto leaveStale = [&](const fs::path& path) {
        WriteText(path, "leftover");
        fs::last_write_time(path, longAgo);
    };
    const auto batch = [&](const fs::path& folder, const std::string& riff) {
        return std::vector<saving::FileToWrite>{{folder / ("take(" + riff + ").gp4"), song_}};
    };
    const fs::path other = folder_ / "other";
    fs::create_directory(other);

    saving::ExportWriter exportWriter;
    leaveStale(folder_ / ".toks-1.tmp");
    EXPECT_FALSE(exportWriter.Write(batch(folder_.path(), "Riff1")).errors.front());
    EXPECT_FALSE(fs::exists(folder_ / ".toks-1.tmp"));

    leaveStale(folder_ / ".toks-2.tmp");
    leaveStale(other / ".toks-3.tmp");
    EXPECT_FALSE(exportWriter.Write(batch(folder_.path(), "Riff2")).errors.front());
    EXPECT_FALSE(exportWriter.Write(batch(other, "Riff3")).errors.front());
    EXPECT_TRUE(fs::exists(folder_ / ".toks-2.tmp"));
    EXPECT_FALSE(fs::exists(other / ".toks-3.tmp"));

    saving::ExportWriter nextExport;
    EXPECT_FALSE(nextExport.Write(batch(folder_.path(), "Riff4")).errors.front());
    EXPECT_FALSE(fs::exists(folder_ / ".toks-2.tmp"));
}

// A batch may be written while the next is made: Begin returns at once,
// Finish gives the batch back with what became of each file, in order. One
// batch at a time; one begun and never finished is still written whole.
TEST_F(FileWriter, AnExportWritesABatchWhileTheNextIsMade) {
    const fs::path other = folder_ / "other";
    fs::create_directory(other);
    const std::vector<saving::FileToWrite> batch = {
        {folder_ / "take(Riff1).gp4", Bytes("one")},
        {other / "take(Riff2).gp4", Bytes("two")},
        {folder_ / "missing" / "take(Riff3).gp4", Bytes("three")},
    };
    saving::ExportWriter exportWriter;
    EXPECT_FALSE(exportWriter.Writing());
    EXPECT_THROW(exportWriter.Finish(), std::logic_error);
    exportWriter.Begin(batch);
    EXPECT_TRUE(exportWriter.Writing());
    EXPECT_THROW(exportWriter.Begin(batch), std::logic_error);
    EXPECT_THROW(exportWriter.Write(batch), std::logic_error);
    const saving::WrittenBatch written = exportWriter.Finish();
    EXPECT_FALSE(exportWriter.Writing());
    ASSERT_EQ(written.files.size(), batch.size());
    ASSERT_EQ(written.results.errors.size(), batch.size());
    for (std::size_t i = 0; i < batch.size(); ++i) {
        EXPECT_EQ(written.files[i].target, batch[i].target);
        EXPECT_EQ(written.files[i].bytes, batch[i].bytes);
    }
    EXPECT_FALSE(written.results.errors[0]);
    EXPECT_FALSE(written.results.errors[1]);
    EXPECT_EQ(written.results.errors[2], std::errc::no_such_file_or_directory);
    EXPECT_EQ(ReadBytes(batch[0].target), Bytes("one"));
    EXPECT_EQ(ReadBytes(batch[1].target), Bytes("two"));
    // The writer goes on with the next batch as Write would.
    const std::vector<saving::FileToWrite> next = {{folder_ / "take(Riff4).gp4", song_}};
    EXPECT_EQ(exportWriter.Write(next).errors, std::vector<std::error_code>(1));

    const std::vector<saving::FileToWrite> abandoned = {{other / "take(Riff5).gp4", song_},
                                                        {folder_ / "take(Riff6).gp4", song_}};
    {
        saving::ExportWriter goneEarly;
        goneEarly.Begin(abandoned);
    }
    for (const saving::FileToWrite& file : abandoned) {
        EXPECT_EQ(ReadBytes(file.target), song_) << file.target;
    }
    EXPECT_EQ(folder_.Names(), (std::vector<std::string>{"other", "take(Riff1).gp4",
                                                         "take(Riff4).gp4", "take(Riff6).gp4"}));
}

#ifndef _WIN32
// The files of a batch bound for one folder walk its path once; the links
// on that way still count for each file, as they do when it is written
// alone: a folder reached through 40 links takes files, but not through
// one link more at the file itself.
TEST_F(FileWriter, TheLinksToAFolderCountForEachFileOfABatch) {
    const fs::path real = folder_ / "real";
    fs::create_directory(real);
    fs::create_directory_symlink(real, folder_ / "l1");
    for (int i = 2; i <= 40; ++i) {
        fs::create_directory_symlink(folder_ / ("l" + std::to_string(i - 1)),
                                     folder_ / ("l" + std::to_string(i)));
    }
    for (const char* riff : {"Riff2", "Riff4", "Riff5"}) {
        fs::create_symlink(real / (std::string(riff) + ".real"),
                           real / ("take(" + std::string(riff) + ").gp4"));
    }
    struct Case {
        const char* through;
        const char* riff;
        bool lands;
    };
    const std::vector<Case> cases = {
        {"l40", "Riff1", true},  {"l40", "Riff2", false}, {"l40", "Riff3", true},
        {"l40", "Riff4", false}, {"l39", "Riff5", true},  {"l39", "Riff6", true},
    };
    std::vector<saving::FileToWrite> batch;
    for (const Case& c : cases) {
        batch.push_back({folder_ / c.through / ("take(" + std::string(c.riff) + ").gp4"), song_});
    }
    const saving::WriteResults results = saving::WriteFilesSafely(batch);
    ASSERT_EQ(results.errors.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(batch[i].target);
        if (cases[i].lands) {
            EXPECT_FALSE(results.errors[i]) << results.errors[i].message();
        } else {
            EXPECT_EQ(results.errors[i], std::errc::too_many_symbolic_link_levels);
        }
        // Alone, each file meets what it met in the batch.
        EXPECT_EQ(saving::WriteFileSafely(batch[i].target, song_), results.errors[i]);
    }
    EXPECT_EQ(ReadBytes(real / "take(Riff1).gp4"), song_);
    EXPECT_EQ(ReadBytes(real / "Riff5.real"), song_);
    EXPECT_FALSE(fs::exists(real / "Riff2.real"));
}
#endif

}  // namespace
