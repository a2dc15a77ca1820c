// Reading the riff lines of a --lines file (or standard input) for every
// command that takes them (export, render, library add, vary): every line is
// checked, with the same messages, before anything is done with any of them,
// and the good ones are kept in a LineSpool, so memory stays bounded however
// long the list is.
#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>

#include "cli/line_spool.h"

namespace cli {

struct ReadLines {
    int status = 0;            // kExitOk, or kExitUsage with the reasons told
    std::int32_t largest = 0;  // the largest riff number among the lines
};

// What a command does with each good line as it is kept, while no bad line
// has come; false stops the reading there (the lines so far stand).
using EachGoodLine = std::function<bool(const LineSpool::Line&)>;

// The name the messages give `source`: "standard input" for "-".
std::string SourceName(const std::string& source);

// Reads `source` (a path, or "-" for `in`) into `lines`; bad lines are told
// on `err` with their line numbers.
ReadLines ReadRiffLines(const std::string& source, std::istream& in, std::ostream& err,
                        LineSpool& lines, const EachGoodLine& each = {});

}  // namespace cli
