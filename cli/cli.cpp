#include "cli/cli.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <istream>
#include <limits>
#include <ostream>
#include <string>
#include <system_error>
#include <vector>

#include <CLI/CLI.hpp>

#include "cli/riff_line_check.h"
#include "gp4/song_file.h"
#include "midi/midi_file.h"
#include "riffs/generator.h"
#include "riffs/notation.h"
#include "saving/safe_writer.h"

#ifndef TOKS_VERSION
#error "TOKS_VERSION must be defined by the build"
#endif

namespace cli {
namespace {

constexpr std::string_view kProgram = "toks-cli";
constexpr std::int64_t kLargestRiffNumber = std::numeric_limits<std::int32_t>::max();
constexpr std::uint64_t kLargestSeed = std::numeric_limits<std::uint32_t>::max();
// Bad lines of a --lines file reported one by one before the rest is counted.
constexpr std::size_t kReportedBadLines = 10;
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
};

void ForEachRiffLine(const Batch& batch, const std::function<void(const std::string&)>& take) {
    riffs::ForEachRiffLine(batch.seed, batch.notes, batch.count, batch.first, take);
}

// The options that describe a generated batch, shared by both commands.
struct BatchOptions {
    Batch batch;
    CLI::Option* notes = nullptr;
    CLI::Option* count = nullptr;
    CLI::Option* seed = nullptr;
    CLI::Option* first = nullptr;

    void AddTo(CLI::App& command) {
        notes = command.add_option("--notes", batch.notes, "Notes per riff (1 to 8, default 8)")
                    ->type_name("N")
                    ->transform(WholeNumber(riffs::kMinNotes, riffs::kMaxNotes));
        count = command.add_option("--count", batch.count, "Number of riffs (default 8)")
                    ->type_name("C")
                    ->transform(WholeNumber(1, kLargestRiffNumber));
        seed = command
                   .add_option("--seed", batch.seed,
                               "Seed of the first riff, 0 to 4294967295; riff i uses S + i - 1 "
                               "(default: the clock, in Unix seconds)")
                   ->type_name("S")
                   ->transform(WholeNumber(0, kLargestSeed));
        first = command.add_option("--first", batch.first, "Number of the first riff (default 1)")
                    ->type_name("K")
                    ->transform(WholeNumber(1, kLargestRiffNumber));
    }

    // The checks that span options; an empty string when all is well.
    std::string Problem() const {
        const std::int64_t last =
            static_cast<std::int64_t>(batch.first) + static_cast<std::int64_t>(batch.count) - 1;
        if (last > kLargestRiffNumber) {
            return "--first " + std::to_string(batch.first) + " with --count " +
                   std::to_string(batch.count) + " would number the last riff " +
                   std::to_string(last) + ", above " + std::to_string(kLargestRiffNumber);
        }
        return {};
    }

    // Resolves the seed from the clock when none was given, and reports the
    // seed used so the batch can be made again.
    Batch Resolve(const std::function<std::uint32_t()>& clockSeconds, std::ostream& err) const {
        Batch resolved = batch;
        if (seed->count() == 0) {
            resolved.seed = clockSeconds();
        }
        message(err) << "seed " << resolved.seed << '\n';
        return resolved;
    }
};

int RunRiffs(const Batch& batch, std::ostream& out, std::ostream& err) {
    ForEachRiffLine(batch, [&out](const std::string& line) { out << line << '\n'; });
    out.flush();
    if (!out) {
        message(err) << "could not write the riffs to standard output\n";
        return kExitWriteFailed;
    }
    return kExitOk;
}

// A file format riffs are exported in: its extension and the bytes of a
// riff line's file.
struct FileFormat {
    std::string_view extension;
    std::vector<std::uint8_t> (*bytesOf)(std::string_view riffLine);
};

constexpr FileFormat kGuitarPro4{gp4::kFileExtension, gp4::SongFileBytes};
constexpr FileFormat kMidi{midi::kFileExtension, midi::MidiFileBytesOfLine};

// Writes the file of one riff line next to `chosen`; prints the path
// written, or the path and the reason it could not be written.
bool ExportLine(const FileFormat& format, const std::filesystem::path& chosen,
                const std::string& line, std::ostream& out, std::ostream& err) {
    const std::filesystem::path target =
        saving::TargetPath(chosen, riffs::RiffNameOf(line), format.extension);
    const std::error_code error = saving::WriteFileSafely(target, format.bytesOf(line));
    if (error) {
        message(err) << "could not write " << target.string() << ": " << error.message() << '\n';
        return false;
    }
    out << target.string() << '\n';
    return true;
}

struct NumberedLine {
    std::size_t number = 0;  // counted from 1, blank lines included
    std::string text;
};

// The lines of the stream that are not empty, without a trailing '\r'.
std::vector<NumberedLine> ReadNonEmptyLines(std::istream& stream) {
    std::vector<NumberedLine> lines;
    std::string text;
    std::size_t number = 0;
    while (std::getline(stream, text)) {
        ++number;
        if (!text.empty() && text.back() == '\r') {
            text.pop_back();
        }
        if (!text.empty()) {
            lines.push_back({number, text});
        }
    }
    return lines;
}

int RunExportLines(const FileFormat& format, const std::string& source,
                   const std::filesystem::path& chosen, std::istream& in, std::ostream& out,
                   std::ostream& err) {
    const bool fromStandardInput = source == kStandardInputName;
    const std::string sourceName = fromStandardInput ? "standard input" : source;

    std::vector<NumberedLine> lines;
    if (fromStandardInput) {
        lines = ReadNonEmptyLines(in);
        if (in.bad()) {
            message(err) << "could not read standard input\n";
            return kExitUsage;
        }
    } else {
        std::error_code error;
        if (std::filesystem::is_directory(source, error)) {
            message(err) << "could not read " << source << ": "
                         << std::make_error_code(std::errc::is_a_directory).message() << '\n';
            return kExitUsage;
        }
        errno = 0;
        std::ifstream file(source, std::ios::binary);
        if (!file.is_open()) {
            const int reason = errno != 0 ? errno : EIO;
            message(err) << "could not read " << source << ": "
                         << std::error_code(reason, std::generic_category()).message() << '\n';
            return kExitUsage;
        }
        lines = ReadNonEmptyLines(file);
        if (file.bad()) {
            message(err) << "could not read " << source << '\n';
            return kExitUsage;
        }
    }

    if (lines.empty()) {
        message(err) << sourceName << ": no riff lines\n";
        return kExitUsage;
    }

    // Every line is checked before the first file is written, so a bad file
    // leaves no partial export behind.
    std::size_t badLines = 0;
    for (const NumberedLine& line : lines) {
        const std::string problem = RiffLineProblem(line.text);
        if (problem.empty()) {
            continue;
        }
        if (++badLines <= kReportedBadLines) {
            message(err) << sourceName << ": line " << line.number << ": " << problem << '\n';
        }
    }
    if (badLines > kReportedBadLines) {
        message(err) << sourceName << ": " << badLines - kReportedBadLines
                     << " more bad lines not shown\n";
    }
    if (badLines > 0) {
        return kExitUsage;
    }

    bool allWritten = true;
    for (const NumberedLine& line : lines) {
        allWritten = ExportLine(format, chosen, line.text, out, err) && allWritten;
    }
    return allWritten ? kExitOk : kExitWriteFailed;
}

int RunExportBatch(const FileFormat& format, const Batch& batch,
                   const std::filesystem::path& chosen, std::ostream& out, std::ostream& err) {
    bool allWritten = true;
    ForEachRiffLine(batch, [&](const std::string& line) {
        allWritten = ExportLine(format, chosen, line, out, err) && allWritten;
    });
    return allWritten ? kExitOk : kExitWriteFailed;
}

}  // namespace

int RunCli(int argc, const char* const* argv, std::istream& in, std::ostream& out,
           std::ostream& err, std::function<std::uint32_t()> clockSeconds) {
    CLI::App app{"Invents guitar riffs at random and saves them as Guitar Pro 4 or MIDI files.",
                 std::string(kProgram)};
    app.set_version_flag("--version", std::string(kProgram) + " " + TOKS_VERSION);
    // At most one command; a missing one is reported after parsing, so that
    // an unknown word or option is named rather than reported as a missing
    // command.
    app.require_subcommand(0, 1);
    app.footer(
        "Exit status: 0 on success, 1 when a file could not be written, 2 for a bad command "
        "line or bad riff lines.");

    CLI::App* riffsCommand = app.add_subcommand(
        "riffs",
        "Print riff lines to standard output, one per line, and the seed used to standard "
        "error.");
    BatchOptions riffsOptions;
    riffsOptions.AddTo(*riffsCommand);

    CLI::App* exportCommand = app.add_subcommand(
        "export",
        "Write each riff as the Guitar Pro 4 file PATH(RiffK).gp4, or the MIDI file "
        "PATH(RiffK).mid with --format mid, and print the paths written. The riffs are "
        "generated as by the riffs command, or read from --lines.");
    std::string outPath;
    exportCommand
        ->add_option("--out", outPath, "Path the file names are built from; its folder must exist")
        ->type_name("PATH")
        ->required()
        ->check(
            [](const std::string& text) -> std::string {
                return text.empty() ? "must not be empty" : std::string();
            },
            "", "not empty");
    std::string formatName = "gp4";
    exportCommand
        ->add_option("--format", formatName,
                     "gp4: Guitar Pro 4 song files (default); mid: Standard MIDI Files")
        ->type_name("FORMAT")
        ->check(CLI::IsMember({"gp4", "mid"}));
    BatchOptions exportOptions;
    exportOptions.AddTo(*exportCommand);
    std::string linesSource;
    CLI::Option* linesOption =
        exportCommand
            ->add_option("--lines", linesSource,
                         "Text file of riff lines, one per line, instead of generating "
                         "them; - reads standard input")
            ->type_name("FILE");
    for (CLI::Option* generating :
         {exportOptions.notes, exportOptions.count, exportOptions.seed, exportOptions.first}) {
        linesOption->excludes(generating);
    }

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        if (error.get_exit_code() == 0) {  // --help or --version
            return app.exit(error, out, err);
        }
        message(err) << error.what() << '\n';
        return kExitUsage;
    }

    if (!riffsCommand->parsed() && !exportCommand->parsed()) {
        message(err) << "a command is required: riffs or export (see --help)\n";
        return kExitUsage;
    }

    try {
        if (riffsCommand->parsed()) {
            if (const std::string problem = riffsOptions.Problem(); !problem.empty()) {
                message(err) << problem << '\n';
                return kExitUsage;
            }
            return RunRiffs(riffsOptions.Resolve(clockSeconds, err), out, err);
        }
        const std::filesystem::path chosen(outPath);
        const FileFormat& format = formatName == "mid" ? kMidi : kGuitarPro4;
        if (linesOption->count() > 0) {
            return RunExportLines(format, linesSource, chosen, in, out, err);
        }
        if (const std::string problem = exportOptions.Problem(); !problem.empty()) {
            message(err) << problem << '\n';
            return kExitUsage;
        }
        return RunExportBatch(format, exportOptions.Resolve(clockSeconds, err), chosen, out, err);
    } catch (const std::exception& failure) {
        message(err) << failure.what() << '\n';
        return kExitWriteFailed;
    }
}

}  // namespace cli
