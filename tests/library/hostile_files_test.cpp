// What is at the library's path when it is not a library this program may
// use: each is told by its own problem, promptly, and left as it was.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "LibraryFixture.h"

namespace fs = std::filesystem;
using library::Problem;
using toks_test::OpenOrFail;
using toks_test::ReadBytes;
using toks_test::RunSql;
using toks_test::SomeRiff;
using toks_test::TempFolder;
using toks_test::WriteText;

namespace {

// A library of two riffs, closed.
void MakeLibrary(const fs::path& file) {
    // The handle goes out of scope at the end of this function, so the database is closed before a
    // caller cuts, overwrites or reads the file. A failed ASSERT returns from this helper only:
    // the failure is recorded, but the calling case goes on.
    auto library = OpenOrFail(file);
    ASSERT_TRUE(library);
    ASSERT_TRUE(library->Keep(SomeRiff("Riff1")).ok());
    ASSERT_TRUE(library->Keep(SomeRiff("Riff2")).ok());
}

// One row of the table. `make` is a function and not a ready path because each case gets its own
// fresh folder, which exists only while that case runs.
struct Hostile {
    const char* what;
    // Makes what is at the path; returns the path to open.
    std::function<fs::path(const TempFolder& folder)> make;
    Problem problem;
};

// Each case builds its obstacle, remembers its bytes where that is possible, opens it once and
// then checks three things: the exact problem, no library handed out, and the same bytes as
// before.
TEST(HostileFiles, AreToldAndLeftAsTheyWere) {
    std::vector<Hostile> cases = {
        {"a folder",
         [](const TempFolder& folder) {
             fs::create_directory(folder / "library.sqlite3");
             return folder / "library.sqlite3";
         },
         Problem::Folder},
        {"a text",
         [](const TempFolder& folder) {
             WriteText(folder / "library.sqlite3", "Riff1: E(1/4) G#(1/8) \n");
             return folder / "library.sqlite3";
         },
         Problem::NotADatabase},
        {"a song of bytes",
         [](const TempFolder& folder) {
             std::string bytes(4096, '\0');
             // The values wrap at 256: 7, 38, 69 and so on up to 255 at i = 8, then 30 at i = 9.
             // The content is the same on each run and does not start with the text "SQLite format
             // 3" that a database file begins with.
             for (std::size_t i = 0; i < bytes.size(); ++i) {
                 bytes[i] = static_cast<char>(i * 31 + 7);
             }
             WriteText(folder / "take(Riff1).gp4", bytes);
             return folder / "take(Riff1).gp4";
         },
         Problem::NotADatabase},
        {"another program's database",
         [](const TempFolder& folder) {
             // This one is a sound SQLite file, so it opens as a database; only what it holds can
             // show that it belongs to something else.
             RunSql(folder / "other.db",
                    "CREATE TABLE contacts (name TEXT); "
                    "INSERT INTO contacts VALUES ('Ann')");
             return folder / "other.db";
         },
         Problem::ForeignDatabase},
        {"a library of a newer TOKS",
         [](const TempFolder& folder) {
             MakeLibrary(folder / "library.sqlite3");
             // user_version is a number SQLite keeps in the file header for the application's use.
             // The tables stay whole, so the number alone must cause the refusal.
             RunSql(folder / "library.sqlite3", "PRAGMA user_version = 99");
             return folder / "library.sqlite3";
         },
         Problem::NewerVersion},
        {"a damaged library",
         [](const TempFolder& folder) {
             MakeLibrary(folder / "library.sqlite3");
             // Every page after the first overwritten: the header still
             // says TOKS, the tables are garbage.
             std::vector<std::uint8_t> bytes = ReadBytes(folder / "library.sqlite3");
             // Offsets that are multiples of 4096 give a byte of 0 here (4096 * 13 = 53248 = 208 *
             // 256), so each overwritten page starts with 0, which is not one of SQLite's b-tree
             // page types (2, 5, 10, 13).
             for (std::size_t i = 4096; i < bytes.size(); ++i) {
                 bytes[i] = static_cast<std::uint8_t>(i * 13);
             }
             WriteText(folder / "library.sqlite3", std::string(bytes.begin(), bytes.end()));
             return folder / "library.sqlite3";
         },
         Problem::Corrupt},
        {"a cut library",
         [](const TempFolder& folder) {
             MakeLibrary(folder / "library.sqlite3");
             // Leaves the first 4096 bytes whole and 100 bytes after them, so the header reads
             // well but speaks of pages that are gone.
             fs::resize_file(folder / "library.sqlite3", 4096 + 100);
             return folder / "library.sqlite3";
         },
         Problem::Corrupt},
#ifdef _WIN32
        {"a device", [](const TempFolder&) { return fs::path("NUL"); }, Problem::NotAFile},
#else
        {"a device", [](const TempFolder&) { return fs::path("/dev/null"); }, Problem::NotAFile},
        {"a pipe",
         [](const TempFolder& folder) {
             ::mkfifo((folder / "library.sqlite3").c_str(), 0600);
             // A plain blocking open of a pipe for reading waits until someone opens it for
             // writing, and nobody does here. Opened that way, this case would hang instead of
             // failing.
             return folder / "library.sqlite3";
         },
         Problem::NotAFile},
        {"a pipe as its log",
         [](const TempFolder& folder) {
             MakeLibrary(folder / "library.sqlite3");
             ::mkfifo((folder / "library.sqlite3-wal").c_str(), 0600);
             // The library itself is whole here; the pipe sits under the name SQLite uses for a
             // write-ahead log beside it. The path is a regular file, so its bytes are compared
             // too.
             return folder / "library.sqlite3";
         },
         Problem::NotAFile},
        {"a link to a pipe",
         [](const TempFolder& folder) {
             ::mkfifo((folder / "pipe").c_str(), 0600);
             // The link itself is harmless to open, so the answer must come from what it points
             // to.
             fs::create_symlink(folder / "pipe", folder / "library.sqlite3");
             return folder / "library.sqlite3";
         },
         Problem::NotAFile},
#endif
    };
#ifndef _WIN32
    // Another user's file, through a link: as root a file given to nobody,
    // else a file of root's.
    cases.push_back({"a link to another user's file",
                     [](const TempFolder& folder) {
                         // Root owns this file and others may read it, so its bytes can be
                         // compared afterwards. It is not a database either, yet the expected
                         // problem is its owner, not its content.
                         fs::path victim = "/etc/passwd";
                         if (::geteuid() == 0) {
                             victim = folder / "theirs.sqlite3";
                             MakeLibrary(victim);
                             // EXPECT and not ASSERT: the lambda returns a path, and a failed
                             // ASSERT does a bare return, which compiles only in a void function.
                             // Giving a file away needs root's rights, hence the branch.
                             EXPECT_EQ(::chown(victim.c_str(), 65534, 65534), 0);
                         }
                         fs::create_symlink(victim, folder / "library.sqlite3");
                         return folder / "library.sqlite3";
                     },
                     Problem::ForeignFile});
#endif
    for (const Hostile& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder("toks-hostile");
        const fs::path path = c.make(folder);
        // is_regular_file follows links, so the link to another user's file counts as regular and
        // is compared. Folders, devices and pipes are left out: reading a pipe here would block.
        const bool regular = fs::is_regular_file(path);
        const std::vector<std::uint8_t> before =
            regular ? ReadBytes(path) : std::vector<std::uint8_t>{};
        const auto opened = library::Library::Open(path);
        EXPECT_EQ(opened.error, c.problem) << opened.error.message() << ": " << opened.detail;
        EXPECT_FALSE(opened.value);
        EXPECT_FALSE(opened.detail.empty());
        if (regular) {
            EXPECT_EQ(ReadBytes(path), before);
        }
    }
}

TEST(HostileFiles, AReadOnlyLibraryIsReadButNotWritten) {
    TempFolder folder("toks-hostile");
    const fs::path file = folder / "library.sqlite3";
    MakeLibrary(file);
    // Removed only after MakeLibrary has closed the file, since filling it needs the write
    // permission.
    fs::permissions(file, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    const std::vector<std::uint8_t> before = ReadBytes(file);
    auto library = OpenOrFail(file);
    ASSERT_TRUE(library);
    EXPECT_TRUE(library->IsReadOnly());
    EXPECT_EQ(library->ReadAll().value.size(), 2u);
    EXPECT_EQ(library->Keep(SomeRiff()).error, Problem::ReadOnly);
    EXPECT_EQ(library->Remove(1).error, Problem::ReadOnly);
    // A complete take with notes, one pass and two seconds, so the refusal can only come from the
    // library being read-only and not from bad input.
    EXPECT_EQ(library->LogTake({"E(1) ", 0, 0, 100, 100, 100, false, 1, 2}).error,
              Problem::ReadOnly);
    // Closed before the comparison, so that anything written on closing would show up as well.
    library.reset();
    EXPECT_EQ(ReadBytes(file), before);
}

TEST(HostileFiles, ALockedLibraryIsToldAfterTheWait) {
    TempFolder folder("toks-hostile");
    const fs::path file = folder / "library.sqlite3";
    MakeLibrary(file);
    // Another program holds the file for itself alone.
    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open(file.string().c_str(), &holder), SQLITE_OK);
    // In WAL mode BEGIN EXCLUSIVE alone still lets others read; the exclusive locking mode is what
    // shuts readers out too.
    ASSERT_EQ(sqlite3_exec(holder, "PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    library::OpenOptions quick;
    quick.busyTimeout = std::chrono::milliseconds(50);
    const auto opened = library::Library::Open(file, quick);
    EXPECT_EQ(opened.error, Problem::Busy) << opened.detail;
    sqlite3_exec(holder, "COMMIT", nullptr, nullptr, nullptr);
    // Under the exclusive locking mode a COMMIT does not release the file lock, so the connection
    // has to be closed before the library can be opened again.
    sqlite3_close(holder);
    // The same file opens now, so the lock was all that stood in the way and the refused attempt
    // did no harm.
    EXPECT_TRUE(OpenOrFail(file));
}

#ifndef _WIN32
TEST(HostileFiles, NoLibraryIsMadeInAFolderThatMayNotBeWritten) {
    TempFolder folder("toks-hostile");
    const fs::path file = folder / "library.sqlite3";
    // Held in a named variable to the end of the test, so it is still in place when Open runs.
    // Where it is not active, Open could simply create the file, so the test is skipped.
    const toks_test::UnwritableFolder unwritable(folder.path());
    if (!unwritable.active()) {
        GTEST_SKIP() << toks_test::UnwritableFolder::kSkipReason;
    }
    const auto opened = library::Library::Open(file);
    EXPECT_EQ(opened.error, Problem::CannotCreate) << opened.detail;
    EXPECT_FALSE(fs::exists(file));
}
#endif

// An empty path is what DefaultLibraryPath returns when no variable tells where the user's data
// is, so this is the error a program gets when it passes that result straight on.
TEST(HostileFiles, NoDataFolderIsToldToo) {
    const auto opened = library::Library::Open(fs::path());
    EXPECT_EQ(opened.error, Problem::CannotCreate);
}

}  // namespace
