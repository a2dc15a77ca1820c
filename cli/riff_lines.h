// Reading the riff lines of a --lines file (or standard input) for the
// commands that take riffs in rather than write a file per riff (library
// add, vary): every line is checked as export checks it, with the same
// messages, before anything is done with any of them, and the good ones are
// kept in a LineSpool, so memory stays bounded however long the list is.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>

#include "cli/line_spool.h"

namespace cli {

struct ReadLines {
    int status = 0;            // kExitOk, or kExitUsage with the reasons told
    std::int32_t largest = 0;  // the largest riff number among the lines
};

// Reads `source` (a path, or "-" for `in`) into `lines`; bad lines are told
// on `err` with their line numbers, as export tells them.
ReadLines ReadRiffLines(const std::string& source, std::istream& in, std::ostream& err,
                        LineSpool& lines);

}  // namespace cli
