// A library of ten thousand kept riffs, each with two tags and ten takes
// (100,000 takes), made once per run of a benchmark program in a fresh
// temporary folder: what the Library window's benchmarks read.
#pragma once

#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "library/library.h"

namespace toks_bench {

namespace fs = std::filesystem;

// Fills a database with made-up riffs through the raw SQLite interface and hands out its path. The
// library first creates the tables, then prepared statements add each riff with its tags and takes
// inside a single transaction. The first call to LibraryFile does this work and later calls return
// the same path. Deleting the folder is left to the caller, as nothing here removes it.
inline constexpr int kRiffs = 10'000;
inline constexpr int kTakesPerRiff = 10;

// The loops pick from these arrays with literal moduli (12, 6, 6, 4 and 4), so a change of an
// array's length needs the same change there.
inline const char* const kNotes[] = {"E",  "F", "F#", "G",  "G#", "A",
                                     "A#", "B", "C",  "C#", "D",  "D#"};
inline const char* const kLengths[] = {"(1)", "(1/2)", "(1/4)", "(1/8)", "(1/16)PMx4", "(1/8.)"};
inline const char* const kTags[] = {"doom", "gallop", "verse", "chorus", "fast", "медленно"};
inline const char* const kTunings[] = {"e-standard", "drop-d", "drop-c", "d-standard"};
inline const char* const kStyles[] = {"classic", "gallop", "punk", "doom"};

// Made once per run of the program: the file in a fresh temporary folder,
// filled in one transaction (the library's own writes each wait for the
// disk, which is right for a guitarist and slow for 110,000 rows).
inline const fs::path& LibraryFile() {
    // The initializer of a function-local static runs once, even if several threads arrive
    // together.
    static const fs::path file = [] {
        const fs::path folder = fs::temp_directory_path() /
                                ("toks-library-bench-" + std::to_string(std::random_device()()));
        fs::create_directories(folder);
        const fs::path path = folder / "library.sqlite3";
        { library::Library::Open(path); }  // the tables
        sqlite3* database = nullptr;
        sqlite3_open(path.string().c_str(), &database);
        sqlite3_exec(database, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt* riff = nullptr;
        sqlite3_prepare_v2(database,
                           "INSERT INTO riff (name, notes, notes_key, tuning, scale, key, style, "
                           "kept_at, run_second, run_index, note_count, note) "
                           "VALUES (?, ?, ?, ?, 'all', 'E', ?, ?, ?, ?, 8, ?)",
                           -1, &riff, nullptr);
        sqlite3_stmt* tag = nullptr;
        sqlite3_prepare_v2(database, "INSERT INTO riff_tag VALUES (?, ?, ?)", -1, &tag, nullptr);
        sqlite3_stmt* take = nullptr;
        sqlite3_prepare_v2(database,
                           "INSERT INTO take (notes_key, started_at, utc_offset, first_tempo, "
                           "best_tempo, last_tempo, trainer, passes, seconds) "
                           "VALUES (?, ?, 3600, ?, ?, ?, 1, 8, 95.5)",
                           -1, &take, nullptr);
        // The fixed seed repeats the same sequence of draws in every run; only the folder's name
        // varies.
        std::mt19937 random(7);
        for (int i = 1; i <= kRiffs; ++i) {
            std::string notes;
            // Eight notes, matching the literal 8 stored as note_count by the insert.
            for (int n = 0; n < 8; ++n) {
                notes += std::string(kNotes[random() % 12]) + kLengths[random() % 6] + " ";
            }
            // Takes carry this key and not a riff number, so riffs with equal keys would share
            // their takes.
            const std::string key = library::NotesKey(notes);
            // Names repeat: 10,000 riffs share Riff1 to Riff40, 250 each. Riff 1 is named Riff2
            // and riff 40 is named Riff1.
            const std::string name = "Riff" + std::to_string(i % 40 + 1);
            const std::string note = "idea " + std::to_string(i) + ", куплет и припев";
            // SQLITE_TRANSIENT makes SQLite copy the text, since bindings outlive the reset while
            // these strings die with the iteration.
            sqlite3_bind_text(riff, 1, name.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(riff, 2, notes.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(riff, 3, key.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(riff, 4, kTunings[i % 4], -1, SQLITE_STATIC);
            sqlite3_bind_text(riff, 5, kStyles[i % 4], -1, SQLITE_STATIC);
            sqlite3_bind_int64(riff, 6, 1'700'000'000 + i * 60);
            sqlite3_bind_int64(riff, 7, 1'700'000'000 + i);
            sqlite3_bind_int(riff, 8, i % 40 + 1);
            sqlite3_bind_text(riff, 9, note.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_step(riff);
            // A stepped statement must be reset before it can be bound again.
            sqlite3_reset(riff);
            for (int t = 0; t < 2; ++t) {
                // Uses the loop counter as the riff's number, which relies on the rows being
                // numbered from 1 in insertion order.
                sqlite3_bind_int(tag, 1, i);
                sqlite3_bind_int(tag, 2, t);
                // Neighbouring entries, so a riff's two tags always differ: riff 5 gets entries 5
                // and 0.
                sqlite3_bind_text(tag, 3, kTags[(i + t) % 6], -1, SQLITE_STATIC);
                sqlite3_step(tag);
                sqlite3_reset(tag);
            }
            for (int t = 0; t < kTakesPerRiff; ++t) {
                // Ranges from 80 to 144, rising by 5 with each take, so a riff's last take holds
                // its best tempo: 126 for riff 1.
                const int tempo = 80 + t * 5 + i % 20;
                sqlite3_bind_text(take, 1, key.c_str(), -1, SQLITE_TRANSIENT);
                // Takes fall a day apart, the first at the second the riff was kept.
                sqlite3_bind_int64(take, 2, 1'700'000'000 + i * 60 + t * 86'400);
                sqlite3_bind_int(take, 3, tempo - 10);
                sqlite3_bind_int(take, 4, tempo);
                sqlite3_bind_int(take, 5, tempo);
                sqlite3_step(take);
                sqlite3_reset(take);
            }
        }
        // Statements go before the connection, because sqlite3_close refuses to close while any
        // remain.
        sqlite3_finalize(riff);
        sqlite3_finalize(tag);
        sqlite3_finalize(take);
        sqlite3_exec(database, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(database);
        return path;
    }();
    return file;
}

}  // namespace toks_bench
