// Programs writing the library at once, and a program killed while it
// writes: nothing kept is lost, the file always opens.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>

#include "LibraryFixture.h"
#include "child_process.h"

namespace fs = std::filesystem;
using library::Problem;
using toks_test::ChildProcess;
using toks_test::OpenOrFail;
using toks_test::QueryText;
using toks_test::SomeRiff;
using toks_test::TempFolder;

namespace {

// The numbers of the riffs in the library (the writer's notes).
std::set<long> NumbersIn(library::Library& library) {
    std::set<long> numbers;
    const auto all = library.ReadAll();
    EXPECT_TRUE(all.ok()) << all.detail;
    for (const auto& row : all.value) {
        numbers.insert(std::stol(row.riff.note));
    }
    return numbers;
}

ChildProcess StartWriter(const fs::path& file, long first, long count, int busyTimeoutMs) {
    return ChildProcess(toks_test::ProgramBeside("library_writer"),
                        {file.string(), std::to_string(first), std::to_string(count),
                         std::to_string(busyTimeoutMs)});
}

TEST(Durability, AProgramKilledWhileItWritesLosesAtMostThatWrite) {
    TempFolder folder("toks-durability");
    const fs::path file = folder / "library.sqlite3";
    std::set<long> reported;
    std::set<long> cutShort;  // the writes in flight at the kills
    // Killed three times, at different points of its run; each time a new
    // writer goes on from where the last one was heard.
    long next = 1;
    for (const long heard : {1L, 40L, 150L}) {
        ChildProcess writer = StartWriter(file, next, 0, 10'000);
        ASSERT_TRUE(writer.Started());
        std::string line;
        for (long i = 0; i < heard; ++i) {
            ASSERT_TRUE(writer.ReadLine(line)) << "the writer stopped";
            ASSERT_EQ(line, std::to_string(next + i));
            reported.insert(next + i);
        }
        writer.Kill();
        // It may have gone on while the test read: what it said it kept
        // before the kill is kept too.
        long last = next + heard - 1;
        while (writer.ReadLine(line)) {
            ASSERT_EQ(line, std::to_string(last + 1));
            reported.insert(++last);
        }
        cutShort.insert(last + 1);  // it may or may not have been kept
        next = last + 2;

        EXPECT_EQ(QueryText(file, "PRAGMA integrity_check"), "ok");
        auto library = OpenOrFail(file);
        ASSERT_TRUE(library);
        const std::set<long> kept = NumbersIn(*library);
        for (long number : reported) {
            EXPECT_TRUE(kept.count(number)) << number << " was kept, then lost";
        }
        for (long number : kept) {
            // Only what was reported, or the one write the kill cut short.
            EXPECT_TRUE(reported.count(number) || cutShort.count(number)) << number;
        }
    }
}

TEST(Durability, TwoProgramsWritingAtOnceKeepEverything) {
    TempFolder folder("toks-durability");
    const fs::path file = folder / "library.sqlite3";
    auto library = OpenOrFail(file);
    ASSERT_TRUE(library);
    ChildProcess writer = StartWriter(file, 1000, 100, 10'000);
    ASSERT_TRUE(writer.Started());
    for (long number = 1; number <= 100; ++number) {
        library::KeptRiff riff = SomeRiff();
        riff.note = std::to_string(number);
        const auto kept = library->Keep(riff);
        ASSERT_TRUE(kept.ok()) << kept.error.message() << " " << kept.detail;
    }
    EXPECT_EQ(writer.Wait(), 0);
    const std::set<long> kept = NumbersIn(*library);
    EXPECT_EQ(kept.size(), 200u);
    EXPECT_TRUE(kept.count(1) && kept.count(100) && kept.count(1000) && kept.count(1099));
    EXPECT_EQ(QueryText(file, "PRAGMA integrity_check"), "ok");
}

TEST(Durability, ASecondWriterWaitsForTheFirstThenReports) {
    TempFolder folder("toks-durability");
    const fs::path file = folder / "library.sqlite3";
    library::OpenOptions quick;
    quick.busyTimeout = std::chrono::milliseconds(100);
    auto library = OpenOrFail(file, quick);
    ASSERT_TRUE(library);
    ASSERT_TRUE(library->Keep(SomeRiff("Riff1")).ok());

    // Another program in the middle of a long write.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file.string().c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    const auto refused = library->Keep(SomeRiff("Riff2"));
    EXPECT_EQ(refused.error, Problem::Busy) << refused.detail;
    // Reading goes on meanwhile.
    EXPECT_EQ(library->ReadAll().value.size(), 1u);

    // A writer that waits long enough gets its turn once the other is done.
    library::OpenOptions patient;
    patient.busyTimeout = std::chrono::milliseconds(20'000);
    auto waiting = OpenOrFail(file, patient);
    ASSERT_TRUE(waiting);
    std::thread finish([other] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    });
    const auto kept = waiting->Keep(SomeRiff("Riff3"));
    finish.join();
    sqlite3_close(other);
    EXPECT_TRUE(kept.ok()) << kept.detail;
    EXPECT_EQ(library->ReadAll().value.size(), 2u);
}

}  // namespace
