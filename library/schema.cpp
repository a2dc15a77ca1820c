#include "library/schema.h"

#include <array>

namespace library::schema {
namespace {

// Version 1: kept riffs, their tags, practice takes and practice settings.
// Riff ids are never given twice (AUTOINCREMENT), so a riff removed and
// restored gets its id back and a variation's parent_id never comes to name
// another riff. Takes and settings are keyed by the riff's notes
// (NotesKey), not by a kept riff.
constexpr std::string_view kVersion1 = R"sql(
CREATE TABLE riff (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    name TEXT NOT NULL,
    notes TEXT NOT NULL,
    notes_key TEXT NOT NULL,
    tuning TEXT NOT NULL,
    scale TEXT NOT NULL,
    key TEXT NOT NULL,
    style TEXT NOT NULL,
    bars INTEGER,
    kept_at INTEGER NOT NULL,
    run_second INTEGER,
    run_index INTEGER,
    note_count INTEGER,
    parent_id INTEGER,
    parent_notes TEXT NOT NULL DEFAULT '',
    variation_seed INTEGER,
    variation_step INTEGER,
    note TEXT NOT NULL DEFAULT ''
);
CREATE INDEX riff_by_notes ON riff (notes_key);
CREATE INDEX riff_by_parent ON riff (parent_id);
CREATE TABLE riff_tag (
    riff_id INTEGER NOT NULL,
    position INTEGER NOT NULL,
    tag TEXT NOT NULL,
    PRIMARY KEY (riff_id, position)
) WITHOUT ROWID;
CREATE TABLE take (
    id INTEGER PRIMARY KEY,
    notes_key TEXT NOT NULL,
    started_at INTEGER NOT NULL,
    utc_offset INTEGER NOT NULL,
    first_tempo INTEGER NOT NULL,
    best_tempo INTEGER NOT NULL,
    last_tempo INTEGER NOT NULL,
    trainer INTEGER NOT NULL,
    passes INTEGER NOT NULL,
    seconds REAL NOT NULL
);
CREATE INDEX take_by_notes ON take (notes_key, started_at);
CREATE TABLE practice_setting (
    notes_key TEXT NOT NULL,
    name TEXT NOT NULL,
    value TEXT NOT NULL,
    PRIMARY KEY (notes_key, name)
) WITHOUT ROWID;
)sql";

// Version 2: what each riff's notes were practised, kept beside the takes
// and added to by every take logged, so the library opens without adding
// up all the takes (10,000 riffs with 100,000 takes took 100 ms that way).
constexpr std::string_view kVersion2 = R"sql(
CREATE TABLE practice (
    notes_key TEXT PRIMARY KEY,
    takes INTEGER NOT NULL,
    best_tempo INTEGER NOT NULL,
    seconds REAL NOT NULL,
    last_started_at INTEGER NOT NULL
) WITHOUT ROWID;
INSERT INTO practice (notes_key, takes, best_tempo, seconds, last_started_at)
    SELECT notes_key, count(*), max(best_tempo), total(seconds), max(started_at)
    FROM take GROUP BY notes_key;
CREATE TRIGGER take_adds_to_practice AFTER INSERT ON take BEGIN
    INSERT INTO practice (notes_key, takes, best_tempo, seconds, last_started_at)
        VALUES (new.notes_key, 1, new.best_tempo, new.seconds, new.started_at)
        ON CONFLICT (notes_key) DO UPDATE SET
            takes = takes + 1,
            best_tempo = max(best_tempo, excluded.best_tempo),
            seconds = seconds + excluded.seconds,
            last_started_at = max(last_started_at, excluded.last_started_at);
END;
)sql";

constexpr std::array<std::string_view, 2> kSteps = {kVersion1, kVersion2};

}  // namespace

std::span<const std::string_view> Steps() {
    return kSteps;
}

}  // namespace library::schema
