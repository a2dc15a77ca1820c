// Checking riff lines that come from outside (a text file, a library file)
// before anything is made of them.
// Only lines of the form the generator writes are taken: "Riff" and a number
// from 1 to 2147483647 without leading zeros, ": ", then tokens, each followed
// by one blank: 1 to 8 classic ones (a note name directly followed by a
// duration token), or, in a line with any token of the rhythm vocabulary
// (riffs/tokens.h), tokens of that vocabulary filling at most 16 bars of 4/4,
// bar lines only where a bar ends.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "riffs/generator.h"

namespace riffs {

// What is wrong with the line, as a short phrase such as
// `unknown note name "H"`, or an empty string when the line is well formed.
// Only the first fault found is described; text from the line is quoted as
// QuotedExcerpt does.
std::string RiffLineProblem(std::string_view line);

// Text from the input, safe and short enough for a message: in double
// quotes, at most kExcerptCharacters characters, control characters, bytes
// that are not UTF-8, quotes and backslashes escaped (\t, \x1b, \u202e, \")
// so nothing reaches the terminal as a command; a cut text ends in "..."
// and is followed by its length, e.g. `"Riff1: ..." (5000 bytes)`.
inline constexpr std::size_t kExcerptCharacters = 80;
std::string QuotedExcerpt(std::string_view text);

// Whether the text holds a control character (C0 and C1 controls, DEL),
// which would break a line that shows it in two or act on a terminal.
// Bytes that are not UTF-8 are no control characters.
bool HasControlCharacters(std::string_view text);

// The riff number of a line RiffLineProblem finds nothing wrong with.
std::int32_t RiffNumberOf(std::string_view line);

}  // namespace riffs
