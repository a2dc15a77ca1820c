/*
 * Turns the text of one riff token into a RiffToken and back. ReadToken takes the text apart from
 * left to right (accent, name, length, palm mute, count) and stops at the first part that doesn't
 * fit, so one problem is reported even when a token has several. Reading and writing share
 * kNoteNames and kLengths, which keeps the two directions in step. The part in a TokenProblem is a
 * view into the caller's text, so that text must outlive the reading.
 */
#include "riffs/tokens.h"

#include "riffs/notation.h"

namespace riffs {
namespace {

constexpr std::string_view kClassicLengths[] = {"1", "1/2", "1/4", "1/8"};

std::optional<std::int32_t> NoteOf(std::string_view name) {
    for (std::size_t i = 0; i < kNoteNames.size(); ++i) {
        if (name == kNoteNames[i]) {
            return static_cast<std::int32_t>(i);
        }
    }
    return std::nullopt;
}

std::optional<std::int64_t> TicksOf(std::string_view text) {
    for (const Length& length : kLengths) {
        if (text == length.text) {
            return length.ticks;
        }
    }
    return std::nullopt;
}

TokenReading Problem(TokenProblem::Kind kind, std::string_view part) {
    return {std::nullopt, TokenProblem{kind, part}};
}

}  // namespace

std::optional<std::string_view> LengthText(std::int64_t ticks) {
    for (const Length& length : kLengths) {
        if (ticks == length.ticks) {
            return length.text;
        }
    }
    return std::nullopt;
}

TokenReading ReadToken(std::string_view text) {
    // Only a lone bar line matches: "|x2" falls through and, having no "(", ends as NoLength.
    if (text == kBarLine) {
        return {RiffToken{RiffToken::Kind::BarLine, 0, 0, false, false, 1}, std::nullopt};
    }
    RiffToken token;
    std::string_view rest = text;
    if (rest.starts_with(kAccentMark)) {
        token.accent = true;
        rest.remove_prefix(kAccentMark.size());
    }
    const std::size_t open = rest.find('(');
    if (open == std::string_view::npos) {
        return Problem(TokenProblem::Kind::NoLength, text);
    }
    const std::string_view name = rest.substr(0, open);
    if (name == kRestName) {
        token.kind = RiffToken::Kind::Rest;
    } else if (const std::optional<std::int32_t> note = NoteOf(name)) {
        token.note = *note;
    } else {
        return Problem(TokenProblem::Kind::UnknownNote, name);
    }
    const std::size_t close = rest.find(')', open);
    const std::optional<std::int64_t> ticks =
        close == std::string_view::npos ? std::nullopt
                                        : TicksOf(rest.substr(open + 1, close - open - 1));
    if (!ticks) {
        // With no ")" the part runs to the end of the text: "E(1/4" gives "(1/4", while "E(1/3)PM"
        // gives "(1/3)".
        return Problem(
            TokenProblem::Kind::UnknownLength,
            rest.substr(open, close == std::string_view::npos ? close : close - open + 1));
    }
    token.ticks = *ticks;
    // An unclosed length left ticks empty and has already returned, so close is a real position
    // here.
    std::string_view marks = rest.substr(close + 1);
    if (marks.starts_with(kPalmMuteMark)) {
        token.palmMute = true;
        marks.remove_prefix(kPalmMuteMark.size());
    }
    // The count takes all that is left, so it must come last: "E(1/16)x4PM" is a BadCount with the
    // part "x4PM".
    if (!marks.empty() && marks.front() == kRepeatMark) {
        const std::string_view digits = marks.substr(1);
        int count = 0;
        // Two digits at most keep the sum below from overflowing, whatever the input's length;
        // "16" adds up as 1, then 1 * 10 + 6.
        const bool allDigits = !digits.empty() && digits.size() <= 2 && digits.front() != '0' &&
                               digits.find_first_not_of("0123456789") == std::string_view::npos;
        if (allDigits) {
            for (const char c : digits) {
                count = count * 10 + (c - '0');
            }
        }
        if (!allDigits || count < kFewestRepeats || count > kMostRepeats) {
            return Problem(TokenProblem::Kind::BadCount, marks);
        }
        token.count = count;
        marks = {};
    }
    if (!marks.empty()) {
        return Problem(TokenProblem::Kind::UnknownMark, marks);
    }
    if (token.kind == RiffToken::Kind::Rest && (token.accent || token.palmMute)) {
        return Problem(TokenProblem::Kind::MarkOnRest, text);
    }
    return {token, std::nullopt};
}

// Lengths are compared in ticks, looked up in kLengths: "E(1/4.)" has 720, which none of the four
// classic lengths has, so it is not classic.
bool IsClassic(const RiffToken& token) {
    if (token.kind != RiffToken::Kind::Chord || token.accent || token.palmMute ||
        token.count != 1) {
        return false;
    }
    for (const std::string_view length : kClassicLengths) {
        if (TicksOf(length) == token.ticks) {
            return true;
        }
    }
    return false;
}

// A chord's note must be a valid index in kNoteNames, as it is not checked here. Ticks outside
// kLengths come out as "?", which ReadToken refuses.
std::string TokenText(const RiffToken& token) {
    if (token.kind == RiffToken::Kind::BarLine) {
        return std::string(kBarLine);
    }
    std::string text;
    if (token.accent) {
        text += kAccentMark;
    }
    text += token.kind == RiffToken::Kind::Rest ? kRestName
                                                : kNoteNames[static_cast<std::size_t>(token.note)];
    text += '(';
    text += LengthText(token.ticks).value_or("?");
    text += ')';
    if (token.palmMute) {
        text += kPalmMuteMark;
    }
    // A single chord or rest gets no count, since ReadToken refuses "x1".
    if (token.count > 1) {
        text += kRepeatMark;
        text += std::to_string(token.count);
    }
    return text;
}

}  // namespace riffs
