// The file's own marks, and a library of the first version brought up to
// date.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "LibraryFixture.h"

namespace fs = std::filesystem;
using library::KeptRiff;
using toks_test::OpenOrFail;
using toks_test::QueryText;
using toks_test::RunSql;
using toks_test::TempFolder;

namespace {

std::string FixtureText(const std::string& name) {
    std::ifstream in(fs::path(TOKS_FIXTURES) / name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(Schema, ANewLibraryIsMarkedAsTOKSsAndKeepsAWriteAheadLog) {
    TempFolder folder("toks-schema");
    const fs::path file = folder / "library.sqlite3";
    ASSERT_TRUE(OpenOrFail(file));
    EXPECT_EQ(QueryText(file, "PRAGMA application_id"), "1414482771");  // "TOKS"
    EXPECT_EQ(QueryText(file, "PRAGMA user_version"),
              std::to_string(library::Library::SchemaVersion()));
    EXPECT_EQ(QueryText(file, "PRAGMA journal_mode"), "wal");
}

TEST(Schema, ALibraryOfTheFirstVersionOpensWithEverythingInIt) {
    TempFolder folder("toks-schema");
    const fs::path file = folder / "library.sqlite3";
    // The pinned file: what the first version wrote, as SQL.
    ASSERT_TRUE(RunSql(file, FixtureText("library-v1.sql")));
    ASSERT_EQ(QueryText(file, "PRAGMA user_version"), "1");

    for (unsigned run = 0; run < 2; ++run) {  // brought up to date once, then as it is
        auto library = OpenOrFail(file);
        ASSERT_TRUE(library);
        EXPECT_EQ(QueryText(file, "PRAGMA user_version"),
                  std::to_string(library::Library::SchemaVersion()));
        const auto all = library->ReadAll();
        ASSERT_TRUE(all.ok()) << all.detail;
        ASSERT_EQ(all.value.size(), 3u + run);

        KeptRiff first;
        first.id = 1;
        first.name = "Riff3";
        first.notes = "E(1/4) G#(1/8) A(1) D#(1/2) ";
        first.tuning = "drop-d";
        first.scale = "minor-pentatonic";
        first.key = "E";
        first.style = "classic";
        first.keptAt = 1710448200;
        first.origin.runSecond = 1710448100u;
        first.origin.runIndex = 3;
        first.origin.noteCount = 4;
        first.note = "куплет";
        first.tags = {"doom", "медленно"};
        EXPECT_EQ(all.value[0].riff, first);
        // Its practice added up from the takes when the file was brought
        // up to date, and with a take of the first run since.
        EXPECT_EQ(all.value[0].practice,
                  run == 0 ? (library::PracticeSummary{3, 130, 250.0, 1710534600})
                           : (library::PracticeSummary{4, 140, 260.0, 1710600000}));

        const KeptRiff& variation = all.value[2].riff;
        EXPECT_EQ(variation.origin.parentId, 1);
        EXPECT_EQ(variation.origin.parentNotes, first.notes);
        EXPECT_EQ(variation.origin.variationSeed, 77u);
        EXPECT_EQ(variation.origin.variationStep, 2);
        EXPECT_EQ(variation.style, "gallop");
        EXPECT_EQ(variation.bars, 2);
        EXPECT_EQ(library->FamilyOf(3).value.size(), 2u);

        const auto history = library->HistoryOf(first.notes);
        ASSERT_GE(history.value.days.size(), 2u);
        EXPECT_EQ(history.value.days[1], (library::PracticeDay{19797, 130, 100.0, 1}));
        EXPECT_EQ(library->SettingsOf(first.notes).value.at("tempo"), "125");
        // And it is written as any library, the removed riff's id not
        // given again.
        EXPECT_EQ(library->Keep(first).value, 5 + run);
        if (run == 0) {
            const library::Take take{first.notes, 1710600000, 0, 140, 140, 140, false, 2, 10};
            ASSERT_TRUE(library->LogTake(take).ok());
        }
        library.reset();
        EXPECT_EQ(QueryText(file, "PRAGMA integrity_check"), "ok");
        // The riff kept in the first run is the fourth.
        EXPECT_EQ(QueryText(file, "SELECT count(*) FROM riff"), std::to_string(4 + run));
    }
}

}  // namespace
