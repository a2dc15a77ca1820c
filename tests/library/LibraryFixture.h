// What the library's tests share: a fresh folder, a library in it, riffs
// to keep, and a look at the file without the library's code.
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <memory>
#include <string>

#include "library/library.h"
#include "support/TempFolder.h"

namespace toks_test {

inline library::KeptRiff SomeRiff(const std::string& name = "Riff3",
                                  const std::string& notes = "E(1/4) G#(1/8) A(1) ") {
    library::KeptRiff riff;
    riff.name = name;
    riff.notes = notes;
    riff.tuning = "drop-d";
    riff.scale = "minor-pentatonic";
    riff.key = "D";
    riff.style = "classic";
    riff.keptAt = 1'700'000'000;
    riff.origin.runSecond = 1'699'999'990u;
    riff.origin.runIndex = 3;
    riff.origin.noteCount = 4;
    riff.note = "verse";
    riff.tags = {"doom", "slow"};
    return riff;
}

inline std::unique_ptr<library::Library> OpenOrFail(const std::filesystem::path& file,
                                                    library::OpenOptions options = {}) {
    auto opened = library::Library::Open(file, options);
    EXPECT_TRUE(opened.ok()) << opened.error.message() << ": " << opened.detail;
    return std::move(opened.value);
}

// A query's single value through SQLite itself, as another program sees
// the file ("" when it fails).
inline std::string QueryText(const std::filesystem::path& file, const std::string& sql) {
    sqlite3* database = nullptr;
    std::string value;
    const std::u8string name = file.u8string();
    if (sqlite3_open_v2(reinterpret_cast<const char*>(name.c_str()), &database,
                        SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(database, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW) {
            const auto* text = sqlite3_column_text(statement, 0);
            value = text ? reinterpret_cast<const char*>(text) : "";
        }
        sqlite3_finalize(statement);
    }
    sqlite3_close(database);
    return value;
}

// Runs SQL on a file through SQLite itself; false when it fails.
inline bool RunSql(const std::filesystem::path& file, const std::string& sql) {
    sqlite3* database = nullptr;
    const std::u8string name = file.u8string();
    bool ok = sqlite3_open(reinterpret_cast<const char*>(name.c_str()), &database) == SQLITE_OK &&
              sqlite3_exec(database, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(database);
    return ok;
}

class LibraryTest : public testing::Test {
protected:
    void SetUp() override {
        library_ = OpenOrFail(file_);
        ASSERT_TRUE(library_);
    }

    library::Library& store() { return *library_; }

    TempFolder folder_{"toks-library"};
    const std::filesystem::path file_ = folder_ / "library.sqlite3";
    std::unique_ptr<library::Library> library_;
};

}  // namespace toks_test
