/*
 * Checks one riff line from left to right and returns a phrase for the first fault it meets, or an
 * empty string. RiffLineProblem moves a single position through the prefix, the number, the
 * separator and the notes, handing each note to tokenProblem. Every step relies on the ones before
 * it having passed, so their order decides both which fault is named and whether the later slices
 * are valid.
 */
#include "cli/riff_line_check.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "riffs/generator.h"
#include "riffs/notation.h"

namespace cli {
namespace {

constexpr std::string_view kRiffPrefix = "Riff";
constexpr std::string_view kNameSeparator = ": ";
constexpr std::uint64_t kLargestRiffNumber = std::numeric_limits<std::int32_t>::max();

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

std::string quoted(std::string_view text) {
    std::string result = "\"";
    result += text;
    result += '"';
    return result;
}

// The problem of one token (the text between two blanks), or empty.
std::string tokenProblem(std::string_view token) {
    const std::size_t open = token.find('(');
    if (open == std::string_view::npos) {
        return "note " + quoted(token) + " has no duration";
    }
    // The parenthesis stays with the duration, so the entries of kDurationTokens are compared with
    // it included.
    const std::string_view name = token.substr(0, open);
    const std::string_view duration = token.substr(open);
    if (std::find(riffs::kNoteNames.begin(), riffs::kNoteNames.end(), name) ==
        riffs::kNoteNames.end()) {
        return "unknown note name " + quoted(name);
    }
    if (std::find(riffs::kDurationTokens.begin(), riffs::kDurationTokens.end(), duration) ==
        riffs::kDurationTokens.end()) {
        return "unknown duration " + quoted(duration);
    }
    return {};
}

}  // namespace

std::string RiffLineProblem(std::string_view line) {
    if (!line.starts_with(kRiffPrefix)) {
        return "must begin with " + quoted(kRiffPrefix);
    }
    std::size_t pos = kRiffPrefix.size();
    const std::size_t digitsBegin = pos;
    while (pos < line.size() && isDigit(line[pos])) {
        ++pos;
    }
    const std::string_view digits = line.substr(digitsBegin, pos - digitsBegin);
    if (digits.empty()) {
        return "missing riff number after " + quoted(kRiffPrefix);
    }
    if (digits == "0") {
        return "riff number must be at least 1";
    }
    // "0" has its own message above, so this catches numbers such as "007". It also guarantees
    // that a longer run of digits means a larger number, which the cut below needs.
    if (digits.front() == '0') {
        return "riff number " + quoted(digits) + " has a leading zero";
    }
    // Ten digits hold every allowed number; more is too large in any case.
    std::uint64_t number = 0;
    // Eleven digits cannot overflow 64 bits, and without a leading zero they are at least
    // 10,000,000,000. So "123456789012" is cut to 12345678901 and is still found too large.
    for (const char c : digits.substr(0, 11)) {
        number = number * 10 + static_cast<std::uint64_t>(c - '0');
    }
    if (number > kLargestRiffNumber) {
        return "riff number " + quoted(digits) + " is larger than " +
               std::to_string(kLargestRiffNumber);
    }
    // When the line ends after its digits, pos equals the size and substr gives an empty view
    // rather than throwing, so "Riff12" ends up here.
    if (line.substr(pos, kNameSeparator.size()) != kNameSeparator) {
        return "missing " + quoted(kNameSeparator) + " after the riff name";
    }
    pos += kNameSeparator.size();
    if (pos == line.size()) {
        return "no notes after the riff name";
    }

    int notes = 0;
    while (pos < line.size()) {
        // Tested before the next token is looked at: one note too many is reported as such, even
        // if that note is malformed.
        if (notes == riffs::kMaxNotes) {
            return "more than " + std::to_string(riffs::kMaxNotes) + " notes";
        }
        const std::size_t blank = line.find(' ', pos);
        const std::string_view token = line.substr(
            pos, blank == std::string_view::npos ? std::string_view::npos : blank - pos);
        if (token.empty()) {
            return "two blanks in a row";
        }
        if (std::string problem = tokenProblem(token); !problem.empty()) {
            return problem;
        }
        // Comes after the token check, so a misspelt last note is reported before its missing
        // blank.
        if (blank == std::string_view::npos) {
            return "must end with a blank after the last note";
        }
        ++notes;
        // After the last note's blank this equals the line's size, which is how a well-formed line
        // leaves the loop.
        pos = blank + 1;
    }
    return {};
}

}  // namespace cli
