// Checking riff lines read from a text file before any of them is exported.
// Only lines of the form the generator writes are taken: "Riff" and a number
// from 1 to 2147483647 without leading zeros, ": ", then 1 to 8 tokens, each a
// note name directly followed by a duration token and then one blank.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "riffs/generator.h"

namespace cli {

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

// A well-formed riff line in a few bytes: its number, and per note the index
// of its name in riffs::kNoteNames times 4 plus the index of its duration in
// riffs::kDurationTokens.
struct CompactRiffLine {
    std::int32_t number = 0;
    std::uint8_t notes = 0;
    std::array<std::uint8_t, riffs::kMaxNotes> tokens{};
};

// The compact form of a line RiffLineProblem finds nothing wrong with.
CompactRiffLine CompactFormOf(std::string_view line);

// The line again, byte for byte.
std::string LineOf(const CompactRiffLine& riff);

}  // namespace cli
