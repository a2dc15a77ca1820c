#include "riffs/notation.h"

namespace riffs {

std::int32_t NoteToFret(std::string token) {
    const std::string_view note = std::string_view(token).substr(0, token.find('('));
    for (std::size_t fret = 0; fret < kNoteNames.size(); ++fret) {
        if (note == kNoteNames[fret]) {
            return static_cast<std::int32_t>(fret);
        }
    }
    return kUnknownNoteFret;
}

std::int32_t DurationToCode(std::string token) {
    // Counting parentheses this way takes exactly the text between the first
    // "(" and the next parenthesis of either kind; a ")" that comes first is
    // itself taken, so such a token matches no duration.
    int parentheses = 0;
    std::string duration;
    for (const char c : token) {
        if (c == ')') {
            ++parentheses;
        }
        if (parentheses == 1) {
            duration += c;
        }
        if (c == '(') {
            ++parentheses;
        }
    }
    for (std::size_t i = 0; i < kDurationTexts.size(); ++i) {
        if (duration == kDurationTexts[i]) {
            return kDurationCodes[i];
        }
    }
    return kUnknownDurationCode;
}

std::string RiffNameOf(std::string line) {
    const std::size_t colon = line.find(':');
    if (colon == std::string::npos) {
        return {};
    }
    line.resize(colon);
    return line;
}

}  // namespace riffs
