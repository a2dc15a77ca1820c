#include "cli/cli.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <istream>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include <CLI/CLI.hpp>

#include "cli/line_reader.h"
#include "cli/line_spool.h"
#include "cli/riff_line_check.h"
#include "cli/riff_number_set.h"
#include "gp4/song_file.h"
#include "midi/midi_file.h"
#include "musicxml/musicxml_file.h"
#include "riffs/backing.h"
#include "riffs/beats.h"
#include "riffs/generator.h"
#include "riffs/notation.h"
#include "saving/safe_writer.h"
#include "sound/synthesizer.h"
#include "tab/tab.h"

#ifndef TOKS_VERSION
#error "TOKS_VERSION must be defined by the build"
#endif

namespace cli {
namespace {

// Arguments and paths are UTF-8 text (on Windows the program's arguments are
// made so, see main.cpp); a path is built from and shown as UTF-8, so names
// in any script work on every system.
std::filesystem::path PathOf(const std::string& utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string Shown(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

constexpr std::string_view kProgram = "toks-cli";
constexpr std::int64_t kLargestRiffNumber = std::numeric_limits<std::int32_t>::max();
constexpr std::uint64_t kLargestSeed = std::numeric_limits<std::uint32_t>::max();
// Bad lines of a --lines file reported one by one before the rest is counted.
constexpr std::size_t kReportedBadLines = 10;
// The outcome is settled by the first bad line; counting goes on a while so
// the user learns how bad the file is, but an endless stream of bad lines
// (/dev/urandom) is not read for ever.
constexpr std::size_t kMostBadLinesRead = 1000;
// Likewise for lines whose riff name came before: every file would be
// written over by the next of its name.
constexpr std::size_t kMostRepeatedLinesRead = 1000;
constexpr std::string_view kStandardInputName = "-";

// A one-line message on the error stream, prefixed with the program name.
std::ostream& message(std::ostream& err) {
    return err << kProgram << ": ";
}

// A whole decimal number from `lowest` to `highest`, leading zeros allowed.
// Left alone, CLI11 reads numbers with strtoll in base 0, so it would take
// "0x10", "010" as octal, "+5", " 5", and "-3" for a count; this check lets
// only digits through, drops leading zeros so the conversion that follows
// reads plain decimal, and checks the range so the conversion cannot fail.
CLI::Validator WholeNumber(std::uint64_t lowest, std::uint64_t highest) {
    return CLI::Validator(
        [lowest, highest](std::string& text) -> std::string {
            const std::string wanted = "must be a whole number from " + std::to_string(lowest) +
                                       " to " + std::to_string(highest) + ", not \"" + text + "\"";
            if (text.empty() || !std::all_of(text.begin(), text.end(),
                                             [](char c) { return c >= '0' && c <= '9'; })) {
                return wanted;
            }
            const std::size_t significant = text.find_first_not_of('0');
            const std::string digits =
                significant == std::string::npos ? "0" : text.substr(significant);
            // Twenty digits may already overflow 64 bits; no limit here has
            // more than ten.
            if (digits.size() > 19) {
                return wanted;
            }
            const std::uint64_t value = std::stoull(digits);
            if (value < lowest || value > highest) {
                return wanted;
            }
            text = digits;
            return {};
        },
        "", "whole number");
}

// A generated batch: riff i (from 0) is drawn after reseeding with seed + i
// and numbered first + i, one riff at a time, so a large batch is never held
// in memory.
struct Batch {
    int notes = riffs::kMaxNotes;
    int count = 8;
    std::uint32_t seed = 0;
    std::int32_t first = 1;
    // With --riff: only that riff of the run (from 1), made as the run makes
    // it; 0 for the whole run.
    std::int32_t only = 0;
    // The notes the roots are drawn from: all twelve unless --key and
    // --scale narrow them.
    riffs::NotePool pool;
};

void ForEachRiffLine(const Batch& batch, const std::function<void(const std::string&)>& take) {
    if (batch.only > 0) {
        take(riffs::RiffLineOfRun(batch.seed, batch.notes, batch.only, batch.first, batch.pool));
        return;
    }
    riffs::ForEachRiffLine(batch.seed, batch.notes, batch.count, batch.first, take, batch.pool);
}

// A check that a name is one of a table's ids, naming them all when not.
template <typename Find>
CLI::Validator OneOf(Find find, const std::string& ids, const std::string& what) {
    return CLI::Validator(
        [find, ids, what](std::string& text) -> std::string {
            return find(text) ? std::string()
                              : "unknown " + what + " \"" + text + "\"; one of: " + ids;
        },
        "", what);
}

// The options that describe a generated batch, shared by both commands.
struct BatchOptions {
    Batch batch;
    CLI::Option* notes = nullptr;
    CLI::Option* count = nullptr;
    CLI::Option* seed = nullptr;
    CLI::Option* first = nullptr;
    CLI::Option* only = nullptr;
    std::string keyName = "E";
    std::string scaleName = "all";
    CLI::Option* key = nullptr;
    CLI::Option* scale = nullptr;

    void AddTo(CLI::App& command) {
        notes = command.add_option("--notes", batch.notes, "Notes per riff (1 to 8, default 8)")
                    ->type_name("N")
                    ->transform(WholeNumber(riffs::kMinNotes, riffs::kMaxNotes));
        count = command.add_option("--count", batch.count, "Number of riffs (default 8)")
                    ->type_name("C")
                    ->transform(WholeNumber(1, kLargestRiffNumber));
        seed = command
                   .add_option("--seed", batch.seed,
                               "Seed of the first riff, 0 to 4294967295 (default: the clock, "
                               "in Unix seconds). Riff i takes its notes from seed S + i - 1 and "
                               "carries its durations on from the riffs before it; --riff i "
                               "makes it again alone")
                   ->type_name("S")
                   ->transform(WholeNumber(0, kLargestSeed));
        first = command.add_option("--first", batch.first, "Number of the first riff (default 1)")
                    ->type_name("K")
                    ->transform(WholeNumber(1, kLargestRiffNumber));
        only = command
                   .add_option("--riff", batch.only,
                               "Make only riff I of the run (from 1), exactly as the whole run "
                               "makes it and with its name; instead of --count")
                   ->type_name("I")
                   ->transform(WholeNumber(1, kLargestRiffNumber))
                   ->excludes(count);
        scale = command
                    .add_option("--scale", scaleName,
                                "Draw the roots from a scale of --key only: " + riffs::ScaleIds() +
                                    " (default all: every note, the riffs of older versions)")
                    ->type_name("NAME")
                    ->check(OneOf(riffs::FindScale, riffs::ScaleIds(), "scale"));
        key = command
                  .add_option("--key", keyName,
                              "Key note of --scale: " + riffs::KeyNames() +
                                  " (flats such as Bb are taken too; default E)")
                  ->type_name("NOTE")
                  ->check(OneOf([](const std::string& name) { return riffs::FindKey(name) >= 0; },
                                riffs::KeyNames(), "key"))
                  ->needs(scale);
    }

    // The checks that span options; an empty string when all is well.
    std::string Problem() const {
        const bool alone = batch.only > 0;
        const std::int64_t last = static_cast<std::int64_t>(batch.first) +
                                  static_cast<std::int64_t>(alone ? batch.only : batch.count) - 1;
        if (last > kLargestRiffNumber) {
            return "--first " + std::to_string(batch.first) +
                   (alone ? " with --riff " + std::to_string(batch.only)
                          : " with --count " + std::to_string(batch.count)) +
                   " would number the last riff " + std::to_string(last) + ", above " +
                   std::to_string(kLargestRiffNumber);
        }
        return {};
    }

    // Resolves the seed from the clock when none was given, and reports the
    // seed used so the batch can be made again.
    Batch Resolve(const std::function<std::uint32_t()>& clockSeconds, std::ostream& err) const {
        Batch resolved = batch;
        resolved.pool = riffs::NotePool(*riffs::FindScale(scaleName), riffs::FindKey(keyName));
        if (seed->count() == 0) {
            resolved.seed = clockSeconds();
        }
        message(err) << "seed " << resolved.seed << '\n';
        return resolved;
    }
};

// Thrown from inside a riff loop to leave it once the output has failed.
struct StopGenerating {};

// How often a long run checks that its output still goes somewhere: a
// standard output that fails (a full disk, a closed pipe) stops the run
// within this many lines instead of running to the end for nothing.
constexpr int kLinesBetweenChecks = 1024;

volatile std::sig_atomic_t readerGoneNoted = 0;

// Flushes the standard output; false when it failed. A reader that went
// away (`toks-cli riffs | head`) is no error worth a message, but the run
// stops with status 1 all the same.
bool Flush(std::ostream& out, bool& readerGone) {
    if (out.flush()) {
        return true;
    }
    readerGone = readerGone || readerGoneNoted != 0;
    return false;
}

// Each riff as its line, or, given a tuning, as a block of guitar tab in it
// (the blocks one empty line apart).
int RunRiffs(const Batch& batch, const riffs::Tuning* tabTuning, std::ostream& out,
             std::ostream& err) {
    int sinceCheck = 0;
    bool readerGone = false;
    bool first = true;
    try {
        ForEachRiffLine(batch, [&](const std::string& line) {
            if (tabTuning == nullptr) {
                out << line << '\n';
            } else {
                // As tab::TabText of all the lines: the tuning's line once,
                // then the blocks one empty line apart.
                const std::string heading = first ? tab::TuningLine(*tabTuning) : std::string();
                out << heading << (first && heading.empty() ? "" : "\n")
                    << tab::TabBlock(line, *tabTuning);
                first = false;
            }
            if (++sinceCheck == kLinesBetweenChecks) {
                sinceCheck = 0;
                if (!Flush(out, readerGone)) {
                    throw StopGenerating{};
                }
            }
        });
    } catch (const StopGenerating&) {
    }
    if (!Flush(out, readerGone)) {
        if (!readerGone) {
            message(err) << "could not write the riffs to standard output\n";
        }
        return kExitWriteFailed;
    }
    return kExitOk;
}

// What a format gives the export: its file name extension and the bytes of
// the file of a riff line.
struct FileFormat {
    std::string_view extension;
    std::function<std::vector<std::uint8_t>(const std::string&)> bytesOf;
    // Called once the command line and the riff lines are found good and
    // before the first file is written, for what is dear to make ready (a
    // SoundFont); false ends the run with kExitUsage, its message given.
    std::function<bool()> prepare;
    // Instead of bytesOf, for files too large to hold (audio): what writes
    // the file's bytes a piece at a time, and the memory that holds meanwhile.
    struct Producer {
        saving::ProduceBytes produce;
        std::size_t heldBytes = 0;
    };
    std::function<Producer(const std::string&)> producerOf = {};
};

// Writes one file per riff line next to `chosen`, in groups, so that each
// folder is flushed to the disk once per group rather than once per file,
// while memory stays bounded however many riffs there are. Prints each path
// written, or the path and the reason it could not be written, in order.
// A full disk ends the export: the first file it refused is named, and how
// many of the `total` riffs were not written.
class Export {
public:
    Export(const std::filesystem::path& chosen, const FileFormat& format, std::uint64_t total,
           std::ostream& out, std::ostream& err)
        : chosen_(chosen), format_(format), total_(total), out_(out), err_(err) {}

    // Queues a line; false once the list of paths can no longer be printed
    // or the disk is full, when the caller stops.
    bool Add(const std::string& line) {
        const std::filesystem::path target =
            saving::TargetPath(chosen_, riffs::RiffNameOf(line), format_.extension);
        if (format_.producerOf) {
            FileFormat::Producer producer = format_.producerOf(line);
            group_.push_back({target, {}, std::move(producer.produce)});
            groupBytes_ += producer.heldBytes;
        } else {
            group_.push_back({target, format_.bytesOf(line)});
            groupBytes_ += group_.back().bytes.size();
        }
        return (group_.size() < kFilesPerGroup && groupBytes_ < kBytesPerGroup) || WriteGroup();
    }

    // Writes what is queued; the exit status of the whole export.
    int Finish() {
        const bool groupWritten = WriteGroup();
        if (diskFull_) {
            message(err_) << "the disk is full: stopped, and " << total_ - written_ << " of "
                          << total_ << (total_ == 1 ? " riff was" : " riffs were")
                          << " not written\n";
            return kExitWriteFailed;
        }
        if (!groupWritten) {
            if (readerGone_) {
                return kExitWriteFailed;
            }
            message(err_) << "could not write the list of files to standard output; stopped after "
                          << written_ << (written_ == 1 ? " file, which is" : " files, which are")
                          << " kept\n";
            return kExitWriteFailed;
        }
        return allWritten_ ? kExitOk : kExitWriteFailed;
    }

private:
    static constexpr std::size_t kFilesPerGroup = 256;
    // Audio files are large; a group of them is written before it holds
    // more than this.
    static constexpr std::size_t kBytesPerGroup = 32u << 20;

    bool WriteGroup() {
        if (outputFailed_ || diskFull_ || group_.empty()) {
            return !outputFailed_ && !diskFull_;
        }
        const saving::WriteResults results = writer_.Write(group_);
        for (const saving::UnflushedFolder& unflushed : results.unflushed) {
            // Once per folder, however many groups were written there.
            if (std::find(unflushed_.begin(), unflushed_.end(), unflushed.folder) ==
                unflushed_.end()) {
                unflushed_.push_back(unflushed.folder);
                message(err_) << "the files in " << Shown(unflushed.folder)
                              << " are written, but the folder could not be flushed to the disk ("
                              << unflushed.error.message()
                              << "); they may not survive a power cut\n";
            }
        }
        for (std::size_t i = 0; i < group_.size(); ++i) {
            const std::error_code error = results.errors[i];
            // Of the files a full disk refused, or that were not tried after
            // it, only the first is named: Finish tells how many there are.
            const bool fullDisk =
                saving::IsFullDisk(error) || error == saving::WriteError::NotTriedDiskFull;
            if (error && (!fullDisk || !fullDiskNamed_)) {
                fullDiskNamed_ = fullDiskNamed_ || fullDisk;
                allWritten_ = false;
                message(err_) << "could not write " << Shown(group_[i].target) << ": "
                              << (error == saving::WriteError::NotTriedDiskFull
                                      ? std::make_error_code(std::errc::no_space_on_device)
                                      : error)
                                     .message()
                              << '\n';
            } else if (error) {
                allWritten_ = false;
            } else {
                ++written_;
                out_ << Shown(group_[i].target) << '\n';
            }
        }
        group_.clear();
        groupBytes_ = 0;
        diskFull_ = results.diskFull;
        outputFailed_ = !Flush(out_, readerGone_);
        return !outputFailed_ && !diskFull_;
    }

    std::filesystem::path chosen_;
    const FileFormat& format_;
    std::uint64_t total_;
    std::ostream& out_;
    std::ostream& err_;
    saving::ExportWriter writer_;
    std::vector<saving::FileToWrite> group_;
    std::vector<std::filesystem::path> unflushed_;
    std::size_t groupBytes_ = 0;
    std::uint64_t written_ = 0;
    bool allWritten_ = true;
    bool outputFailed_ = false;
    bool readerGone_ = false;
    bool diskFull_ = false;
    bool fullDiskNamed_ = false;
};

// A line is short; anything longer is not a riff line and is not kept.
constexpr std::size_t kLongestLine = 4096;
// Repeated names reported, and lines listed for each, before the rest is
// counted.
constexpr std::size_t kReportedRepeats = 10;
constexpr std::size_t kListedRepeatLines = 10;

// Spaces and tabs alone make a blank line, which is skipped.
bool IsBlank(std::string_view text) {
    return text.find_first_not_of(" \t") == std::string_view::npos;
}

// A riff line ends in one blank after its last note. As TOKS shows a line
// elsewhere (the header of its tab, a line copied from the list or the
// guides) that blank may be missing, or an editor may have added more: the
// line is taken with exactly one.
std::string WithOneTrailingBlank(std::string_view text) {
    const std::size_t end = text.find_last_not_of(" \t");
    std::string line(text.substr(0, end + 1));
    line += ' ';
    return line;
}

// Reports each riff name found on more than one line, with those lines;
// their files would overwrite each other. `repeated` holds the names found
// on a line after the first; the lines are read again for where they are.
void ReportRepeatedNames(const LineSpool& lines, const std::set<std::int32_t>& repeated,
                         const std::string& sourceName, std::ostream& err) {
    struct Uses {
        std::vector<std::uint64_t> listed;  // the first kListedRepeatLines lines
        std::uint64_t count = 0;
    };
    // The first kReportedRepeats names, in the order of their numbers.
    std::map<std::int32_t, Uses> shown;
    for (const std::int32_t number : repeated) {
        if (shown.size() == kReportedRepeats) {
            break;
        }
        shown[number];
    }
    lines.ForEach([&shown](const LineSpool::Line& line) {
        if (const auto found = shown.find(line.riff.number); found != shown.end()) {
            Uses& uses = found->second;
            if (uses.listed.size() < kListedRepeatLines) {
                uses.listed.push_back(line.number);
            }
            ++uses.count;
        }
        return true;
    });
    for (const auto& [number, uses] : shown) {
        std::ostream& report = message(err)
                               << sourceName << ": riff name Riff" << number << " is on lines ";
        for (std::size_t i = 0; i < uses.listed.size(); ++i) {
            report << (i == 0 ? "" : i + 1 == uses.count ? " and " : ", ") << uses.listed[i];
        }
        if (uses.count > uses.listed.size()) {
            report << " and " << uses.count - uses.listed.size() << " more";
        }
        report << "; each name may be used once\n";
    }
    if (repeated.size() > kReportedRepeats) {
        message(err) << sourceName << ": " << repeated.size() - kReportedRepeats
                     << " more repeated riff names not shown\n";
    }
}

int RunExportLines(const FileFormat& format, const std::string& source,
                   const std::filesystem::path& chosen, std::istream& in, std::ostream& out,
                   std::ostream& err) {
    const bool fromStandardInput = source == kStandardInputName;
    const std::string sourceName = fromStandardInput ? "standard input" : source;

    std::ifstream file;
    if (!fromStandardInput) {
        // The name is UTF-8, as every path of the command line: taken as a
        // narrow path, Windows would read it in its ANSI code page.
        const std::filesystem::path sourcePath = PathOf(source);
        std::error_code error;
        if (std::filesystem::is_directory(sourcePath, error)) {
            message(err) << "could not read " << source << ": "
                         << std::make_error_code(std::errc::is_a_directory).message() << '\n';
            return kExitUsage;
        }
        errno = 0;
        file.open(sourcePath, std::ios::binary);
        if (!file.is_open()) {
            const int reason = errno != 0 ? errno : EIO;
            message(err) << "could not read " << source << ": "
                         << std::error_code(reason, std::generic_category()).message() << '\n';
            return kExitUsage;
        }
    }
    std::istream& stream = fromStandardInput ? in : file;

    // Every line is checked before the first file is written, so a bad file
    // leaves no partial export behind. Only the compact form of each good
    // line is kept, and beyond a bound in a temporary file, so memory stays
    // bounded however many riffs there are and however long the lines.
    LineSpool lines;
    // The names read so far, in little memory, so that a name used twice is
    // found as it comes and an input of one name over and over stops early,
    // as one of bad lines does.
    RiffNumberSet names;
    std::set<std::int32_t> repeated;
    std::size_t repeatedLines = 0;
    std::size_t badLines = 0;
    const auto reportBadLine = [&](std::uint64_t number, const std::string& problem) {
        if (++badLines <= kReportedBadLines) {
            message(err) << sourceName << ": line " << number << ": " << problem << '\n';
        }
    };
    LineReader reader(stream, kLongestLine);
    for (LineReader::Line line; badLines < kMostBadLinesRead &&
                                repeatedLines < kMostRepeatedLinesRead && reader.Next(line);) {
        switch (line.kind) {
            case LineReader::Kind::Endless:
                reportBadLine(line.number, "too long (more than " + std::to_string(line.length) +
                                               " bytes without a line end); the rest is not read");
                break;
            case LineReader::Kind::TooLong:
                reportBadLine(line.number, "too long (" + std::to_string(line.length) +
                                               " bytes; a riff line has at most " +
                                               std::to_string(kLongestLine) + ")");
                break;
            case LineReader::Kind::Text: {
                if (IsBlank(line.text)) {
                    break;
                }
                const std::string text = WithOneTrailingBlank(line.text);
                if (const std::string problem = RiffLineProblem(text); !problem.empty()) {
                    reportBadLine(line.number, problem);
                } else if (badLines == 0) {
                    const LineSpool::Line checked{line.number, CompactFormOf(text)};
                    lines.Add(checked);
                    if (!names.Insert(checked.riff.number)) {
                        ++repeatedLines;
                        repeated.insert(checked.riff.number);
                    }
                }
                break;
            }
        }
    }
    if (reader.Failed()) {
        message(err) << "could not read " << sourceName << '\n';
        return kExitUsage;
    }
    if (badLines > kReportedBadLines) {
        message(err) << sourceName << ": " << badLines - kReportedBadLines
                     << " more bad lines not shown\n";
    }
    if (badLines >= kMostBadLinesRead) {
        message(err) << sourceName << ": stopped reading after " << kMostBadLinesRead
                     << " bad lines; this is no list of riff lines\n";
    }
    if (badLines > 0) {
        return kExitUsage;
    }
    if (lines.Count() == 0) {
        message(err) << sourceName << ": no riff lines\n";
        return kExitUsage;
    }
    if (!repeated.empty()) {
        ReportRepeatedNames(lines, repeated, sourceName, err);
        if (repeatedLines >= kMostRepeatedLinesRead) {
            message(err) << sourceName << ": stopped reading after " << kMostRepeatedLinesRead
                         << " lines with a repeated riff name\n";
        }
        return kExitUsage;
    }
    if (format.prepare && !format.prepare()) {
        return kExitUsage;
    }

    Export exporting(chosen, format, lines.Count(), out, err);
    lines.ForEach(
        [&exporting](const LineSpool::Line& line) { return exporting.Add(LineOf(line.riff)); });
    return exporting.Finish();
}

int RunExportBatch(const FileFormat& format, const Batch& batch,
                   const std::filesystem::path& chosen, std::ostream& out, std::ostream& err) {
    Export exporting(chosen, format, static_cast<std::uint64_t>(batch.only > 0 ? 1 : batch.count),
                     out, err);
    try {
        ForEachRiffLine(batch, [&](const std::string& line) {
            if (!exporting.Add(line)) {
                throw StopGenerating{};
            }
        });
    } catch (const StopGenerating&) {
    }
    return exporting.Finish();
}

// The options of a command that writes a file per riff, export and render:
// where to, and the riffs generated as by the riffs command or read from
// --lines.
struct FileCommand {
    CLI::App* command = nullptr;
    std::string outPath;
    BatchOptions options;
    std::string linesSource;
    CLI::Option* lines = nullptr;

    void AddTo(CLI::App& app, const std::string& name, const std::string& description) {
        command = app.add_subcommand(name, description);
        command
            ->add_option("--out", outPath,
                         "Path the file names are built from; its folder must exist")
            ->type_name("PATH")
            ->required()
            ->check(
                [](const std::string& text) -> std::string {
                    if (text.empty()) {
                        return "must not be empty";
                    }
                    // Each path written is printed on a line of its own, for
                    // scripts that read them a line at a time.
                    if (HasControlCharacters(text)) {
                        return "must not hold control characters (a line feed, a tab, an "
                               "escape...), as each file's path is printed on a line of its "
                               "own; not " +
                               QuotedExcerpt(text);
                    }
                    // The files are named PATH(RiffK).ext; a path that names
                    // a folder would give hidden files such as .(Riff1).gp4.
                    const std::filesystem::path name = PathOf(text).filename();
                    if (name.empty() || name == "." || name == "..") {
                        return "must end in a name for the files, such as songs/take, not \"" +
                               text + "\"";
                    }
                    return {};
                },
                "", "PATH");
        options.AddTo(*command);
        lines = command
                    ->add_option("--lines", linesSource,
                                 "Text file of riff lines, one per line, instead of generating "
                                 "them; - reads standard input")
                    ->type_name("FILE");
        for (CLI::Option* generating :
             {options.notes, options.count, options.seed, options.first, options.only}) {
            lines->excludes(generating);
        }
    }

    int Run(const FileFormat& format, std::istream& in, std::ostream& out, std::ostream& err,
            const std::function<std::uint32_t()>& clockSeconds) const {
        const std::filesystem::path chosen = PathOf(outPath);
        if (lines->count() > 0) {
            if (options.scale->count() > 0) {
                message(err) << "--scale and --key choose the notes of generated riffs; the "
                                "lines of --lines carry their notes already\n";
                return kExitUsage;
            }
            return RunExportLines(format, linesSource, chosen, in, out, err);
        }
        if (const std::string problem = options.Problem(); !problem.empty()) {
            message(err) << problem << '\n';
            return kExitUsage;
        }
        if (format.prepare && !format.prepare()) {
            return kExitUsage;
        }
        return RunExportBatch(format, options.Resolve(clockSeconds, err), chosen, out, err);
    }
};

// The SoundFont render plays with, loaded, or a message and nothing when
// there is none or it does not load. Loading it here, before any file is
// written, means a bad SoundFont never leaves some riffs written.
std::unique_ptr<sound::Synthesizer> LoadedSynthesizer(const std::string& soundFontOption,
                                                      std::ostream& err) {
    std::optional<std::filesystem::path> chosen = sound::SoundFontFromEnvironment();
    if (!soundFontOption.empty()) {
        chosen = PathOf(soundFontOption);
    }
    const std::optional<std::filesystem::path> found = sound::FindSoundFont(chosen);
    if (!found) {
        message(err) << "no SoundFont found: none of";
        for (const auto& path : sound::StandardSoundFontPaths()) {
            err << ' ' << Shown(path);
        }
        err << " exists. Debian's fluid-soundfont-gm package installs the first; or name a "
               "General MIDI SoundFont with --soundfont FILE or TOKS_SOUNDFONT\n";
        return nullptr;
    }
    auto synthesizer = std::make_unique<sound::Synthesizer>(*found);
    try {
        synthesizer->Render({});
    } catch (const sound::SoundFontError& error) {
        message(err) << error.what() << '\n';
        return nullptr;
    }
    return synthesizer;
}

// --tuning: the tuning whose frets and sounds a riff is written with.
CLI::Option* AddTuningOption(CLI::App& command, std::string& tuningName, const std::string& what) {
    return command
        .add_option("--tuning", tuningName,
                    "Tuning of the guitar " + what + ": " + riffs::TuningIds() +
                        " (default e-standard). A riff line names the notes heard, so the "
                        "frets follow the tuning")
        ->type_name("NAME")
        ->check(OneOf(riffs::FindTuning, riffs::TuningIds(), "tuning"));
}

// The band under the riff: drums in a feel and the bass, for render's take
// and export's MIDI files.
CLI::Option* AddDrumsOption(CLI::App& command, std::string& feelName, const std::string& what) {
    std::string feels;
    for (const riffs::DrumFeel& feel : riffs::kDrumFeels) {
        feels += (feels.empty() ? "" : "; ") + std::string(feel.id) + " (" +
                 std::string(feel.description) + ")";
    }
    return command.add_option("--drums", feelName, what + " in a feel: " + feels)
        ->type_name("FEEL")
        ->check(OneOf(riffs::FindDrumFeel, riffs::DrumFeelIds(), "drum feel"));
}

// The take's parts as --volume and --mute name them.
constexpr std::array<std::pair<std::string_view, sound::Part>, 4> kPartNames = {{
    {"guitar", sound::Part::kGuitar},
    {"bass", sound::Part::kBass},
    {"drums", sound::Part::kDrums},
    {"click", sound::Part::kClick},
}};

std::optional<sound::Part> FindPart(std::string_view name) {
    for (const auto& [partName, part] : kPartNames) {
        if (partName == name) {
            return part;
        }
    }
    return std::nullopt;
}

const std::string kPartIds = "guitar, bass, drums, click";

// render's band, count-in, metronome and mixer beyond the clicks it always had.
struct TakeOptions {
    std::string drums;
    std::string clicks = "quarters";
    std::vector<std::string> volumes;
    std::vector<std::string> mutes;

    void AddTo(CLI::App& command, sound::PracticeOptions& practice, CLI::Option* countIn,
               CLI::Option* metronome) {
        AddDrumsOption(command, drums, "Drums under the riff, on its bars and at its tempo,");
        command.add_flag("--bass", practice.backing.bass,
                         "A bass under the riff, each root an octave below, silent in rests, "
                         "short under palm mutes");
        command
            .add_option("--count-in-bars", practice.countInBars,
                        "Bars of the --count-in, 1 or 2 (default 1)")
            ->type_name("N")
            ->transform(WholeNumber(1, sound::kMostCountInBars))
            ->needs(countIn);
        command
            .add_option("--clicks", clicks,
                        "The metronome's clicks: quarters (the default), or softer eighths or "
                        "sixteenths between them")
            ->type_name("KIND")
            ->check(CLI::IsMember({"quarters", "eighths", "sixteenths"}))
            ->needs(metronome);
        command
            .add_option("--volume", volumes,
                        "PART=N: the volume of a part of the take, 0 to 100 (default 100), "
                        "PART one of " +
                            kPartIds + " (the metronome and count-in); once for each part")
            ->type_name("PART=N")
            ->check(
                [](const std::string& text) -> std::string {
                    const std::size_t equals = text.find('=');
                    const std::string name = text.substr(0, equals);
                    if (equals == std::string::npos || !FindPart(name)) {
                        return "must be PART=N, PART one of " + kPartIds + ", not " +
                               QuotedExcerpt(text);
                    }
                    const std::string number = text.substr(equals + 1);
                    int volume = -1;
                    const auto [end, error] =
                        std::from_chars(number.data(), number.data() + number.size(), volume);
                    if (error != std::errc() || end != number.data() + number.size() ||
                        volume < 0 || volume > sound::kFullVolume) {
                        return "the volume of " + name + " must be a whole number from 0 to " +
                               std::to_string(sound::kFullVolume) + ", not " +
                               QuotedExcerpt(number);
                    }
                    return {};
                },
                "", "PART=N");
        command
            .add_option("--mute", mutes,
                        "PART: leaves a part out of the take, PART one of " + kPartIds +
                            " (--mute guitar plays the band and the clicks for you to play "
                            "the riff over)")
            ->type_name("PART")
            ->check(OneOf([](const std::string& name) { return FindPart(name).has_value(); },
                          kPartIds, "part"));
    }

    void Apply(sound::PracticeOptions& practice) const {
        practice.backing.drums = drums.empty() ? nullptr : riffs::FindDrumFeel(drums);
        practice.clicksPerBeat = clicks == "sixteenths" ? 4 : clicks == "eighths" ? 2 : 1;
        for (const std::string& volume : volumes) {
            const std::size_t equals = volume.find('=');
            practice.mix.Of(*FindPart(volume.substr(0, equals))).volume =
                std::stoi(volume.substr(equals + 1));
        }
        for (const std::string& mute : mutes) {
            practice.mix.Of(*FindPart(mute)).muted = true;
        }
    }
};

}  // namespace

void NoteReaderGone() {
    readerGoneNoted = 1;
}

int RunCli(int argc, const char* const* argv, std::istream& in, std::ostream& out,
           std::ostream& err, std::function<std::uint32_t()> clockSeconds) {
    CLI::App app{
        "Invents guitar riffs at random and saves them as Guitar Pro 4 or MIDI files, or as "
        "audio.",
        std::string(kProgram)};
    app.set_version_flag("--version", std::string(kProgram) + " " + TOKS_VERSION);
    // At most one command; a missing one is reported after parsing, so that
    // an unknown word or option is named rather than reported as a missing
    // command.
    app.require_subcommand(0, 1);
    app.footer(
        "Exit status: 0 on success, 1 when a file could not be written, 2 for a bad command "
        "line, bad riff lines or no usable SoundFont.");

    CLI::App* riffsCommand = app.add_subcommand(
        "riffs",
        "Print riff lines to standard output, one per line, and the seed used to standard "
        "error.");
    BatchOptions riffsOptions;
    riffsOptions.AddTo(*riffsCommand);
    std::string riffsFormat = "lines";
    riffsCommand
        ->add_option("--format", riffsFormat,
                     "lines: one riff line each (default); tab: each riff as plain-text guitar "
                     "tab, headed by its line")
        ->type_name("FORMAT")
        ->check(CLI::IsMember({"lines", "tab"}));
    std::string riffsTuning = "e-standard";
    CLI::Option* riffsTuningOption =
        AddTuningOption(*riffsCommand, riffsTuning, "the tab is for (with --format tab)");

    FileCommand exportCommand;
    exportCommand.AddTo(
        app, "export",
        "Write each riff as the Guitar Pro 4 file PATH(RiffK).gp4, the MIDI file "
        "PATH(RiffK).mid with --format mid, or the MusicXML score PATH(RiffK).musicxml with "
        "--format musicxml, and print the paths written. The riffs are generated as by the "
        "riffs command, or read from --lines.");
    std::string formatName = "gp4";
    exportCommand.command
        ->add_option("--format", formatName,
                     "gp4: Guitar Pro 4 song files (default); mid: Standard MIDI Files; "
                     "musicxml: MusicXML scores, standard notation and a tab staff, for "
                     "notation programs")
        ->type_name("FORMAT")
        ->check(CLI::IsMember({"gp4", "mid", "musicxml"}));
    int exportTempo = riffs::kQuartersPerMinute;
    CLI::Option* exportTempoOption =
        exportCommand.command
            ->add_option("--tempo", exportTempo,
                         "Tempo of the MIDI files and MusicXML scores in quarter notes per "
                         "minute, 30 to 300 (default 120); song files always keep 120")
            ->type_name("BPM")
            ->transform(WholeNumber(riffs::kSlowestTempo, riffs::kFastestTempo));
    std::string exportTuning = "e-standard";
    AddTuningOption(*exportCommand.command, exportTuning,
                    "the song files' and scores' frets and the MIDI files' notes are for");
    bool exportBacking = false;
    CLI::Option* exportBackingOption = exportCommand.command->add_flag(
        "--backing", exportBacking,
        "MIDI files only: a band under the riff on tracks of their own, the drums (channel "
        "10, in --drums' feel, rock by default) and a bass doubling the roots (channel 3)");
    std::string exportDrums;
    AddDrumsOption(*exportCommand.command, exportDrums, "The drums of --backing")
        ->needs(exportBackingOption);

    FileCommand renderCommand;
    renderCommand.AddTo(
        app, "render",
        "Write each riff as the WAV file PATH(RiffK).wav (44.1 kHz, 16-bit, stereo): the "
        "chords of its song file played by the General MIDI overdriven guitar, at the song's "
        "tempo or --tempo, once or --repeat times, with --count-in and --metronome clicks, "
        "drums (--drums) and a bass (--bass) under it, each part at its --volume or "
        "--mute'd: the Practice window's take. The riffs are generated as by the riffs command, "
        "or read from --lines.");
    std::string soundFontOption;
    renderCommand.command
        ->add_option("--soundfont", soundFontOption,
                     "General MIDI SoundFont to play with (default: the TOKS_SOUNDFONT "
                     "variable, else /usr/share/sounds/sf2/FluidR3_GM.sf2, default-GM.sf2 or "
                     "TimGM6mb.sf2)")
        ->type_name("FILE")
        ->check(
            [](const std::string& text) -> std::string {
                return text.empty() ? "must not be empty" : std::string();
            },
            "", "not empty");
    sound::PracticeOptions practice;
    renderCommand.command
        ->add_option("--tempo", practice.tempo, "Quarter notes per minute, 30 to 300 (default 120)")
        ->type_name("BPM")
        ->transform(WholeNumber(riffs::kSlowestTempo, riffs::kFastestTempo));
    renderCommand.command
        ->add_option("--repeat", practice.repeats,
                     "Play the riff N times in time, each one riff length after the last, as "
                     "the window's loop does (1 to 64, default 1)")
        ->type_name("N")
        ->transform(WholeNumber(1, sound::kMostRepeats));
    CLI::Option* countInOption = renderCommand.command->add_flag(
        "--count-in", practice.countIn,
        "One 4/4 bar of clicks before the first chord (or --count-in-bars), on the drums' "
        "sticks when --drums play");
    CLI::Option* metronomeOption = renderCommand.command->add_flag(
        "--metronome", practice.metronome, "A click on every quarter note, accented at each bar");
    TakeOptions takeOptions;
    takeOptions.AddTo(*renderCommand.command, practice, countInOption, metronomeOption);
    std::string renderTuning = "e-standard";
    AddTuningOption(*renderCommand.command, renderTuning, "that plays the riffs");

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        if (error.get_exit_code() == 0) {  // --help or --version
            return app.exit(error, out, err);
        }
        message(err) << error.what() << '\n';
        return kExitUsage;
    }

    if (!riffsCommand->parsed() && !exportCommand.command->parsed() &&
        !renderCommand.command->parsed()) {
        message(err) << "a command is required: riffs, export or render (see --help)\n";
        return kExitUsage;
    }

    try {
        if (riffsCommand->parsed()) {
            if (const std::string problem = riffsOptions.Problem(); !problem.empty()) {
                message(err) << problem << '\n';
                return kExitUsage;
            }
            if (riffsFormat != "tab" && riffsTuningOption->count() > 0) {
                message(err) << "--tuning is for --format tab: a riff line names the notes "
                                "heard and reads the same in any tuning\n";
                return kExitUsage;
            }
            return RunRiffs(riffsOptions.Resolve(clockSeconds, err),
                            riffsFormat == "tab" ? riffs::FindTuning(riffsTuning) : nullptr, out,
                            err);
        }
        if (exportCommand.command->parsed()) {
            if (formatName == "gp4" && exportTempoOption->count() > 0) {
                message(err) << "--tempo is for MIDI files and MusicXML scores (--format mid "
                                "or musicxml): song files keep the tempo 120 they are written "
                                "with\n";
                return kExitUsage;
            }
            const riffs::Tuning& tuning = *riffs::FindTuning(exportTuning);
            const FileFormat songFile{
                gp4::kFileExtension,
                [&tuning](const std::string& line) { return gp4::SongFileBytes(line, tuning); },
                nullptr};
            if (formatName != "mid" && exportBacking) {
                message(err) << "--backing is for MIDI files (--format mid): song files and "
                                "scores keep the riff's one track\n";
                return kExitUsage;
            }
            const riffs::Backing backing =
                exportBacking ? riffs::Backing{riffs::FindDrumFeel(
                                                   exportDrums.empty() ? "rock" : exportDrums),
                                               true}
                              : riffs::Backing{};
            const FileFormat midiFile{midi::kFileExtension,
                                      [exportTempo, &tuning, backing](const std::string& line) {
                                          return midi::MidiFileBytesOfLine(line, exportTempo,
                                                                           tuning, backing);
                                      },
                                      nullptr};
            const FileFormat score{musicxml::kFileExtension,
                                   [exportTempo, &tuning](const std::string& line) {
                                       return musicxml::MusicXmlFileBytesOfLine(line, exportTempo,
                                                                                tuning);
                                   },
                                   nullptr};
            return exportCommand.Run(formatName == "mid"        ? midiFile
                                     : formatName == "musicxml" ? score
                                                                : songFile,
                                     in, out, err, clockSeconds);
        }
        takeOptions.Apply(practice);
        std::unique_ptr<sound::Synthesizer> synthesizer;
        // A take is mixed and written a piece at a time as its file is
        // written: memory holds the riff rendered once and its clicks, never
        // the whole take (a slow tempo repeated 64 times is hundreds of MB).
        const FileFormat waveFile{
            sound::kWavFileExtension, nullptr,
            [&] {
                synthesizer = LoadedSynthesizer(soundFontOption, err);
                if (synthesizer && (practice.countIn || practice.metronome) &&
                    !synthesizer->HasDrumKit()) {
                    message(err) << "the SoundFont " << Shown(synthesizer->SoundFont())
                                 << " has no General MIDI drum kit (bank 128) for the clicks of "
                                    "--count-in and --metronome\n";
                    synthesizer.reset();
                }
                if (synthesizer) {
                    if (const std::string lacks = synthesizer->WhatTheBandLacks(practice);
                        !lacks.empty()) {
                        message(err) << "the SoundFont " << Shown(synthesizer->SoundFont())
                                     << " lacks what --drums and --bass play: " << lacks << '\n';
                        synthesizer.reset();
                    }
                }
                return synthesizer != nullptr;
            },
            [&synthesizer, &practice,
             &tuning = *riffs::FindTuning(renderTuning)](const std::string& line) {
                const std::vector<riffs::Beat> beats = riffs::ReadBeats(line, tuning);
                const auto chords = riffs::TimedChordsOf(beats, tuning);
                // Repeated every riff length, rests included.
                sound::PracticeOptions options = practice;
                options.riffTicks = riffs::TicksOfBeats(beats);
                auto take = std::make_shared<const sound::PracticeTake>(
                    synthesizer->PrepareTake(chords, options));
                const std::size_t held = take->HeldBytes();
                return FileFormat::Producer{[take](const saving::WriteBytes& write) {
                                                return sound::WriteWavFile(*take, write);
                                            },
                                            held};
            }};
        return renderCommand.Run(waveFile, in, out, err, clockSeconds);
    } catch (const std::exception& failure) {
        message(err) << failure.what() << '\n';
        return kExitWriteFailed;
    }
}

}  // namespace cli
