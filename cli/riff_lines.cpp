#include "cli/riff_lines.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <istream>
#include <ostream>
#include <system_error>

#include "cli/cli.h"
#include "cli/command_line.h"
#include "cli/line_reader.h"
#include "riffs/line_check.h"

namespace cli {
namespace {

// A line is short; anything longer is not a riff line and is not kept.
constexpr std::size_t kLongestLine = 4096;
// Bad lines reported one by one before the rest is counted.
constexpr std::size_t kReportedBadLines = 10;
// The outcome is settled by the first bad line; counting goes on a while so
// the user learns how bad the file is, but an endless stream of bad lines
// (/dev/urandom) is not read for ever.
constexpr std::size_t kMostBadLinesRead = 1000;
constexpr std::string_view kStandardInputName = "-";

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

}  // namespace

std::string SourceName(const std::string& source) {
    return source == kStandardInputName ? "standard input" : source;
}

ReadLines ReadRiffLines(const std::string& source, std::istream& in, std::ostream& err,
                        LineSpool& lines, const EachGoodLine& each) {
    const bool fromStandardInput = source == kStandardInputName;
    const std::string sourceName = SourceName(source);
    std::ifstream file;
    if (!fromStandardInput) {
        // The name is UTF-8, as every path of the command line: taken as a
        // narrow path, Windows would read it in its ANSI code page.
        const std::filesystem::path sourcePath = PathOf(source);
        std::error_code error;
        if (std::filesystem::is_directory(sourcePath, error)) {
            message(err) << "could not read " << source << ": "
                         << std::make_error_code(std::errc::is_a_directory).message() << '\n';
            return {kExitUsage};
        }
        errno = 0;
        file.open(sourcePath, std::ios::binary);
        if (!file.is_open()) {
            const int reason = errno != 0 ? errno : EIO;
            message(err) << "could not read " << source << ": "
                         << std::error_code(reason, std::generic_category()).message() << '\n';
            return {kExitUsage};
        }
    }
    std::istream& stream = fromStandardInput ? in : file;

    ReadLines read;
    std::size_t badLines = 0;
    const auto reportBadLine = [&](std::uint64_t number, const std::string& problem) {
        if (++badLines <= kReportedBadLines) {
            message(err) << sourceName << ": line " << number << ": " << problem << '\n';
        }
    };
    bool stopped = false;
    LineReader reader(stream, kLongestLine);
    for (LineReader::Line line; !stopped && badLines < kMostBadLinesRead && reader.Next(line);) {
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
                if (const std::string problem = riffs::RiffLineProblem(text); !problem.empty()) {
                    reportBadLine(line.number, problem);
                } else if (badLines == 0) {
                    const LineSpool::Line checked{line.number, riffs::RiffNumberOf(text), text};
                    lines.Add(checked);
                    read.largest = std::max(read.largest, checked.riffNumber);
                    stopped = each && !each(checked);
                }
                break;
            }
        }
    }
    if (reader.Failed()) {
        message(err) << "could not read " << sourceName << '\n';
        return {kExitUsage};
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
        return {kExitUsage};
    }
    if (lines.Count() == 0) {
        message(err) << sourceName << ": no riff lines\n";
        return {kExitUsage};
    }
    read.status = kExitOk;
    return read;
}

}  // namespace cli
