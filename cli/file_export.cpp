#include "cli/file_export.h"

#include <algorithm>
#include <filesystem>
#include <istream>
#include <map>
#include <ostream>
#include <set>
#include <span>
#include <system_error>

#include "cli/cli.h"
#include "cli/line_spool.h"
#include "cli/riff_lines.h"
#include "cli/riff_number_set.h"
#include "riffs/line_check.h"
#include "riffs/notation.h"

namespace cli {
namespace {

// Lines whose riff name came before are counted a while, as bad lines are:
// every file would be written over by the next of its name.
constexpr std::size_t kMostRepeatedLinesRead = 1000;

// Writes one file per riff line next to `chosen`, in groups, so that each
// folder is flushed to the disk once per group rather than once per file,
// while memory stays bounded however many riffs there are. A group is
// written while the next one is made, once the one before it is written and
// reported. Prints each path written, or the path and the reason it could
// not be written, in order. A full disk ends the export: the first file it
// refused is named, and how many of the `total` riffs were not written.
class Export {
public:
    Export(const std::filesystem::path& chosen, const FileMaker& maker, std::uint64_t total,
           std::ostream& out, std::ostream& err)
        : chosen_(chosen), maker_(maker), total_(total), out_(out), err_(err) {}
    Export(const Export&) = delete;
    Export& operator=(const Export&) = delete;

    // Should making the files fail on the way, the files of a group already
    // handed to the writer are still listed: they are written.
    ~Export() {
        try {
            ReportWritten();
        } catch (...) {
        }
    }

    // Queues a line; false once the list of paths can no longer be printed
    // or the disk is full, when the caller stops.
    bool Add(const std::string& line) { return Add(line, riffs::RiffNameOf(line)); }
    // The same, its file named after `name` rather than the riff's own name.
    bool Add(const std::string& line, const std::string& name) {
        const std::filesystem::path target = saving::TargetPath(chosen_, name, maker_.extension);
        if (maker_.producerOf) {
            FileMaker::Producer producer = maker_.producerOf(line);
            group_.push_back({target, {}, std::move(producer.produce)});
            groupBytes_ += producer.heldBytes;
        } else {
            group_.push_back({target, maker_.bytesOf(line)});
            groupBytes_ += group_.back().bytes.size();
        }
        return (group_.size() < kFilesPerGroup && groupBytes_ < kBytesPerGroup) || WriteGroup();
    }

    // Writes what is queued; the exit status of the whole export.
    int Finish() {
        const bool groupWritten = WriteGroup() && ReportWritten();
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

    // Hands the queued group to the writer once the group before it is
    // written and reported. A group of bytes is written while the next is
    // made; a group of audio before, as each file's take is large and its
    // memory is counted once. False once the export stops.
    bool WriteGroup() {
        if (!ReportWritten() || group_.empty()) {
            return !outputFailed_ && !diskFull_;
        }
        if (maker_.producerOf) {
            Report(group_, writer_.Write(group_));
        } else {
            writer_.Begin(std::move(group_));
        }
        group_.clear();
        groupBytes_ = 0;
        return !outputFailed_ && !diskFull_;
    }

    // Waits for the group being written, if one is, and reports it. False
    // once the export stops.
    bool ReportWritten() {
        if (writer_.Writing()) {
            const saving::WrittenBatch written = writer_.Finish();
            Report(written.files, written.results);
        }
        return !outputFailed_ && !diskFull_;
    }

    void Report(std::span<const saving::FileToWrite> files, const saving::WriteResults& results) {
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
        for (std::size_t i = 0; i < files.size(); ++i) {
            const std::error_code error = results.errors[i];
            // Of the files a full disk refused, or that were not tried after
            // it, only the first is named: Finish tells how many there are.
            const bool fullDisk =
                saving::IsFullDisk(error) || error == saving::WriteError::NotTriedDiskFull;
            if (error && (!fullDisk || !fullDiskNamed_)) {
                fullDiskNamed_ = fullDiskNamed_ || fullDisk;
                allWritten_ = false;
                message(err_) << "could not write " << Shown(files[i].target) << ": "
                              << (error == saving::WriteError::NotTriedDiskFull
                                      ? std::make_error_code(std::errc::no_space_on_device)
                                      : error)
                                     .message()
                              << '\n';
            } else if (error) {
                allWritten_ = false;
            } else {
                ++written_;
                out_ << Shown(files[i].target) << '\n';
            }
        }
        diskFull_ = results.diskFull;
        outputFailed_ = !Flush(out_, readerGone_);
    }

    std::filesystem::path chosen_;
    const FileMaker& maker_;
    std::uint64_t total_;
    std::ostream& out_;
    std::ostream& err_;
    std::vector<saving::FileToWrite> group_;
    std::vector<std::filesystem::path> unflushed_;
    std::size_t groupBytes_ = 0;
    std::uint64_t written_ = 0;
    bool allWritten_ = true;
    bool outputFailed_ = false;
    bool readerGone_ = false;
    bool diskFull_ = false;
    bool fullDiskNamed_ = false;
    // Last, so it is gone first: a group still being written is waited for
    // while everything it was made from is still there.
    saving::ExportWriter writer_;
};

// Repeated names reported, and lines listed for each, before the rest is
// counted.
constexpr std::size_t kReportedRepeats = 10;
constexpr std::size_t kListedRepeatLines = 10;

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
        if (const auto found = shown.find(line.riffNumber); found != shown.end()) {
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

int RunExportLines(const FileMaker& maker, const std::string& source,
                   const std::filesystem::path& chosen, std::istream& in, std::ostream& out,
                   std::ostream& err) {
    // Every line is checked before the first file is written, so a bad file
    // leaves no partial export behind. The good lines are kept, beyond a
    // bound in a temporary file, so memory stays bounded however many riffs
    // there are and however long the lines.
    LineSpool lines;
    // The names read so far, in little memory, so that a name used twice is
    // found as it comes and an input of one name over and over stops early,
    // as one of bad lines does.
    RiffNumberSet names;
    std::set<std::int32_t> repeated;
    std::size_t repeatedLines = 0;
    const ReadLines read =
        ReadRiffLines(source, in, err, lines, [&](const LineSpool::Line& checked) {
            if (!names.Insert(checked.riffNumber)) {
                ++repeatedLines;
                repeated.insert(checked.riffNumber);
            }
            return repeatedLines < kMostRepeatedLinesRead;
        });
    if (read.status != kExitOk) {
        return read.status;
    }
    const std::string sourceName = SourceName(source);
    if (!repeated.empty()) {
        ReportRepeatedNames(lines, repeated, sourceName, err);
        if (repeatedLines >= kMostRepeatedLinesRead) {
            message(err) << sourceName << ": stopped reading after " << kMostRepeatedLinesRead
                         << " lines with a repeated riff name\n";
        }
        return kExitUsage;
    }
    if (maker.prepare && !maker.prepare()) {
        return kExitUsage;
    }

    Export exporting(chosen, maker, lines.Count(), out, err);
    lines.ForEach([&exporting](const LineSpool::Line& line) {
        return exporting.Add(std::string(line.text));
    });
    return exporting.Finish();
}

int RunExportBatch(const FileMaker& maker, const Batch& batch, const std::filesystem::path& chosen,
                   std::ostream& out, std::ostream& err) {
    Export exporting(chosen, maker, static_cast<std::uint64_t>(batch.only > 0 ? 1 : batch.count),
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

}  // namespace

std::string OutPathProblem(const std::string& text) {
    if (text.empty()) {
        return "must not be empty";
    }
    // Each path written is printed on a line of its own, for scripts that
    // read them a line at a time.
    if (riffs::HasControlCharacters(text)) {
        return "must not hold control characters (a line feed, a tab, an escape...), as each "
               "file's path is printed on a line of its own; not " +
               riffs::QuotedExcerpt(text);
    }
    // The files are named PATH(RiffK).ext; a path that names a folder would
    // give hidden files such as .(Riff1).gp4.
    const std::filesystem::path name = PathOf(text).filename();
    if (name.empty() || name == "." || name == "..") {
        return "must end in a name for the files, such as songs/take, not \"" + text + "\"";
    }
    return {};
}

int WriteNamedRiffFiles(const std::filesystem::path& chosen, const FileMaker& maker,
                        std::uint64_t total, const ForEachNamedRiff& riffs, std::ostream& out,
                        std::ostream& err) {
    Export exporting(chosen, maker, total, out, err);
    riffs([&exporting](const std::string& line, const std::string& name) {
        return exporting.Add(line, name);
    });
    return exporting.Finish();
}

void FileCommand::AddTo(CLI::App& app, const std::string& name, const std::string& description) {
    command = app.add_subcommand(name, description);
    command
        ->add_option("--out", outPath, "Path the file names are built from; its folder must exist")
        ->type_name("PATH")
        ->required()
        ->check(OutPathProblem, "", "PATH");
    options.AddTo(*command);
    lines = command
                ->add_option("--lines", linesSource,
                             "Text file of riff lines, one per line, instead of generating "
                             "them; - reads standard input")
                ->type_name("FILE");
    for (CLI::Option* generating : {options.style, options.notes, options.bars, options.count,
                                    options.seed, options.first, options.only}) {
        lines->excludes(generating);
    }
}

int FileCommand::Run(const FileMaker& maker, const Invocation& io) const {
    const std::filesystem::path chosen = PathOf(outPath);
    if (lines->count() > 0) {
        if (options.scale->count() > 0) {
            message(io.err) << "--scale and --key choose the notes of generated riffs; the "
                               "lines of --lines carry their notes already\n";
            return kExitUsage;
        }
        return RunExportLines(maker, linesSource, chosen, io.in, io.out, io.err);
    }
    if (const std::string problem = options.Problem(); !problem.empty()) {
        message(io.err) << problem << '\n';
        return kExitUsage;
    }
    if (maker.prepare && !maker.prepare()) {
        return kExitUsage;
    }
    return RunExportBatch(maker, options.Resolve(io.clockSeconds, io.err), chosen, io.out, io.err);
}

}  // namespace cli
