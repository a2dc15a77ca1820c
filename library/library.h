// The riff library: the riffs a guitarist kept, how each was made, a note
// and tags, the practice history of every riff practised and the practice
// settings last used with it, in one SQLite file (DefaultLibraryPath()).
// No Qt: the window and toks-cli use it alike, each with a connection of
// its own, at the same time if need be.
//
// How to use it:
//   auto opened = library::Library::Open(library::DefaultLibraryPath());
//   if (!opened.ok()) { tell opened.error (a library::Problem) and go on without it }
//   library::Library& store = *opened.value;
//   store.Keep(riff); store.ReadAll(); store.LogTake(take); ...
// Every call returns a Status or Result: a Problem and a detail on failure,
// never an exception, and a failed write changes nothing. The window shows
// rows from ReadAll() through a Catalogue (catalogue.h), which filters and
// sorts them in memory; ChangedElsewhere() says when another program wrote
// the library, so the rows are read again.
//
// Durability: every write is one transaction, in write-ahead-log mode with
// full syncing, so a write that returned ok survives a crash of the program
// and a power cut, and a program killed during a write loses that write
// only. A second program that writes meanwhile waits for the first (up to
// OpenOptions::busyTimeout) and then reports Problem::Busy.
//
// Riffs are matched by their notes: the text of a line after "RiffN: ",
// taken token by token (NotesKey). Practice takes and settings belong to
// notes, not to a kept riff, so a riff practised before it was kept, or
// found again in a later run, has its history and settings, and a removed
// riff brought back (Restore) has them still.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "library/problems.h"

struct sqlite3;

namespace library {

// Limits of what is stored, in bytes of UTF-8 (BadInput beyond them).
inline constexpr std::size_t kLongestName = 200;
inline constexpr std::size_t kLongestNotes = 8192;
inline constexpr std::size_t kLongestNote = 20000;
inline constexpr std::size_t kLongestTag = 100;
inline constexpr std::size_t kMostTags = 50;
inline constexpr std::size_t kLongestSettingName = 100;
inline constexpr std::size_t kLongestSettingValue = 1000;

// The riff's notes of a line or of its notes text, as riffs are matched:
// the text after the first ":" (when there is one), its tokens joined by
// one blank. "Riff7: E(1/4)  G#(1/8) " and "E(1/4) G#(1/8)" give
// "E(1/4) G#(1/8)".
std::string NotesKey(std::string_view lineOrNotes);

// How a kept riff was made: enough to make it again.
struct Origin {
    // A riff of a generated run: the clock second the run began with (its
    // first seed), its place in the run from 1, and the note count chosen.
    std::optional<std::uint32_t> runSecond;
    std::optional<int> runIndex;
    std::optional<int> noteCount;
    // A variation: the kept riff it was made from (which may since have
    // been removed, and be restored), and that riff's notes, kept or not;
    // the seed and the step of the walk of variations that made it.
    std::optional<std::int64_t> parentId;
    std::string parentNotes;
    std::optional<std::uint32_t> variationSeed;
    std::optional<int> variationStep;

    friend bool operator==(const Origin&, const Origin&) = default;
};

struct KeptRiff {
    std::int64_t id = 0;  // given by Keep; never given again to another riff
    std::string name;     // "Riff7", as in its line
    std::string notes;    // its line after "Riff7: ", as it was
    // What was in force when it was kept, as toks-cli and the settings
    // spell them: the tuning ("drop-d"), the scale ("minor-pentatonic"), the
    // key note ("E" to "D#") and the generator's style ("classic").
    std::string tuning = "e-standard";
    std::string scale = "all";
    std::string key = "E";
    std::string style = "classic";
    std::optional<int> bars;  // the style's bars per riff, where riffs are counted in bars
    std::int64_t keptAt = 0;  // seconds since 1970, UTC
    Origin origin;
    std::string note;               // free text
    std::vector<std::string> tags;  // each trimmed, no two equal, in the order given

    std::string Line() const { return name + ": " + notes; }
    friend bool operator==(const KeptRiff&, const KeptRiff&) = default;
};

// One take in the Practice window that played at least one whole pass.
struct Take {
    std::string notes;           // the riff's notes (or its line)
    std::int64_t startedAt = 0;  // seconds since 1970, UTC
    int utcOffset = 0;           // seconds east of UTC where it was played (UtcOffsetAt)
    // The tempi of its whole passes: the first, the highest (the take's best
    // clean tempo: the fastest the riff was played through to its end) and
    // the last; one tempo for a take at one tempo, the trainer's way up (or
    // down) with the trainer.
    int firstTempo = 0;
    int bestTempo = 0;
    int lastTempo = 0;
    bool trainer = false;  // the speed trainer led the tempo
    int passes = 0;        // whole passes played
    double seconds = 0;    // time it played, count-in included

    // Counts a whole pass heard at a tempo.
    void AddPass(int tempo);
    friend bool operator==(const Take&, const Take&) = default;
};

// What the practice of a riff's notes adds up to.
struct PracticeSummary {
    int takes = 0;
    // The best clean tempo: the highest tempo at which a whole pass was
    // played, over all takes; 0 before the first.
    int bestTempo = 0;
    double seconds = 0;              // all practice time
    std::int64_t lastPracticed = 0;  // when the last take began; 0 before the first

    friend bool operator==(const PracticeSummary&, const PracticeSummary&) = default;
};

// A day of practice, for the plot of tempo over the days.
struct PracticeDay {
    std::int64_t day = 0;  // days since 1970-01-01 in the time of the takes' place
    int bestTempo = 0;     // the best clean tempo of that day's takes
    double seconds = 0;
    int takes = 0;

    friend bool operator==(const PracticeDay&, const PracticeDay&) = default;
};
// "2025-03-14" for a day number.
std::string DayText(std::int64_t day);

struct History {
    std::vector<Take> takes;  // oldest first
    PracticeSummary summary;
    std::vector<PracticeDay> days;  // one per day with a take, oldest first
};

// A row of the Library window: the riff and its practice.
struct RiffRow {
    KeptRiff riff;
    PracticeSummary practice;
};

// The kept riffs joined by variation: the riff a family grew from, then
// depth first each riff's variations, each with its generation (0 for the
// first riff).
struct FamilyMember {
    KeptRiff riff;
    int generation = 0;
};

// Practice settings by name, each a text: extensible without changing the
// file, and a newer program's settings survive an older one's saving (see
// practice_values.h for the names the Practice window uses).
using SettingValues = std::map<std::string, std::string, std::less<>>;

struct OpenOptions {
    // How long a write waits for another program's write to end.
    std::chrono::milliseconds busyTimeout{3000};
};

class Library {
public:
    // Opens the library file, making it when there is none: checks the path
    // first (CheckLibraryPath), brings an older library up to date, and
    // refuses what is not a library of this program, never changing it. A
    // read-only library opens for reading (IsReadOnly()); its writes give
    // Problem::ReadOnly.
    static Result<std::unique_ptr<Library>> Open(const std::filesystem::path& file,
                                                 const OpenOptions& options = {});
    ~Library();
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;

    const std::filesystem::path& File() const { return file_; }
    bool IsReadOnly() const { return readOnly_; }

    // Keeps a riff (its id and tags as given are ignored / stored); returns
    // its new id. The same notes may be kept more than once (in another
    // tuning, say): KeptWithNotes finds them.
    Result<std::int64_t> Keep(const KeptRiff& riff);
    Status SetNote(std::int64_t id, std::string_view note);
    // Replaces the riff's tags: trimmed, empty ones dropped, the first of
    // equal ones kept.
    Status SetTags(std::int64_t id, std::span<const std::string> tags);
    // Removes a riff and gives it back whole, for Restore to put back with
    // the same id (undo). Its practice history and settings stay.
    Result<KeptRiff> Remove(std::int64_t id);
    Status Restore(const KeptRiff& removed);

    Result<std::optional<KeptRiff>> Find(std::int64_t id);
    Result<std::vector<std::int64_t>> KeptWithNotes(std::string_view notes);
    // Every kept riff with its practice, in the order they were kept.
    Result<std::vector<RiffRow>> ReadAll();
    Result<std::vector<FamilyMember>> FamilyOf(std::int64_t id);

    // Logs a practice take of a riff's notes, kept or not. A take with no
    // whole pass is not logged (and that is no failure).
    Status LogTake(const Take& take);
    Result<History> HistoryOf(std::string_view notes);

    // The practice settings last saved for a riff's notes (none: empty).
    Result<SettingValues> SettingsOf(std::string_view notes);
    // Saves the given settings; settings of other names stay as they are.
    Status SaveSettings(std::string_view notes, const SettingValues& values);

    // Whether another connection (another window, toks-cli) changed the
    // library since this one last asked (the first call says false).
    Result<bool> ChangedElsewhere();

    // The version of the tables this program writes; the file keeps its
    // own (and an older one is brought up to it when opened).
    static int SchemaVersion();

private:
    class Statements;
    Library(sqlite3* database, std::filesystem::path file, bool readOnly);

    Status Write(const std::function<Status()>& change);
    Status Failure(int code) const;
    Status Refusal() const;

    sqlite3* database_;
    std::filesystem::path file_;
    bool readOnly_;
    std::unique_ptr<Statements> statements_;
    std::optional<std::int64_t> dataVersion_;
};

}  // namespace library
