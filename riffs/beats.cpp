#include "riffs/beats.h"

#include <algorithm>
#include <string>

#include "riffs/notation.h"

namespace riffs {
namespace {

constexpr int kLowEKey = 40;
constexpr int kFifthOffset = 7;
constexpr int kOctaveOffset = 12;

}  // namespace

std::vector<Beat> ReadBeats(std::string_view line) {
    std::vector<Beat> beats;
    const auto blanks = std::count(line.begin(), line.end(), ' ');
    if (blanks > 1) {
        beats.reserve(static_cast<std::size_t>(blanks - 1));
    }
    // Each blank after the first closes the token collected since the blank
    // before it, so a line of b blanks gives exactly b - 1 beats.
    bool inTokens = false;
    std::string token;
    for (const char c : line) {
        if (c == ' ' && inTokens) {
            beats.push_back({NoteToFret(token), DurationToCode(token)});
            token.clear();
            inTokens = false;
        }
        if (inTokens) {
            token += c;
        }
        if (c == ' ' && !inTokens) {
            inTokens = true;
        }
    }
    return beats;
}

std::int64_t TicksOfDuration(std::int32_t durationCode) {
    for (std::size_t i = 0; i < kDurationCodes.size(); ++i) {
        if (durationCode == kDurationCodes[i]) {
            return (kTicksPerQuarter * 4) >> i;  // whole, half, quarter, eighth
        }
    }
    return kTicksPerQuarter / 4;
}

std::int64_t TicksOfChords(std::span<const TimedChord> chords) {
    return chords.empty() ? 0 : chords.back().startTick + chords.back().lengthTicks;
}

std::array<int, 3> PowerChordKeys(std::int32_t fret) {
    const int root = kLowEKey + fret;
    return {root, root + kFifthOffset, root + kOctaveOffset};
}

std::vector<TimedChord> TimedChordsOf(std::span<const Beat> beats) {
    std::vector<TimedChord> chords;
    chords.reserve(beats.size());
    std::int64_t start = 0;
    for (const Beat& beat : beats) {
        const std::int64_t length = TicksOfDuration(beat.durationCode);
        chords.push_back({start, length, PowerChordKeys(beat.fret)});
        start += length;
    }
    return chords;
}

}  // namespace riffs
