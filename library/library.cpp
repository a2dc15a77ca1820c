/*
 * Stores riffs with their tags, practice takes and settings in an SQLite file. Open checks the
 * path and the file, brings the tables up to date and only then prepares the statements the other
 * methods share. Methods that change data check their input first and pass the change as a
 * function to Write, which runs it in one transaction; readers step a statement and turn its rows
 * into values. Takes and settings are keyed by NotesKey of the notes, not by riff id, so riffs
 * with the same notes share them. Calls share the statements and the connection, so they must not
 * overlap.
 */
#include "library/library.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <set>
#include <unordered_map>
#include <utility>

#include "library/location.h"
#include "library/schema.h"
#include "library/statement.h"

namespace fs = std::filesystem;

namespace library {
namespace {

constexpr std::size_t kLongestId = 100;  // a tuning's, scale's, key's or style's
constexpr std::int64_t kSecondsPerDay = 86400;
// Parent links are followed at most this far, should a damaged file make
// them go round.
constexpr std::size_t kDeepestFamily = 10000;

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// The result is a view into the given text and lives no longer than that text. Blanks alone give
// an empty view.
std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

bool HasLineBreak(std::string_view text) {
    return text.find_first_of("\r\n") != std::string_view::npos;
}

std::string PathText(const fs::path& path) {
    const std::u8string name = path.u8string();
    return {name.begin(), name.end()};
}

Problem ProblemOf(int code) {
    // Open asks for extended result codes, which keep the general code in the low byte. The mask
    // brings each variant under its general case: SQLITE_BUSY_SNAPSHOT is 517, and 517 & 0xff is
    // 5, SQLITE_BUSY.
    switch (code & 0xff) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return Problem::Busy;
        case SQLITE_READONLY:
            return Problem::ReadOnly;
        case SQLITE_FULL:
            return Problem::DiskFull;
        case SQLITE_CORRUPT:
            return Problem::Corrupt;
        case SQLITE_NOTADB:
            return Problem::NotADatabase;
        case SQLITE_CANTOPEN:
            return Problem::CannotCreate;
        case SQLITE_TOOBIG:
        case SQLITE_CONSTRAINT:
        case SQLITE_MISMATCH:
        case SQLITE_RANGE:
            return Problem::BadInput;
        default:
            return Problem::InputOutput;
    }
}

Status Refused(Problem problem, std::string detail) {
    return {problem, std::move(detail)};
}

// Lengths count bytes, not letters, so a Cyrillic letter in UTF-8 counts as two. A text of exactly
// the longest size passes.
Status CheckText(std::string_view what, std::string_view text, std::size_t longest,
                 bool lineBreaksAllowed = false) {
    if (text.size() > longest) {
        return Refused(Problem::BadInput,
                       std::string(what) + " is longer than " + std::to_string(longest) + " bytes");
    }
    if (!lineBreaksAllowed && HasLineBreak(text)) {
        return Refused(Problem::BadInput, std::string(what) + " holds a line break");
    }
    return {};
}

// Trims the tags, leaves out blank ones and repeats, and keeps the order of first appearance,
// which becomes the stored position. Repeats are compared by bytes, so tags that differ only in
// case both stay. The number is checked at the end, so blanks and repeats do not use up the limit.
Result<std::vector<std::string>> CleanTags(std::span<const std::string> tags) {
    Result<std::vector<std::string>> result;
    for (const std::string& given : tags) {
        const std::string_view tag = Trimmed(given);
        if (tag.empty()) {
            continue;
        }
        if (Status status = CheckText("a tag", tag, kLongestTag); !status.ok()) {
            // Assigning through the Status base sets the error and its detail and leaves the value
            // alone. The other methods hand a Status on in a Result the same way.
            static_cast<Status&>(result) = status;
            return result;
        }
        if (std::find(result.value.begin(), result.value.end(), tag) == result.value.end()) {
            result.value.emplace_back(tag);
        }
    }
    if (result.value.size() > kMostTags) {
        result.error = Problem::BadInput;
        result.detail = "more than " + std::to_string(kMostTags) + " tags";
    }
    return result;
}

// Keep and Restore run this before they open a transaction. The notes are tested through NotesKey,
// so a line with nothing after its colon counts as having none. Of the texts checked here, only
// the note may hold line breaks.
Status CheckRiff(const KeptRiff& riff) {
    if (Trimmed(riff.name).empty()) {
        return Refused(Problem::BadInput, "the riff has no name");
    }
    if (NotesKey(riff.notes).empty()) {
        return Refused(Problem::BadInput, "the riff has no notes");
    }
    const std::pair<std::string_view, std::size_t> texts[] = {
        {riff.name, kLongestName},
        {riff.notes, kLongestNotes},
        {riff.tuning, kLongestId},
        {riff.scale, kLongestId},
        {riff.key, kLongestId},
        {riff.style, kLongestId},
        {riff.origin.parentNotes, kLongestNotes},
    };
    for (const auto& [text, longest] : texts) {
        if (Status status = CheckText("a riff's text", text, longest); !status.ok()) {
            return status;
        }
    }
    return CheckText("the note", riff.note, kLongestNote, true);
}

// The columns of a kept riff, in the order ReadRiff reads them.
constexpr std::string_view kRiffColumns =
    "riff.id, riff.name, riff.notes, riff.tuning, riff.scale, riff.key, riff.style, riff.bars, "
    "riff.kept_at, riff.run_second, riff.run_index, riff.note_count, riff.parent_id, "
    "riff.parent_notes, riff.variation_seed, riff.variation_step, riff.note";
// Must equal the number of columns in kRiffColumns: ReadAll finds the practice columns right after
// them, from index 17 on.
constexpr int kRiffColumnCount = 17;

// Reads by position, so a change to kRiffColumns has to be made here too. The tags are not among
// the columns; the caller adds them.
KeptRiff ReadRiff(const Statement& row) {
    KeptRiff riff;
    riff.id = row.Int(0);
    riff.name = row.Text(1);
    riff.notes = row.Text(2);
    riff.tuning = row.Text(3);
    riff.scale = row.Text(4);
    riff.key = row.Text(5);
    riff.style = row.Text(6);
    riff.bars = row.Optional<int>(7);
    riff.keptAt = row.Int(8);
    riff.origin.runSecond = row.Optional<std::uint32_t>(9);
    riff.origin.runIndex = row.Optional<int>(10);
    riff.origin.noteCount = row.Optional<int>(11);
    riff.origin.parentId = row.Optional<std::int64_t>(12);
    riff.origin.parentNotes = row.Text(13);
    riff.origin.variationSeed = row.Optional<std::uint32_t>(14);
    riff.origin.variationStep = row.Optional<int>(15);
    riff.note = row.Text(16);
    return riff;
}

// An unsigned 32-bit value may not fit a signed one: 4000000000 stays itself in 64 bits but would
// not fit an int32. A missing value stays missing and is stored as null.
std::optional<std::int64_t> Widened(const std::optional<std::uint32_t>& value) {
    if (!value) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>(*value);
}

// A riff's columns after its id, in the order the riff table's insert names
// them: for a new riff (its id chosen by the table) and one put back.
void BindRiffAfterItsId(Statement& insert, const KeptRiff& riff) {
    // The caller binds the id first, and the seventeen values here fill the places after it.
    // notes_key is computed from the notes at this point, so the stored key agrees with them;
    // KeptWithNotes and the join with practice depend on that.
    const Origin& origin = riff.origin;
    insert.Bind(std::string_view(riff.name))
        .Bind(std::string_view(riff.notes))
        .Bind(std::string_view(NotesKey(riff.notes)))
        .Bind(std::string_view(riff.tuning))
        .Bind(std::string_view(riff.scale))
        .Bind(std::string_view(riff.key))
        .Bind(std::string_view(riff.style))
        .Bind(riff.bars)
        .Bind(riff.keptAt)
        .Bind(Widened(origin.runSecond))
        .Bind(origin.runIndex)
        .Bind(origin.noteCount)
        .Bind(origin.parentId)
        .Bind(std::string_view(origin.parentNotes))
        .Bind(Widened(origin.variationSeed))
        .Bind(origin.variationStep)
        .Bind(std::string_view(riff.note));
}

std::string Sql(std::string_view before, std::string_view after = {}) {
    return std::string(before) + std::string(kRiffColumns) + std::string(after);
}

// The number of the local day, counted from 1970-01-01. A start of 82800 with an offset of 7200
// gives 90000, which is day 1. C++ division cuts toward zero, so times before day 0 are rounded
// down separately: -1 gives -((1 + 86399) / 86400) = -1, not 0.
std::int64_t DayOf(std::int64_t startedAt, int utcOffset) {
    const std::int64_t local = startedAt + utcOffset;
    return local >= 0 ? local / kSecondsPerDay : -((-local + kSecondsPerDay - 1) / kSecondsPerDay);
}

}  // namespace

// Makes the key under which takes and settings are stored and equal notes are found: what follows
// the first colon, its words joined by single spaces. "Riff 1:  a   b " and "a b" both give "a b".
// A text without a colon is taken whole, and blanks alone give an empty key, which the writing
// methods refuse. If this result changed, stored takes and settings would no longer be found by
// their notes.
std::string NotesKey(std::string_view lineOrNotes) {
    if (const std::size_t colon = lineOrNotes.find(':'); colon != std::string_view::npos) {
        lineOrNotes.remove_prefix(colon + 1);
    }
    std::string key;
    std::size_t at = 0;
    while (at < lineOrNotes.size()) {
        while (at < lineOrNotes.size() && IsBlank(lineOrNotes[at])) {
            ++at;
        }
        const std::size_t start = at;
        while (at < lineOrNotes.size() && !IsBlank(lineOrNotes[at])) {
            ++at;
        }
        if (at > start) {
            if (!key.empty()) {
                key += ' ';
            }
            key.append(lineOrNotes.substr(start, at - start));
        }
    }
    return key;
}

// The count goes up last, because 0 marks the first pass. On a new take, passes at 100, 120 and
// 110 give first 100, best 120 and last 110.
void Take::AddPass(int tempo) {
    if (passes == 0) {
        firstTempo = tempo;
    }
    bestTempo = std::max(bestTempo, tempo);
    lastTempo = tempo;
    ++passes;
}

// Day 0 gives 1970-01-01 and day 31 gives 1970-02-01.
std::string DayText(std::int64_t day) {
    const std::chrono::year_month_day date{std::chrono::sys_days{std::chrono::days{day}}};
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
    return text;
}

// Every statement the library runs, prepared once per connection.
class Library::Statements {
public:
    // The tables must be in their current form before this runs, or preparing fails. insertRiff
    // takes null as the id of a new riff and the old id of one put back. allRiffs uses a left
    // join, so a riff without practice still has its row, with nulls in the practice columns.
    explicit Statements(sqlite3* database)
        : begin(database, "BEGIN IMMEDIATE"),
          commit(database, "COMMIT"),
          rollback(database, "ROLLBACK"),
          insertRiff(database,
                     "INSERT INTO riff (id, name, notes, notes_key, tuning, scale, key, style, "
                     "bars, kept_at, run_second, run_index, note_count, parent_id, parent_notes, "
                     "variation_seed, variation_step, note) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                     "?, ?, ?, ?, ?, ?, ?, ?)"),
          insertTag(database, "INSERT INTO riff_tag (riff_id, position, tag) VALUES (?, ?, ?)"),
          deleteTags(database, "DELETE FROM riff_tag WHERE riff_id = ?"),
          deleteRiff(database, "DELETE FROM riff WHERE id = ?"),
          setNote(database, "UPDATE riff SET note = ? WHERE id = ?"),
          findRiff(database, Sql("SELECT ", " FROM riff WHERE id = ?")),
          tagsOf(database, "SELECT tag FROM riff_tag WHERE riff_id = ? ORDER BY position"),
          keptWithNotes(database, "SELECT id FROM riff WHERE notes_key = ? ORDER BY id"),
          childrenOf(database, Sql("SELECT ", " FROM riff WHERE parent_id = ? ORDER BY id")),
          allRiffs(database, Sql("SELECT ",
                                 ", practice.takes, practice.best_tempo, practice.seconds, "
                                 "practice.last_started_at FROM riff LEFT JOIN practice "
                                 "ON practice.notes_key = riff.notes_key ORDER BY riff.id")),
          allTags(database, "SELECT riff_id, tag FROM riff_tag ORDER BY riff_id, position"),
          insertTake(database,
                     "INSERT INTO take (notes_key, started_at, utc_offset, first_tempo, "
                     "best_tempo, last_tempo, trainer, passes, seconds) "
                     "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
          takesOf(database,
                  "SELECT started_at, utc_offset, first_tempo, best_tempo, last_tempo, trainer, "
                  "passes, seconds FROM take WHERE notes_key = ? ORDER BY started_at, id"),
          settingsOf(database, "SELECT name, value FROM practice_setting WHERE notes_key = ?"),
          saveSetting(database,
                      "INSERT INTO practice_setting (notes_key, name, value) VALUES (?, ?, ?) "
                      "ON CONFLICT (notes_key, name) DO UPDATE SET value = excluded.value"),
          dataVersion(database, "PRAGMA data_version") {}

    // The first statement that could not be prepared, or SQLITE_OK.
    int PrepareCode() const {
        // The list is written by hand: a statement added to the class must be added here too, or
        // its failed preparation would not stop Open.
        for (const Statement* statement :
             {&begin, &commit, &rollback, &insertRiff, &insertTag, &deleteTags, &deleteRiff,
              &setNote, &findRiff, &tagsOf, &keptWithNotes, &childrenOf, &allRiffs, &allTags,
              &insertTake, &takesOf, &settingsOf, &saveSetting, &dataVersion}) {
            if (statement->PrepareCode() != SQLITE_OK) {
                return statement->PrepareCode();
            }
        }
        return SQLITE_OK;
    }

    Statement begin, commit, rollback;
    Statement insertRiff, insertTag, deleteTags, deleteRiff, setNote;
    Statement findRiff, tagsOf, keptWithNotes, childrenOf, allRiffs, allTags;
    Statement insertTake, takesOf;
    Statement settingsOf, saveSetting;
    Statement dataVersion;
};

namespace {

// A statement's use: reset before, and after, so no statement keeps a read
// open between calls.
class Use {
public:
    // Two uses of one statement at the same time would reset each other, so a method must not call
    // another that uses a statement it is still stepping through.
    explicit Use(Statement& statement) : statement_(statement) { statement_.Reset(); }
    ~Use() { statement_.Reset(); }
    Use(const Use&) = delete;
    Use& operator=(const Use&) = delete;
    Statement* operator->() { return &statement_; }
    Statement& operator*() { return statement_; }

private:
    Statement& statement_;
};

// Reads a single integer of a fixed pragma or query.
int ReadInteger(sqlite3* database, std::string_view sql, std::int64_t& value) {
    Statement statement(database, sql);
    const int code = statement.Step();
    if (code == SQLITE_ROW) {
        value = statement.Int(0);
        return SQLITE_OK;
    }
    // The queries given here are expected to yield a row, so an end without one is reported as
    // damage.
    return code == SQLITE_DONE ? SQLITE_CORRUPT : code;
}

struct Header {
    std::int64_t applicationId = 0;
    std::int64_t version = 0;
    std::int64_t objects = 0;  // tables, indexes, ... in the file
};

int ReadHeader(sqlite3* database, Header& header) {
    // The first read of the file: a file that is no database fails here.
    int code = ReadInteger(database, "SELECT count(*) FROM sqlite_master", header.objects);
    if (code == SQLITE_OK) {
        code = ReadInteger(database, "PRAGMA application_id", header.applicationId);
    }
    if (code == SQLITE_OK) {
        code = ReadInteger(database, "PRAGMA user_version", header.version);
    }
    return code;
}

// Brings the file up to the current version in one transaction. The version
// is read again inside it: another program may have done it meanwhile.
int BringUpToDate(sqlite3* database) {
    // An immediate BEGIN takes the write lock at once, so no other program can change the file
    // between the reading of the version and the steps.
    int code = RunScript(database, "BEGIN IMMEDIATE");
    if (code != SQLITE_OK) {
        return code;
    }
    Header header;
    code = ReadHeader(database, header);
    const auto steps = schema::Steps();
    // The file's version is the index of the first step still to run: a new file at 0 starts with
    // steps[0], a file at 1 with steps[1]. Once the version reaches the number of steps, none is
    // run.
    for (auto version = static_cast<std::size_t>(header.version);
         code == SQLITE_OK && version < steps.size(); ++version) {
        code = RunScript(database, steps[version]);
    }
    // Both numbers are set inside the transaction, so a failure takes them back together with the
    // steps, and the file never claims a version whose tables it lacks.
    if (code == SQLITE_OK && header.version < schema::CurrentVersion()) {
        // Pragmas take no bound values; these are the program's constants.
        code = RunScript(database,
                         "PRAGMA application_id = " + std::to_string(schema::kApplicationId) +
                             "; PRAGMA user_version = " + std::to_string(schema::CurrentVersion()));
    }
    if (code == SQLITE_OK) {
        code = RunScript(database, "COMMIT");
    }
    // A COMMIT that failed can leave the transaction open, so this covers it as well as a failed
    // step.
    if (code != SQLITE_OK) {
        RunScript(database, "ROLLBACK");
    }
    return code;
}

}  // namespace

int Library::SchemaVersion() {
    return schema::CurrentVersion();
}

Library::Library(sqlite3* database, fs::path file, bool readOnly)
    : database_(database),
      file_(std::move(file)),
      readOnly_(readOnly),
      statements_(std::make_unique<Statements>(database)) {}

Library::~Library() {
    statements_.reset();  // statements before their connection
    sqlite3_close_v2(database_);
}

// The checks go from the outside in: the path, the file's header, its application id and version,
// then its tables. No statement that writes is run before they pass. Until the Library object
// exists, each way out has to close the connection itself: failWith does so, while plain fail does
// not.
Result<std::unique_ptr<Library>> Library::Open(const fs::path& path, const OpenOptions& options) {
    Result<std::unique_ptr<Library>> result;
    const auto fail = [&result](Problem problem, std::string detail) {
        result.error = problem;
        result.detail = std::move(detail);
        return std::move(result);
    };
    const Result<PathCheck> check = CheckLibraryPath(path);
    if (!check.ok()) {
        return fail(static_cast<Problem>(check.error.value()), check.detail);
    }
    const PathCheck& place = check.value;
    const std::string name = PathText(place.file);
    // The path checked, with its links followed, is the one opened, and a
    // link put there meanwhile is refused rather than followed.
    const int flags =
        SQLITE_OPEN_NOFOLLOW | SQLITE_OPEN_EXRESCODE |
        (place.writable ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE : SQLITE_OPEN_READONLY);
    sqlite3* database = nullptr;
    int code = sqlite3_open_v2(name.c_str(), &database, flags, nullptr);
    const auto failWith = [&](int failed) {
        // The message is copied before the connection that owns it is closed. SQLite usually hands
        // back a connection even when opening failed, and it has to be closed too; when there is
        // none, sqlite3_errstr gives the text and closing null does nothing.
        std::string detail =
            name + ": " + (database ? sqlite3_errmsg(database) : sqlite3_errstr(failed));
        sqlite3_close_v2(database);
        return fail(ProblemOf(failed), std::move(detail));
    };
    if (code != SQLITE_OK) {
        return failWith(code);
    }
    // Set before the first read, so that this read too waits for another program's lock, up to the
    // given time, instead of failing at once.
    sqlite3_busy_timeout(database, static_cast<int>(options.busyTimeout.count()));

    Header header;
    code = ReadHeader(database, header);
    if (code != SQLITE_OK) {
        return failWith(code);
    }
    // A new file reads as 0 in all three and goes on to be made ready. One table, or either number
    // set, makes it not empty, and then the application id has to match.
    const bool empty = header.objects == 0 && header.applicationId == 0 && header.version == 0;
    if (!empty && header.applicationId != schema::kApplicationId) {
        sqlite3_close_v2(database);
        return fail(Problem::ForeignDatabase, name);
    }
    if (header.version > schema::CurrentVersion()) {
        sqlite3_close_v2(database);
        return fail(Problem::NewerVersion, name + ": version " + std::to_string(header.version) +
                                               ", this TOKS knows up to " +
                                               std::to_string(schema::CurrentVersion()));
    }
    if (!empty && header.version < 1) {
        sqlite3_close_v2(database);
        return fail(Problem::Corrupt, name + ": a TOKS library without a version");
    }
    if (!empty) {
        // A damaged library is told before anything is written to it. The
        // tables the window reads are checked (a few milliseconds); damage
        // among the takes, which would take ten times as long to look
        // through, is told when they are read or written.
        std::vector<const char*> checks = {"PRAGMA quick_check(riff)",
                                           "PRAGMA quick_check(riff_tag)"};
        if (header.version >= 2) {
            checks.push_back("PRAGMA quick_check(practice)");
        }
        for (const char* check : checks) {
            std::string verdict;
            {
                // Only the first row is read: it says ok for a sound table and otherwise names a
                // problem. The inner block ends the statement before the connection may be closed
                // below.
                Statement statement(database, check);
                code = statement.Step();
                verdict = code == SQLITE_ROW ? statement.Text(0) : "";
            }
            if (code != SQLITE_ROW) {
                return failWith(code);
            }
            if (verdict != "ok") {
                sqlite3_close_v2(database);
                return fail(Problem::Corrupt, name + ": " + verdict);
            }
        }
    }
    if (place.writable) {
        // The write-ahead log lets readers go on while one program writes,
        // and with full syncing a commit is on the disk when it returns.
        // Where the system cannot share the log's memory the mode stays a
        // rollback journal, which full syncing makes as durable.
        code = RunScript(database, "PRAGMA journal_mode = WAL; PRAGMA synchronous = FULL");
        // SQLite cannot switch to write-ahead logging inside a transaction, so the mode is set
        // before BringUpToDate opens its own.
        if (code == SQLITE_OK && header.version < schema::CurrentVersion()) {
            code = BringUpToDate(database);
        }
        if (code != SQLITE_OK) {
            return failWith(code);
        }
    } else if (header.version < schema::CurrentVersion()) {
        // A file that may not be written cannot be given the current tables, which the statements
        // prepared below need.
        sqlite3_close_v2(database);
        return fail(Problem::ReadOnly, name + (empty ? ": an empty file" : ": an older library") +
                                           " that may not be written, so it cannot be made ready");
    }
    // The object now owns the connection. The failure below therefore does not close it: the
    // message is put together first, and then the destructor closes the connection when library
    // goes out of scope.
    std::unique_ptr<Library> library(new Library(database, place.file, !place.writable));
    if (const int prepared = library->statements_->PrepareCode(); prepared != SQLITE_OK) {
        return fail(ProblemOf(prepared), name + ": " + sqlite3_errmsg(database));
    }
    result.value = std::move(library);
    return result;
}

// sqlite3_errmsg tells of the latest call on the connection, so the text fits the code only when
// no other SQLite call came between.
Status Library::Failure(int code) const {
    return {ProblemOf(code), PathText(file_) + ": " + sqlite3_errmsg(database_)};
}

Status Library::Refusal() const {
    return {Problem::ReadOnly, PathText(file_)};
}

// Runs the change between BEGIN IMMEDIATE and COMMIT and undoes all of it when the change returns
// an error, a refusal such as NoSuchRiff included. The write lock is held from the start, so what
// the change reads still holds when it writes. The change must not call Write itself, since SQLite
// does not nest BEGIN.
Status Library::Write(const std::function<Status()>& change) {
    if (readOnly_) {
        return Refusal();
    }
    if (const int code = Use(statements_->begin)->Run(); code != SQLITE_DONE) {
        return Failure(code);
    }
    Status status = change();
    if (status.ok()) {
        if (const int code = Use(statements_->commit)->Run(); code != SQLITE_DONE) {
            status = Failure(code);
        }
    }
    // Some errors, such as a full disk, can make SQLite roll back by itself; autocommit is then on
    // again, and a ROLLBACK would have nothing to end. A COMMIT refused as busy leaves the
    // transaction open, and it is undone here. The status was made before the rollback, so it
    // keeps the text of the first error.
    if (!status.ok() && !sqlite3_get_autocommit(database_)) {
        Use(statements_->rollback)->Run();
    }
    return status;
}

// The id in the given riff is not used: the table chooses one, and it is returned. The value is
// set before the commit, so it counts only when the result is ok.
Result<std::int64_t> Library::Keep(const KeptRiff& riff) {
    Result<std::int64_t> result;
    if (Status status = CheckRiff(riff); !status.ok()) {
        static_cast<Status&>(result) = status;
        return result;
    }
    const Result<std::vector<std::string>> tags = CleanTags(riff.tags);
    if (!tags.ok()) {
        static_cast<Status&>(result) = tags;
        return result;
    }
    static_cast<Status&>(result) = Write([&]() -> Status {
        Use insert(statements_->insertRiff);
        insert->BindNull();  // a new id
        BindRiffAfterItsId(*insert, riff);
        if (const int code = insert->Run(); code != SQLITE_DONE) {
            return Failure(code);
        }
        // Read before the tags go in, because an insert into another table can replace the last
        // rowid.
        result.value = sqlite3_last_insert_rowid(database_);
        for (std::size_t position = 0; position < tags.value.size(); ++position) {
            Use tag(statements_->insertTag);
            tag->Bind(result.value)
                .Bind(static_cast<std::int64_t>(position))
                .Bind(std::string_view(tags.value[position]));
            if (const int code = tag->Run(); code != SQLITE_DONE) {
                return Failure(code);
            }
        }
        return {};
    });
    return result;
}

Status Library::SetNote(std::int64_t id, std::string_view note) {
    if (Status status = CheckText("the note", note, kLongestNote, true); !status.ok()) {
        return status;
    }
    return Write([&]() -> Status {
        Use update(statements_->setNote);
        update->Bind(note).Bind(id);
        if (const int code = update->Run(); code != SQLITE_DONE) {
            return Failure(code);
        }
        // An UPDATE counts the rows it matched, even where the note was the same already, so 0
        // means that no riff has this id.
        if (sqlite3_changes(database_) == 0) {
            return {Problem::NoSuchRiff, "riff " + std::to_string(id)};
        }
        return {};
    });
}

// Replaces the whole list: the old tags are deleted and the cleaned ones inserted in one
// transaction, so a failure leaves the old list in place. An empty list takes the riff's tags
// away.
Status Library::SetTags(std::int64_t id, std::span<const std::string> tags) {
    const Result<std::vector<std::string>> clean = CleanTags(tags);
    if (!clean.ok()) {
        return clean;
    }
    return Write([&]() -> Status {
        {
            // The deletion cannot tell a missing riff from one without tags, as both delete
            // nothing, so the riff is looked up first. The block resets findRiff before the
            // writing starts.
            Use find(statements_->findRiff);
            find->Bind(id);
            const int code = find->Step();
            if (code == SQLITE_DONE) {
                return {Problem::NoSuchRiff, "riff " + std::to_string(id)};
            }
            if (code != SQLITE_ROW) {
                return Failure(code);
            }
        }
        Use remove(statements_->deleteTags);
        remove->Bind(id);
        if (const int code = remove->Run(); code != SQLITE_DONE) {
            return Failure(code);
        }
        for (std::size_t position = 0; position < clean.value.size(); ++position) {
            Use tag(statements_->insertTag);
            tag->Bind(id)
                .Bind(static_cast<std::int64_t>(position))
                .Bind(std::string_view(clean.value[position]));
            if (const int code = tag->Run(); code != SQLITE_DONE) {
                return Failure(code);
            }
        }
        return {};
    });
}

// A riff that is not there is no error: the result is ok with an empty value, so callers test
// both. findRiff and tagsOf are reset here, so no caller may be in the middle of stepping them.
Result<std::optional<KeptRiff>> Library::Find(std::int64_t id) {
    Result<std::optional<KeptRiff>> result;
    Use find(statements_->findRiff);
    find->Bind(id);
    const int code = find->Step();
    if (code == SQLITE_DONE) {
        return result;
    }
    if (code != SQLITE_ROW) {
        static_cast<Status&>(result) = Failure(code);
        return result;
    }
    KeptRiff riff = ReadRiff(*find);
    // findRiff stays on its row until the method ends, which keeps the read open, so the tags come
    // from the same state of the file as the riff.
    Use tags(statements_->tagsOf);
    tags->Bind(id);
    int step = tags->Step();
    for (; step == SQLITE_ROW; step = tags->Step()) {
        riff.tags.push_back(tags->Text(0));
    }
    if (step != SQLITE_DONE) {
        static_cast<Status&>(result) = Failure(step);
        return result;
    }
    result.value = std::move(riff);
    return result;
}

// Gives back the riff with its tags, in the form Restore takes. The statements run here delete
// from the tag and riff tables alone; takes and settings belong to the notes, not to the id.
Result<KeptRiff> Library::Remove(std::int64_t id) {
    Result<KeptRiff> result;
    if (readOnly_) {
        static_cast<Status&>(result) = Refusal();
        return result;
    }
    static_cast<Status&>(result) = Write([&]() -> Status {
        // Read inside the write, so what is given back is what was removed.
        Result<std::optional<KeptRiff>> found = Find(id);
        if (!found.ok()) {
            return found;
        }
        if (!found.value) {
            return {Problem::NoSuchRiff, "riff " + std::to_string(id)};
        }
        result.value = std::move(*found.value);
        // The tags go first, so that no tag row names a riff that is already gone.
        for (Statement* statement : {&statements_->deleteTags, &statements_->deleteRiff}) {
            Use remove(*statement);
            remove->Bind(id);
            if (const int code = remove->Run(); code != SQLITE_DONE) {
                return Failure(code);
            }
        }
        return {};
    });
    return result;
}

// Puts the riff back under its old id, so that variations naming it as their parent find it again.
// When the id is present already, the call succeeds and changes nothing.
Status Library::Restore(const KeptRiff& removed) {
    if (Status status = CheckRiff(removed); !status.ok()) {
        return status;
    }
    if (removed.id <= 0) {
        return {Problem::BadInput, "a riff to restore without its id"};
    }
    const Result<std::vector<std::string>> tags = CleanTags(removed.tags);
    if (!tags.ok()) {
        return tags;
    }
    return Write([&]() -> Status {
        {
            Use find(statements_->findRiff);
            find->Bind(removed.id);
            const int code = find->Step();
            if (code == SQLITE_ROW) {
                return {};  // back already (another window restored it)
            }
            if (code != SQLITE_DONE) {
                return Failure(code);
            }
        }
        Use insert(statements_->insertRiff);
        insert->Bind(removed.id);
        BindRiffAfterItsId(*insert, removed);
        if (const int code = insert->Run(); code != SQLITE_DONE) {
            return Failure(code);
        }
        for (std::size_t position = 0; position < tags.value.size(); ++position) {
            Use tag(statements_->insertTag);
            tag->Bind(removed.id)
                .Bind(static_cast<std::int64_t>(position))
                .Bind(std::string_view(tags.value[position]));
            if (const int code = tag->Run(); code != SQLITE_DONE) {
                return Failure(code);
            }
        }
        return {};
    });
}

Result<std::vector<std::int64_t>> Library::KeptWithNotes(std::string_view notes) {
    Result<std::vector<std::int64_t>> result;
    Use find(statements_->keptWithNotes);
    // NotesKey lets the caller pass a whole riff line or the bare notes, however they are spaced.
    find->Bind(std::string_view(NotesKey(notes)));
    int code = find->Step();
    for (; code == SQLITE_ROW; code = find->Step()) {
        result.value.push_back(find->Int(0));
    }
    if (code != SQLITE_DONE) {
        static_cast<Status&>(result) = Failure(code);
    }
    return result;
}

Result<std::vector<RiffRow>> Library::ReadAll() {
    Result<std::vector<RiffRow>> result;
    // Both reads see the same state of the file.
    if (const int code = RunScript(database_, "BEGIN"); code != SQLITE_OK) {
        static_cast<Status&>(result) = Failure(code);
        return result;
    }
    int code = SQLITE_OK;
    {
        Use all(statements_->allRiffs);
        code = all->Step();
        for (; code == SQLITE_ROW; code = all->Step()) {
            RiffRow row;
            row.riff = ReadRiff(*all);
            constexpr int practice = kRiffColumnCount;
            // A riff without practice has nulls here from the left join and keeps its default
            // summary.
            if (!all->IsNull(practice)) {
                row.practice.takes = static_cast<int>(all->Int(practice));
                row.practice.bestTempo = static_cast<int>(all->Int(practice + 1));
                row.practice.seconds = all->Real(practice + 2);
                row.practice.lastPracticed = all->Int(practice + 3);
            }
            result.value.push_back(std::move(row));
        }
    }
    if (code == SQLITE_DONE) {
        // Rows are in id order, as are the tags.
        Use tags(statements_->allTags);
        // Both lists rise by id, so a single pass joins them. With riffs 1, 2 and 4 and a tag of
        // 4, row steps past 1 and 2 and stays on 4 for its further tags. A tag whose riff is not
        // in the list is passed over.
        auto row = result.value.begin();
        code = tags->Step();
        for (; code == SQLITE_ROW; code = tags->Step()) {
            const std::int64_t id = tags->Int(0);
            while (row != result.value.end() && row->riff.id < id) {
                ++row;
            }
            if (row != result.value.end() && row->riff.id == id) {
                row->riff.tags.push_back(tags->Text(1));
            }
        }
    }
    // Ends the read transaction whether or not the reading went well, since the next BEGIN would
    // fail inside an open one. Both statements were reset when their blocks closed.
    RunScript(database_, "COMMIT");
    if (code != SQLITE_DONE) {
        result.value.clear();
        static_cast<Status&>(result) = Failure(code);
    }
    return result;
}

Result<std::vector<FamilyMember>> Library::FamilyOf(std::int64_t id) {
    Result<std::vector<FamilyMember>> result;
    Result<std::optional<KeptRiff>> found = Find(id);
    if (!found.ok() || !found.value) {
        static_cast<Status&>(result) =
            found.ok() ? Status{Problem::NoSuchRiff, "riff " + std::to_string(id)} : found;
        return result;
    }
    // Up to the riff the family grew from: the first whose parent is not
    // kept.
    KeptRiff root = std::move(*found.value);
    // The set stops a ring of parents: if 1 names 2 and 2 names 1, asking for 1 climbs to 2, meets
    // 1 again and leaves 2 as the root.
    std::set<std::int64_t> seen = {root.id};
    while (root.origin.parentId && seen.size() < kDeepestFamily) {
        Result<std::optional<KeptRiff>> parent = Find(*root.origin.parentId);
        if (!parent.ok()) {
            static_cast<Status&>(result) = parent;
            return result;
        }
        if (!parent.value || !seen.insert(parent.value->id).second) {
            break;
        }
        root = std::move(*parent.value);
    }
    // Then down, depth first, each riff before its variations.
    seen = {root.id};
    std::vector<FamilyMember> pending = {{std::move(root), 0}};
    while (!pending.empty()) {
        FamilyMember member = std::move(pending.back());
        pending.pop_back();
        std::vector<FamilyMember> children;
        {
            Use find(statements_->childrenOf);
            find->Bind(member.riff.id);
            int code = find->Step();
            for (; code == SQLITE_ROW; code = find->Step()) {
                KeptRiff child = ReadRiff(*find);
                // An id met before is left out, so a riff is listed once and a ring comes to an
                // end; the size limit bounds the walk.
                if (seen.insert(child.id).second && seen.size() < kDeepestFamily) {
                    children.push_back({std::move(child), member.generation + 1});
                }
            }
            if (code != SQLITE_DONE) {
                static_cast<Status&>(result) = Failure(code);
                result.value.clear();
                return result;
            }
        }
        for (FamilyMember& child : children) {
            Use tags(statements_->tagsOf);
            tags->Bind(child.riff.id);
            for (int code = tags->Step(); code == SQLITE_ROW; code = tags->Step()) {
                child.riff.tags.push_back(tags->Text(0));
            }
        }
        result.value.push_back(std::move(member));
        // Members are taken from the back of pending, so the children go in last first. With 2 and
        // 5 under 1, and 3 under 2, pending holds 5, 2 and then 5, 3, and the result reads 1, 2,
        // 3, 5.
        std::move(children.rbegin(), children.rend(), std::back_inserter(pending));
    }
    return result;
}

Status Library::LogTake(const Take& take) {
    // A take without a pass is dropped and reported as ok, even when the library is read-only.
    if (take.passes < 1) {
        return {};
    }
    const std::string key = NotesKey(take.notes);
    if (key.empty()) {
        return {Problem::BadInput, "a take without notes"};
    }
    if (Status status = CheckText("a take's notes", take.notes, kLongestNotes); !status.ok()) {
        return status;
    }
    // The isfinite test refuses NaN, which the comparison with 0 alone would let through.
    if (!std::isfinite(take.seconds) || take.seconds < 0 || take.firstTempo <= 0 ||
        take.bestTempo <= 0 || take.lastTempo <= 0) {
        return {Problem::BadInput, "a take without its tempi or its time"};
    }
    return Write([&]() -> Status {
        Use insert(statements_->insertTake);
        // The key is stored rather than the line as given, so a riff's name or spacing does not
        // part its takes from one another.
        insert->Bind(std::string_view(key))
            .Bind(take.startedAt)
            .Bind(take.utcOffset)
            .Bind(take.firstTempo)
            .Bind(take.bestTempo)
            .Bind(take.lastTempo)
            .Bind(take.trainer ? 1 : 0)
            .Bind(take.passes)
            .Bind(take.seconds);
        if (const int code = insert->Run(); code != SQLITE_DONE) {
            return Failure(code);
        }
        return {};
    });
}

// Builds the takes, the days and the summary in one pass over the rows. Notes without takes give
// an empty history, not an error. The takes come back with the key as their notes, not with the
// line as it was logged.
Result<History> Library::HistoryOf(std::string_view notes) {
    Result<History> result;
    const std::string key = NotesKey(notes);
    Use takes(statements_->takesOf);
    takes->Bind(std::string_view(key));
    int code = takes->Step();
    History& history = result.value;
    for (; code == SQLITE_ROW; code = takes->Step()) {
        Take take;
        take.notes = key;
        take.startedAt = takes->Int(0);
        take.utcOffset = static_cast<int>(takes->Int(1));
        take.firstTempo = static_cast<int>(takes->Int(2));
        take.bestTempo = static_cast<int>(takes->Int(3));
        take.lastTempo = static_cast<int>(takes->Int(4));
        take.trainer = takes->Int(5) != 0;
        take.passes = static_cast<int>(takes->Int(6));
        take.seconds = takes->Real(7);

        PracticeSummary& summary = history.summary;
        ++summary.takes;
        summary.bestTempo = std::max(summary.bestTempo, take.bestTempo);
        summary.seconds += take.seconds;
        summary.lastPracticed = std::max(summary.lastPracticed, take.startedAt);

        const std::int64_t day = DayOf(take.startedAt, take.utcOffset);
        // Takes come in time order; a move across time zones may put a
        // day's take after a later day's, so the day is looked for.
        auto found = std::find_if(history.days.rbegin(), history.days.rend(),
                                  [day](const PracticeDay& d) { return d.day == day; });
        if (found == history.days.rend()) {
            history.days.push_back({day, 0, 0, 0});
            // push_back may move the elements, so found is set anew, to the day just added.
            found = history.days.rbegin();
        }
        found->bestTempo = std::max(found->bestTempo, take.bestTempo);
        found->seconds += take.seconds;
        ++found->takes;
        history.takes.push_back(std::move(take));
    }
    // A day first met out of turn was added at the end, so the days are put in order once all
    // takes are read.
    std::sort(history.days.begin(), history.days.end(),
              [](const PracticeDay& a, const PracticeDay& b) { return a.day < b.day; });
    if (code != SQLITE_DONE) {
        // What was read before the failure is dropped, so an error does not come with half a
        // history.
        result.value = {};
        static_cast<Status&>(result) = Failure(code);
    }
    return result;
}

Result<SettingValues> Library::SettingsOf(std::string_view notes) {
    Result<SettingValues> result;
    Use settings(statements_->settingsOf);
    settings->Bind(std::string_view(NotesKey(notes)));
    int code = settings->Step();
    for (; code == SQLITE_ROW; code = settings->Step()) {
        // Only saved names get into the map; the caller has to supply a value for the others.
        result.value[settings->Text(0)] = settings->Text(1);
    }
    if (code != SQLITE_DONE) {
        result.value.clear();
        static_cast<Status&>(result) = Failure(code);
    }
    return result;
}

// All names and values are checked before Write and saved in one transaction, so either all of
// them are stored or none. A name is added or its value overwritten; stored names that are not in
// the given map stay as they are.
Status Library::SaveSettings(std::string_view notes, const SettingValues& values) {
    const std::string key = NotesKey(notes);
    if (key.empty()) {
        return {Problem::BadInput, "settings without notes"};
    }
    if (Status status = CheckText("the notes", notes, kLongestNotes); !status.ok()) {
        return status;
    }
    for (const auto& [name, value] : values) {
        if (Trimmed(name).empty()) {
            return {Problem::BadInput, "a setting without a name"};
        }
        if (Status status = CheckText("a setting's name", name, kLongestSettingName);
            !status.ok()) {
            return status;
        }
        if (Status status = CheckText("a setting's value", value, kLongestSettingValue);
            !status.ok()) {
            return status;
        }
    }
    return Write([&]() -> Status {
        for (const auto& [name, value] : values) {
            Use save(statements_->saveSetting);
            save->Bind(std::string_view(key))
                .Bind(std::string_view(name))
                .Bind(std::string_view(value));
            if (const int code = save->Run(); code != SQLITE_DONE) {
                return Failure(code);
            }
        }
        return {};
    });
}

// SQLite's data_version changes when another connection commits to the file and not for commits of
// this one, so the library's own writes are not reported. The first call only notes the number and
// returns false, so changes made before it go unreported. The new number is remembered at once, so
// a change is told a single time: readings of 5, 5, 6, 6 give false, false, true, false.
Result<bool> Library::ChangedElsewhere() {
    Result<bool> result;
    Use version(statements_->dataVersion);
    const int code = version->Step();
    if (code != SQLITE_ROW) {
        static_cast<Status&>(result) = Failure(code);
        return result;
    }
    const std::int64_t now = version->Int(0);
    result.value = dataVersion_ && *dataVersion_ != now;
    dataVersion_ = now;
    return result;
}

}  // namespace library
