#include "riffs/line_check.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <limits>
#include <vector>

#include "riffs/generator.h"
#include "riffs/notation.h"
#include "riffs/tokens.h"
#include "riffs/variation.h"

namespace riffs {
namespace {

constexpr std::string_view kRiffPrefix = "Riff";
constexpr std::string_view kNameSeparator = ": ";
constexpr std::uint64_t kLargestRiffNumber = std::numeric_limits<std::int32_t>::max();

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

std::string quoted(std::string_view text) {
    return QuotedExcerpt(text);
}

// The length of the UTF-8 sequence at the start of `text`, or 0 when it is
// not one (a stray continuation byte, an overlong form, a surrogate, beyond
// U+10FFFF, or cut short).
std::size_t utf8Length(std::string_view text, char32_t& codePoint) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead < 0x80) {
        codePoint = lead;
        return 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        codePoint = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        codePoint = lead & 0x0Fu;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        codePoint = lead & 0x07u;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    if (text.size() < length) {
        return 0;
    }
    for (std::size_t i = 1; i < length; ++i) {
        const unsigned char next = byte(i);
        if (next < (i == 1 ? low : 0x80) || next > (i == 1 ? high : 0xBF)) {
            return 0;
        }
        codePoint = (codePoint << 6) | (next & 0x3Fu);
    }
    return length;
}

// Characters a terminal acts on or that change how a line is shown: C0 and
// C1 controls, DEL, and the invisible marks that reorder or hide text.
bool isControl(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || (c >= 0x200B && c <= 0x200F) ||
           (c >= 0x2028 && c <= 0x202E) || (c >= 0x2060 && c <= 0x2069) || c == 0x061C ||
           c == 0xFEFF;
}

std::string hex(std::uint32_t value, int digits) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text(static_cast<std::size_t>(digits), '0');
    for (int i = digits - 1; i >= 0; --i) {
        text[static_cast<std::size_t>(i)] = kDigits[value & 0xF];
        value >>= 4;
    }
    return text;
}

// The problem of one token (the text between two blanks), or empty.
std::string tokenProblem(std::string_view token) {
    const std::size_t open = token.find('(');
    if (open == std::string_view::npos) {
        return "note " + quoted(token) + " has no duration";
    }
    const std::string_view name = token.substr(0, open);
    const std::string_view duration = token.substr(open);
    if (std::find(kNoteNames.begin(), kNoteNames.end(), name) == kNoteNames.end()) {
        return "unknown note name " + quoted(name);
    }
    if (std::find(kDurationTokens.begin(), kDurationTokens.end(), duration) ==
        kDurationTokens.end()) {
        return "unknown duration " + quoted(duration);
    }
    return {};
}

// The tokens of a line from `pos` on, each with its column (from 1), up to
// the first blank missing or doubled, which the caller reports as before.
struct LineToken {
    std::string_view text;
    std::size_t column = 0;
};

// Whether a token reads as one of the rhythm vocabulary beyond the classic
// tokens, or fails only on the vocabulary's own marks (a count out of range,
// a mark misspelt ("pm", "P.M."), a marked rest): such a token makes the line a riff in
// bars, with the rules of one. Any other fault keeps the classic message.
bool isGrooveToken(std::string_view text) {
    const TokenReading reading = ReadToken(text);
    if (reading.token) {
        return !IsClassic(*reading.token);
    }
    using Kind = TokenProblem::Kind;
    const TokenProblem& problem = *reading.problem;
    const bool markMisspelt = problem.kind == Kind::UnknownMark && !problem.part.empty() &&
                              std::isalpha(static_cast<unsigned char>(problem.part.front()));
    return markMisspelt || problem.kind == Kind::BadCount || problem.kind == Kind::MarkOnRest;
}

std::string grooveTokenProblem(const TokenProblem& problem) {
    using Kind = TokenProblem::Kind;
    switch (problem.kind) {
        case Kind::NoLength:
            return "chord " + quoted(problem.part) + " has no length";
        case Kind::UnknownNote:
            return "unknown note name " + quoted(problem.part);
        case Kind::UnknownLength:
            return "unknown length " + quoted(problem.part);
        case Kind::UnknownMark:
            return "unknown mark " + quoted(problem.part) + " (PM and a count such as x4 follow " +
                   "the length)";
        case Kind::BadCount:
            return "count " + quoted(problem.part) + " is not x" + std::to_string(kFewestRepeats) +
                   " to x" + std::to_string(kMostRepeats);
        case Kind::MarkOnRest:
            return "a rest takes no accent or palm mute: " + quoted(problem.part);
    }
    return "unknown token " + quoted(problem.part);
}

// The rules of a line of the rhythm vocabulary: every token one of it, bar
// lines only where a bar ends (as VaryRiff takes them), at most
// kMostBarsOfALine bars and at least one chord.
std::string grooveLineProblem(const std::vector<LineToken>& tokens) {
    std::int64_t ticks = 0;
    bool anyChord = false;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const auto where = [&tokens, i] {
            return "token " + std::to_string(i + 1) + " (column " +
                   std::to_string(tokens[i].column) + "): ";
        };
        const TokenReading reading = ReadToken(tokens[i].text);
        if (reading.problem) {
            return where() + grooveTokenProblem(*reading.problem);
        }
        const RiffToken& token = *reading.token;
        if (token.kind == RiffToken::Kind::BarLine) {
            if (ticks == 0 || ticks % kTicksPerBar != 0) {
                return where() + "a bar line stands only where a bar of 4/4 ends";
            }
            continue;
        }
        anyChord = anyChord || token.kind == RiffToken::Kind::Chord;
        ticks += token.ticks * token.count;
        if (ticks > kMostBarsOfALine * kTicksPerBar) {
            return where() + "the riff is longer than " + std::to_string(kMostBarsOfALine) +
                   " bars of 4/4";
        }
    }
    if (!anyChord) {
        return "no chord, only rests";
    }
    return {};
}

}  // namespace

std::string QuotedExcerpt(std::string_view text) {
    std::string result = "\"";
    std::size_t pos = 0;
    for (std::size_t shown = 0; pos < text.size() && shown < kExcerptCharacters; ++shown) {
        char32_t c = 0;
        const std::size_t length = utf8Length(text.substr(pos), c);
        if (length == 0) {
            result += "\\x" + hex(static_cast<unsigned char>(text[pos]), 2);
            ++pos;
            continue;
        }
        switch (c) {
            case '\t':
                result += "\\t";
                break;
            case '\n':
                result += "\\n";
                break;
            case '\r':
                result += "\\r";
                break;
            case '"':
                result += "\\\"";
                break;
            case '\\':
                result += "\\\\";
                break;
            default:
                if (c < 0x80 && isControl(c)) {
                    result += "\\x" + hex(c, 2);
                } else if (isControl(c)) {
                    result += "\\u" + hex(c, 4);
                } else {
                    result.append(text.substr(pos, length));
                }
        }
        pos += length;
    }
    if (pos < text.size()) {
        return result + "...\" (" + std::to_string(text.size()) + " bytes)";
    }
    return result + '"';
}

bool HasControlCharacters(std::string_view text) {
    for (std::size_t pos = 0; pos < text.size();) {
        char32_t c = 0;
        const std::size_t length = utf8Length(text.substr(pos), c);
        if (length > 0 && (c < 0x20 || (c >= 0x7F && c <= 0x9F))) {
            return true;
        }
        pos += std::max<std::size_t>(length, 1);
    }
    return false;
}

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
    if (digits.front() == '0') {
        return "riff number " + quoted(digits) + " has a leading zero";
    }
    // Ten digits hold every allowed number; more is too large in any case.
    std::uint64_t number = 0;
    for (const char c : digits.substr(0, 11)) {
        number = number * 10 + static_cast<std::uint64_t>(c - '0');
    }
    if (number > kLargestRiffNumber) {
        return "riff number " + quoted(digits) + " is larger than " +
               std::to_string(kLargestRiffNumber);
    }
    if (line.substr(pos, kNameSeparator.size()) != kNameSeparator) {
        return "missing " + quoted(kNameSeparator) + " after the riff name";
    }
    pos += kNameSeparator.size();
    if (pos == line.size()) {
        return "no notes after the riff name";
    }

    // A line with a token of the rhythm vocabulary is a riff in bars; any
    // other keeps the generator's rules (1 to kMaxNotes classic tokens).
    std::vector<LineToken> tokens;
    bool groove = false;
    for (std::size_t at = pos; at < line.size();) {
        const std::size_t blank = line.find(' ', at);
        if (blank == std::string_view::npos || blank == at) {
            break;
        }
        tokens.push_back({line.substr(at, blank - at), at + 1});
        groove = groove || isGrooveToken(tokens.back().text);
        at = blank + 1;
    }
    const std::size_t afterTokens =
        tokens.empty() ? pos : tokens.back().column - 1 + tokens.back().text.size() + 1;
    if (groove) {
        if (std::string problem = grooveLineProblem(tokens); !problem.empty()) {
            return problem;
        }
        if (afterTokens < line.size()) {
            return line[afterTokens] == ' ' ? "two blanks in a row"
                                            : "must end with a blank after the last note";
        }
        return {};
    }

    int notes = 0;
    while (pos < line.size()) {
        if (notes == kMaxNotes) {
            return "more than " + std::to_string(kMaxNotes) + " notes";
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
        if (blank == std::string_view::npos) {
            return "must end with a blank after the last note";
        }
        ++notes;
        pos = blank + 1;
    }
    return {};
}

std::int32_t RiffNumberOf(std::string_view line) {
    std::int32_t number = 0;
    for (std::size_t pos = kRiffPrefix.size(); pos < line.size() && isDigit(line[pos]); ++pos) {
        number = number * 10 + (line[pos] - '0');
    }
    return number;
}

}  // namespace riffs
