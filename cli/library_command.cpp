/*
 * Lists, adds, exports and removes the riffs kept in the library file. AddTo binds the options to
 * the object's fields, and Run goes to the subcommand that was parsed. Each of the four opens the
 * file through OpenLibrary, where a file not there yet is an empty library rather than an error,
 * and library trouble goes through Tell, which prints it and gives the exit status. Export and
 * removal check what they were asked for before they write or remove anything. Results go to the
 * output stream and messages to the error stream.
 */
#include "cli/library_command.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <set>

#include "cli/cli.h"
#include "cli/file_export.h"
#include "cli/line_spool.h"
#include "cli/riff_lines.h"
#include "formats/formats.h"
#include "library/library.h"
#include "library/location.h"
#include "riffs/line_check.h"
#include "riffs/notation.h"
#include "riffs/styles.h"
#include "riffs/tunings.h"

namespace cli {
namespace {

using library::Problem;

// Ids are handled as std::int64_t, so --id stops at that type's greatest value, 2^63 - 1; a larger
// number could not be held.
constexpr std::uint64_t kLargestId = std::numeric_limits<std::int64_t>::max();

// The exit status of a library problem: 2 when the file is no library this
// program may use, or the input was refused; 1 when the library is fine but
// could not be written or read just now.
int ExitOf(const library::Status& status) {
    // The number of an error from another category, such as the system's, means something else
    // there, so it must not be cast to Problem.
    if (status.error.category() != library::ProblemCategory()) {
        return kExitWriteFailed;
    }
    switch (static_cast<Problem>(status.error.value())) {
        case Problem::CannotCreate:
        case Problem::ReadOnly:
        case Problem::Busy:
        case Problem::DiskFull:
        case Problem::InputOutput:
            return kExitWriteFailed;
        // A Problem not listed above ends here, so a new one that may pass on a second try has to
        // be added to the cases.
        default:
            return kExitUsage;
    }
}

// "toks-cli: the library FILE: the file is damaged; it is left as it is
// (database disk image is malformed)"
int Tell(const library::Status& status, const std::filesystem::path& file, std::ostream& err) {
    message(err) << "the library " << Shown(file) << ": " << status.error.message();
    if (!status.detail.empty()) {
        err << " (" << status.detail << ")";
    }
    err << '\n';
    return ExitOf(status);
}

// Three outcomes: a library; none with kExitOk, when the file does not exist yet; none with
// another status, when the trouble has been told already. A caller must look at the status before
// it takes a null library for an empty one.
struct Opened {
    std::unique_ptr<library::Library> library;  // none: no library (yet), or a problem
    std::filesystem::path file;
    int status = kExitOk;
};

// The library, made when there is none only if `make` (reading a library
// that is not there makes no file).
Opened OpenLibrary(bool make, std::ostream& err) {
    Opened opened;
    opened.file = library::DefaultLibraryPath();
    if (opened.file.empty()) {
        message(err) << "no library file: neither TOKS_LIBRARY nor a home folder is set\n";
        opened.status = kExitWriteFailed;
        return opened;
    }
    std::error_code error;
    // symlink_status does not follow links, so a link whose target is gone counts as there and
    // goes on to Open. So does a path that cannot be looked at, as its type is then not not_found.
    if (!make && std::filesystem::symlink_status(opened.file, error).type() ==
                     std::filesystem::file_type::not_found) {
        return opened;
    }
    auto result = library::Library::Open(opened.file);
    if (!result.ok()) {
        opened.status = Tell(result, opened.file, err);
        return opened;
    }
    opened.library = std::move(result.value);
    return opened;
}

// The rows of the library opened, none when there is no library yet; the
// exit status, the trouble told.
int ReadRows(const Opened& opened, std::ostream& err, std::vector<library::RiffRow>& rows) {
    if (opened.status != kExitOk) {
        return opened.status;
    }
    if (opened.library) {
        auto read = opened.library->ReadAll();
        if (!read.ok()) {
            return Tell(read, opened.file, err);
        }
        rows = std::move(read.value);
    }
    return kExitOk;
}

// A moment as the window shows it, in local time: "2025-03-14 18:02".
std::string MomentText(std::int64_t secondsSince1970) {
    // The offset is asked for the moment itself, not for now, so a riff kept in summer shows its
    // summer time in winter too.
    const std::int64_t local = secondsSince1970 + library::UtcOffsetAt(secondsSince1970);
    // Rounds down, where plain division would round towards zero. For local = -1 the day is (-1 -
    // 86399) / 86400 = -1 and the second -1 + 86400 = 86399, shown as 23:59 of the day before
    // 1970.
    const std::int64_t day = local >= 0 ? local / 86'400 : (local - 86'399) / 86'400;
    const std::int64_t second = local - day * 86'400;
    char time[8];
    std::snprintf(time, sizeof time, "%02d:%02d", static_cast<int>(second / 3600),
                  static_cast<int>(second / 60 % 60));
    return library::DayText(day) + " " + time;
}

// "0:12:30"
std::string DurationText(double seconds) {
    // Rounded to whole seconds before it is split, so a part cannot come out as 60: 59.6 becomes
    // 60 and reads 0:01:00. The hours are not cut at 24.
    const auto whole = static_cast<long long>(std::llround(seconds));
    char text[32];
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", whole / 3600, whole / 60 % 60,
                  whole % 60);
    return text;
}

// A text on one line of a tab-separated list: tabs, line ends, backslashes
// and other control characters written as escapes.
std::string OnOneLine(std::string_view text) {
    std::string shown;
    for (const char c : text) {
        // Where char is signed, the bytes of UTF-8 letters are negative and would pass for control
        // characters below 0x20; as unsigned they are 0x80 or more and go through unchanged.
        const auto byte = static_cast<unsigned char>(c);
        // The backslash is escaped too, or a text holding a backslash and a t would read the same
        // as one holding a tab.
        if (c == '\\') {
            shown += "\\\\";
        } else if (c == '\t') {
            shown += "\\t";
        } else if (c == '\n') {
            shown += "\\n";
        } else if (c == '\r') {
            shown += "\\r";
        } else if (byte < 0x20 || byte == 0x7f) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%02x", byte);
            shown += escape;
        } else {
            shown += c;
        }
    }
    return shown;
}

// A JSON string: quotes, backslashes and control characters escaped; the
// library's texts are UTF-8 and go as they are.
std::string Json(std::string_view text) {
    std::string json = "\"";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
            case '"':
                json += "\\\"";
                break;
            case '\\':
                json += "\\\\";
                break;
            case '\n':
                json += "\\n";
                break;
            case '\r':
                json += "\\r";
                break;
            case '\t':
                json += "\\t";
                break;
            default:
                if (byte < 0x20) {
                    char escape[8];
                    std::snprintf(escape, sizeof escape, "\\u%04x", byte);
                    json += escape;
                } else {
                    json += c;
                }
        }
    }
    return json + "\"";
}

// For values a riff may lack: null keeps "not known" apart from 0. A plain string goes to the
// overload above, as T cannot be deduced from it.
template <typename T>
std::string Json(const std::optional<T>& value) {
    return value ? std::to_string(*value) : "null";
}

std::string JsonSeconds(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", seconds);
    std::string number = text;
    // The three decimals put a point before the zeros that are cut, so those of the whole part
    // stay: 750.5 goes from 750.500 to 750.5, and 100 from 100.000 over "100." to 100.
    number.erase(number.find_last_not_of('0') + 1);
    if (number.back() == '.') {
        number.pop_back();
    }
    return number;
}

// Builds the object on a single line. Unlike the tab-separated list, it gives the line with its
// last blank, the moment both as seconds and as local text, and a best tempo of 0 as 0; a riff not
// practised has null for lastPracticed.
std::string JsonOf(const library::RiffRow& row) {
    const library::KeptRiff& riff = row.riff;
    const library::Origin& origin = riff.origin;
    std::string tags;
    for (const std::string& tag : riff.tags) {
        tags += (tags.empty() ? "" : ", ") + Json(tag);
    }
    return "{\"id\": " + std::to_string(riff.id) + ", \"name\": " + Json(riff.name) +
           ", \"line\": " + Json(riff.Line()) + ", \"tuning\": " + Json(riff.tuning) +
           ", \"scale\": " + Json(riff.scale) + ", \"key\": " + Json(riff.key) +
           ", \"style\": " + Json(riff.style) + ", \"bars\": " + Json(riff.bars) +
           ", \"keptAt\": " + std::to_string(riff.keptAt) +
           ", \"kept\": " + Json(MomentText(riff.keptAt)) +
           ", \"origin\": {\"runSecond\": " + Json(origin.runSecond) +
           ", \"runIndex\": " + Json(origin.runIndex) +
           ", \"noteCount\": " + Json(origin.noteCount) +
           ", \"parentId\": " + Json(origin.parentId) +
           ", \"parentNotes\": " + Json(origin.parentNotes) +
           ", \"variationSeed\": " + Json(origin.variationSeed) +
           ", \"variationStep\": " + Json(origin.variationStep) +
           "}, \"note\": " + Json(riff.note) + ", \"tags\": [" + tags +
           "], \"practice\": {\"takes\": " + std::to_string(row.practice.takes) +
           ", \"bestTempo\": " + std::to_string(row.practice.bestTempo) +
           ", \"seconds\": " + JsonSeconds(row.practice.seconds) + ", \"lastPracticed\": " +
           (row.practice.lastPracticed > 0 ? std::to_string(row.practice.lastPracticed)
                                           : std::string("null")) +
           "}}";
}

// Nine columns whatever the riff holds: its texts go through OnOneLine, so a tab or line end
// inside a note cannot shift a column or start a new row. The order must match the one given in
// the help of list.
std::string ListLineOf(const library::RiffRow& row) {
    const library::KeptRiff& riff = row.riff;
    std::string tags;
    for (const std::string& tag : riff.tags) {
        tags += (tags.empty() ? "" : ",") + OnOneLine(tag);
    }
    std::string line = riff.Line();
    line.erase(line.find_last_not_of(' ') + 1);
    return std::to_string(riff.id) + '\t' + OnOneLine(line) + '\t' + OnOneLine(riff.tuning) + '\t' +
           OnOneLine(riff.style) + '\t' + MomentText(riff.keptAt) + '\t' +
           (row.practice.bestTempo > 0 ? std::to_string(row.practice.bestTempo) : "-") + '\t' +
           DurationText(row.practice.seconds) + '\t' + tags + '\t' + OnOneLine(riff.note);
}

// The line of a kept riff as the lists show it: without its last blank.
std::string Shown(const library::KeptRiff& riff) {
    std::string line = riff.Line();
    // For a line of blanks alone find_last_not_of gives npos, and npos + 1 wraps to 0, so the
    // whole text is erased.
    line.erase(line.find_last_not_of(' ') + 1);
    return line;
}

// The output's end: false, told unless the reader went, when it failed.
bool Finished(std::ostream& out, std::ostream& err, const char* what) {
    bool readerGone = false;
    if (Flush(out, readerGone)) {
        return true;
    }
    if (!readerGone) {
        message(err) << "could not write " << what << " to standard output\n";
    }
    return false;
}

}  // namespace

// The parser keeps references to this object's fields, so the object has to stay in place until
// the command has run.
CLI::App* LibraryCommand::AddTo(CLI::App& app) {
    command = app.add_subcommand(
        "library",
        "The riff library the window keeps riffs in (the file TOKS_LIBRARY names, else "
        "library.sqlite3 in the TOKS folder of the user's data folder): list, add, export or "
        "remove kept riffs.");
    // Exactly one subcommand must be given, which lets Run take removal as the case left over.
    command->require_subcommand(1, 1);

    list = command->add_subcommand(
        "list",
        "Print the kept riffs in the order they were kept, one a line: id, line, tuning, "
        "style, when kept, best clean tempo (- for none), practice time, tags and note, apart "
        "by tabs (tabs, line ends and backslashes in them written as \\t, \\n and \\\\).");
    list->add_flag("--json", json,
                   "Print every kept riff as a JSON object in a JSON array instead: all it "
                   "holds, how it was made and its practice");

    add = command->add_subcommand(
        "add",
        "Keep the riff lines of a file in the library, with the choice they were made in, and "
        "print each riff's id and line. A riff kept before with the same notes in the same "
        "tuning is not kept again: its id is printed.");
    add->add_option("--lines", linesSource,
                    "Text file of riff lines, one per line; - reads standard input")
        ->type_name("FILE")
        ->required();
    AddTuningOption(*add, tuningName, "the riffs are played in");
    CLI::Option* scale =
        add->add_option("--scale", scaleName,
                        "The scale the riffs were made in, of --key: " + riffs::ScaleIds() +
                            " (default all)")
            ->type_name("NAME")
            ->check(OneOf(riffs::FindScale, riffs::ScaleIds(), "scale"));
    // FindKey gives an index, negative for an unknown note, so it is wrapped to answer yes or no;
    // 0 is a valid key. Without --scale the parser refuses --key.
    add->add_option("--key", keyName,
                    "Key note of --scale: " + riffs::KeyNames() +
                        " (flats such as Bb are taken "
                        "too; default E)")
        ->type_name("NOTE")
        ->check(OneOf([](const std::string& name) { return riffs::FindKey(name) >= 0; },
                      riffs::KeyNames(), "key"))
        ->needs(scale);
    add->add_option("--style", styleName,
                    "The style the riffs were made in: " + riffs::StyleIds() + " (default classic)")
        ->type_name("NAME")
        ->check(OneOf(riffs::FindStyle, riffs::StyleIds(), "style"));
    // The range lets 3 through, which RunAdd refuses by IsBarCount. The option's pointer is kept
    // so that RunAdd can tell --bars given from its default.
    barsOption = add->add_option("--bars", bars,
                                 "The bars of a riff of a style counted in bars: 1, 2 or 4 "
                                 "(default 2)")
                     ->type_name("N")
                     ->transform(WholeNumber(1, 4));
    add->add_option("--note", note, "A note kept with each riff")->type_name("TEXT");
    add->add_option("--tag", tags, "A tag of each riff; give it again for more")->type_name("TAG");

    exporting = command->add_subcommand(
        "export",
        "Write kept riffs (all, or those of --id) as files, as the export command does: "
        "PATH(RiffK) and the format's extension, each in the tuning it was kept in; riffs of "
        "one name are told apart by their ids, PATH(RiffK-idN). Print each path written.");
    formatName = std::string(formats::Default().id);
    std::string formatHelp;
    for (const formats::Format& format : formats::All()) {
        formatHelp += (formatHelp.empty() ? "" : "; ") + std::string(format.id) + ": " +
                      std::string(format.files) +
                      (&format == &formats::Default() ? " (default)" : "");
    }
    // RunExport relies on this check: it uses what Find gives for the name without a test for
    // null.
    exporting->add_option("--format", formatName, formatHelp)
        ->type_name("FORMAT")
        ->check(CLI::IsMember(formats::Words(&formats::Format::id)));
    exporting
        ->add_option("--out", outPath, "Path the file names are built from; its folder must exist")
        ->type_name("PATH")
        ->required()
        ->check(OutPathProblem, "", "PATH");
    exporting->add_option("--id", exportIds, "The id of a riff to write; give it again for more")
        ->type_name("N")
        ->transform(WholeNumber(1, kLargestId));

    remove = command->add_subcommand(
        "remove",
        "Remove kept riffs from the library and print each one's id and line. Their practice "
        "history stays, for the riff kept again.");
    // Required, unlike the --id of export: leaving the ids out is refused here and does not stand
    // for the whole library.
    remove->add_option("--id", removeIds, "The id of a riff to remove; give it again for more")
        ->type_name("N")
        ->required()
        ->transform(WholeNumber(1, kLargestId));
    return command;
}

int LibraryCommand::Run(const Invocation& io) const {
    if (list->parsed()) {
        return RunList(io);
    }
    if (add->parsed()) {
        return RunAdd(io);
    }
    if (exporting->parsed()) {
        return RunExport(io);
    }
    return RunRemove(io);
}

int LibraryCommand::RunList(const Invocation& io) const {
    // With no library file yet, the rows stay empty and the command succeeds, printing nothing, or
    // [] with --json.
    const Opened opened = OpenLibrary(false, io.err);
    std::vector<library::RiffRow> rows;
    if (const int status = ReadRows(opened, io.err, rows); status != kExitOk) {
        return status;
    }
    if (json) {
        io.out << '[';
        for (std::size_t i = 0; i < rows.size(); ++i) {
            io.out << (i == 0 ? "\n  " : ",\n  ") << JsonOf(rows[i]);
        }
        io.out << (rows.empty() ? "]\n" : "\n]\n");
    } else {
        for (const library::RiffRow& row : rows) {
            io.out << ListLineOf(row) << '\n';
        }
    }
    return Finished(io.out, io.err, "the riffs") ? kExitOk : kExitWriteFailed;
}

int LibraryCommand::RunAdd(const Invocation& io) const {
    const riffs::Style& style = *riffs::FindStyle(styleName);
    if (barsOption->count() > 0 && !riffs::IsCountedInBars(style)) {
        message(io.err) << "--bars is for a style counted in bars (" << riffs::StyleIds()
                        << " but classic); a classic riff is counted in notes\n";
        return kExitUsage;
    }
    if (barsOption->count() > 0 && !riffs::IsBarCount(bars)) {
        message(io.err) << "--bars must be 1, 2 or 4, not " << bars << '\n';
        return kExitUsage;
    }
    // The lines are read and checked before the library is opened, as opening makes the file when
    // there is none: a bad input leaves no new library behind.
    LineSpool lines;
    if (const ReadLines read = ReadRiffLines(linesSource, io.in, io.err, lines);
        read.status != kExitOk) {
        return read.status;
    }
    const Opened opened = OpenLibrary(true, io.err);
    // As a missing file is made here, a null library means trouble that was told, and the status
    // is not kExitOk.
    if (!opened.library) {
        return opened.status;
    }
    library::Library& store = *opened.library;
    // One record serves all the lines: the choice, moment, note and tags are set once, and the
    // loop replaces the name and the notes. The riffs of one run thus share the same keptAt.
    library::KeptRiff kept;
    kept.tuning = tuningName;
    kept.scale = scaleName;
    // Stored in the table's spelling rather than as typed, so a key given as a flat and the same
    // key given as a sharp are kept alike.
    kept.key = std::string(riffs::kNoteNames[static_cast<std::size_t>(riffs::FindKey(keyName))]);
    kept.style = styleName;
    // For a style counted in notes the bars stay as a new KeptRiff has them, rather than holding a
    // default that says nothing about the riff.
    if (riffs::IsCountedInBars(style)) {
        kept.bars = barsOption->count() > 0 ? bars : riffs::kDefaultBars;
    }
    kept.keptAt = io.clockSeconds();
    kept.note = note;
    kept.tags = tags;
    std::uint64_t done = 0;
    int status = kExitOk;
    lines.ForEach([&](const LineSpool::Line& read) {
        const std::string line(read.text);
        kept.name = riffs::RiffNameOf(line);
        // Skips the colon and the blank after it: in "Riff12: ..." the colon is at 6 and the notes
        // start at 8. ReadRiffLines has checked the lines, so the colon is there.
        kept.notes = line.substr(line.find(':') + 2);
        // Kept once per tuning, as the window keeps it.
        const auto same = store.KeptWithNotes(kept.notes);
        if (!same.ok()) {
            status = Tell(same, opened.file, io.err);
            return false;
        }
        std::optional<std::int64_t> id;
        // The same notes may be kept in several tunings, so each match is fetched to compare its
        // own. A riff that comes twice in the input finds its first copy here and is not kept
        // again.
        for (const std::int64_t other : same.value) {
            const auto found = store.Find(other);
            if (found.ok() && found.value && found.value->tuning == kept.tuning) {
                id = other;
                message(io.err) << (linesSource == "-" ? "standard input" : linesSource)
                                << ": line " << read.number << ": " << kept.name
                                << " is kept already, as " << other << '\n';
                break;
            }
        }
        if (!id) {
            const auto added = store.Keep(kept);
            if (!added.ok()) {
                status = Tell(added, opened.file, io.err);
                return false;
            }
            id = added.value;
        }
        // Counts the riffs that were kept before as well as the new ones, so "2 of 5" in the
        // message below tells how many of the input's riffs the library holds.
        ++done;
        io.out << *id << '\t' << Shown(kept) << '\n';
        return true;
    });
    if (status != kExitOk && done > 0) {
        message(io.err) << "stopped: " << done << " of " << lines.Count()
                        << (lines.Count() == 1 ? " riff is" : " riffs are") << " kept\n";
    }
    // Lost output makes the run fail even when the riffs were stored; they stay in the library,
    // and adding the same file again prints their ids.
    if (!Finished(io.out, io.err, "the riffs kept")) {
        return kExitWriteFailed;
    }
    return status;
}

int LibraryCommand::RunExport(const Invocation& io) const {
    const Opened opened = OpenLibrary(false, io.err);
    std::vector<library::RiffRow> rows;
    if (const int status = ReadRows(opened, io.err, rows); status != kExitOk) {
        return status;
    }
    std::vector<library::KeptRiff> riffs;
    if (exportIds.empty()) {
        // The rows are not used again on this path, so the riffs can be moved out of them. The
        // other path keeps pointers into the rows and copies instead.
        for (library::RiffRow& row : rows) {
            riffs.push_back(std::move(row.riff));
        }
    } else {
        std::map<std::int64_t, const library::KeptRiff*> byId;
        for (const library::RiffRow& row : rows) {
            byId[row.riff.id] = &row.riff;
        }
        std::set<std::int64_t> taken;
        for (const std::int64_t id : exportIds) {
            const auto found = byId.find(id);
            if (found == byId.end()) {
                message(io.err) << "no kept riff has the id " << id << "; nothing is written\n";
                return kExitUsage;
            }
            // An id given twice is written once, and the files follow the order of the command
            // line: --id 7 --id 3 --id 7 gives 7, then 3.
            if (taken.insert(id).second) {
                riffs.push_back(*found->second);
            }
        }
    }
    // Reached with no --id alone, as an id given has either added a riff or ended the run. A
    // library file that does not exist yet ends here too.
    if (riffs.empty()) {
        message(io.err) << "the library holds no riffs\n";
        return kExitUsage;
    }
    // A library file may have been changed by other programs: a kept riff
    // whose line is no riff line (its name, which names its file, above all)
    // is told, and nothing is written.
    for (const library::KeptRiff& riff : riffs) {
        std::string line = riff.Line();
        // Whatever blanks or tabs end the line are replaced by the single blank a riff line ends
        // with, so a difference there does not count as a problem.
        line.erase(line.find_last_not_of(" \t") + 1);
        line += ' ';
        if (const std::string problem = riffs::RiffLineProblem(line); !problem.empty()) {
            message(io.err) << "the library " << Shown(opened.file) << ": the riff of id "
                            << riff.id << " is no riff line (" << problem
                            << "); nothing is written\n";
            return kExitUsage;
        }
    }
    // Riffs of one name would write one file: each is told apart by its id.
    std::map<std::string, int> names;
    // Counted before the first file is named, so the first riff of a shared name gets its id as
    // well: two riffs named Riff1 with the ids 4 and 9 become PATH(Riff1-id4) and PATH(Riff1-id9).
    for (const library::KeptRiff& riff : riffs) {
        ++names[riff.name];
    }
    const formats::Format& format = *formats::Find(formatName);
    // The riff being written sets this, and the maker reads it through a reference to the pointer.
    // That works because take calls bytesOf before it returns; were the bytes made later, a file
    // could get the tuning of a riff after it.
    const riffs::Tuning* tuning = &riffs::StandardTuning();
    const FileMaker maker{format.extension,
                          [&format, &tuning](const std::string& line) {
                              // Kept riffs are written at the fixed tempo kQuartersPerMinute; this
                              // subcommand has no options for a tempo or a backing.
                              return format.bytesOf(line, {riffs::kQuartersPerMinute, tuning});
                          },
                          nullptr};
    return WriteNamedRiffFiles(
        PathOf(outPath), maker, riffs.size(),
        [&](const std::function<bool(const std::string&, const std::string&)>& take) {
            for (const library::KeptRiff& riff : riffs) {
                const riffs::Tuning* own = riffs::FindTuning(riff.tuning);
                // A tuning name this program does not know falls back to standard tuning, so such
                // a riff is still written and does not stop the export.
                tuning = own != nullptr ? own : &riffs::StandardTuning();
                const std::string name =
                    names[riff.name] > 1 ? riff.name + "-id" + std::to_string(riff.id) : riff.name;
                // False once the list of paths cannot be printed or the disk is full. Returning is
                // enough, as WriteNamedRiffFiles then tells the trouble and gives the status.
                if (!take(riff.Line(), name)) {
                    return;
                }
            }
        },
        io.out, io.err);
}

int LibraryCommand::RunRemove(const Invocation& io) const {
    const Opened opened = OpenLibrary(false, io.err);
    if (opened.status != kExitOk) {
        return opened.status;
    }
    // Every id is checked before any riff goes.
    for (const std::int64_t id : removeIds) {
        std::optional<library::KeptRiff> found;
        // Without a library file nothing is looked up and the first id is reported as unknown. As
        // --id is required, the loop that removes is reached with a library open.
        if (opened.library) {
            auto result = opened.library->Find(id);
            if (!result.ok()) {
                return Tell(result, opened.file, io.err);
            }
            found = std::move(result.value);
        }
        if (!found) {
            message(io.err) << "no kept riff has the id " << id << "; nothing is removed\n";
            return kExitUsage;
        }
    }
    std::set<std::int64_t> removed;
    for (const std::int64_t id : removeIds) {
        // An id given twice passes the check above both times, but its riff is gone after the
        // first removal, so the second is skipped.
        if (!removed.insert(id).second) {
            continue;
        }
        auto gone = opened.library->Remove(id);
        if (!gone.ok()) {
            const int status = Tell(gone, opened.file, io.err);
            // The riffs removed before the trouble stay removed, so their lines are still flushed
            // out. The result is dropped because the status already tells of a failure.
            Finished(io.out, io.err, "the riffs removed");
            return status;
        }
        // Remove hands back the riff it took out, so its line can still be printed once the
        // library no longer holds it.
        io.out << id << '\t' << Shown(gone.value) << '\n';
    }
    return Finished(io.out, io.err, "the riffs removed") ? kExitOk : kExitWriteFailed;
}

}  // namespace cli
