#include "riffs/beats.h"

#include <algorithm>
#include <string>

#include "riffs/notation.h"

namespace riffs {
std::vector<Beat> ReadBeats(std::string_view line, const Tuning& tuning) {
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
            beats.push_back({RootFretIn(tuning, NoteToFret(token)), DurationToCode(token)});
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
    return PowerChordKeys(StandardTuning(), fret);
}

std::vector<TimedChord> TimedChordsOf(std::span<const Beat> beats, const Tuning& tuning) {
    std::vector<TimedChord> chords;
    chords.reserve(beats.size());
    std::int64_t start = 0;
    for (const Beat& beat : beats) {
        const std::int64_t length = TicksOfDuration(beat.durationCode);
        chords.push_back({start, length, PowerChordKeys(tuning, beat.fret)});
        start += length;
    }
    return chords;
}

}  // namespace riffs
