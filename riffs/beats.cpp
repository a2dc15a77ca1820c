#include "riffs/beats.h"

#include <algorithm>
#include <string>

#include "riffs/notation.h"

namespace riffs {
namespace {

// A token the rhythm vocabulary does not know, or a classic one: read as
// the song file's reader has always taken it.
Beat ClassicBeat(const std::string& token, const Tuning& tuning) {
    return {RootFretIn(tuning, NoteToFret(token)), TicksOfDuration(DurationToCode(token))};
}

}  // namespace

RiffBeats ReadRiff(std::string_view line, const Tuning& tuning) {
    RiffBeats riff;
    const auto blanks = std::count(line.begin(), line.end(), ' ');
    if (blanks > 1) {
        riff.beats.reserve(static_cast<std::size_t>(blanks - 1));
    }
    const auto take = [&](const std::string& token) {
        const TokenReading reading = ReadToken(token);
        if (!reading.token || IsClassic(*reading.token)) {
            riff.beats.push_back(ClassicBeat(token, tuning));
            return;
        }
        const RiffToken& read = *reading.token;
        riff.inBars = true;
        if (read.kind == RiffToken::Kind::BarLine) {
            return;
        }
        const bool rest = read.kind == RiffToken::Kind::Rest;
        const Beat beat{rest ? 0 : RootFretIn(tuning, read.note), read.ticks, rest, read.accent,
                        read.palmMute};
        riff.beats.insert(riff.beats.end(), static_cast<std::size_t>(read.count), beat);
    };
    // Each blank after the first closes the token collected since the blank
    // before it, so a line of classic tokens and b blanks gives exactly
    // b - 1 beats.
    bool inTokens = false;
    std::string token;
    for (const char c : line) {
        if (c == ' ' && inTokens) {
            take(token);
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
    return riff;
}

std::vector<Beat> ReadBeats(std::string_view line, const Tuning& tuning) {
    return ReadRiff(line, tuning).beats;
}

std::int64_t TicksOfDuration(std::int32_t durationCode) {
    for (std::size_t i = 0; i < kDurationCodes.size(); ++i) {
        if (durationCode == kDurationCodes[i]) {
            return (kTicksPerQuarter * 4) >> i;  // whole, half, quarter, eighth
        }
    }
    return kTicksPerSixteenth;
}

std::int64_t TicksOfBeats(std::span<const Beat> beats) {
    std::int64_t ticks = 0;
    for (const Beat& beat : beats) {
        ticks += beat.ticks;
    }
    return ticks;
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
        if (!beat.rest) {
            chords.push_back(
                {start, beat.ticks, PowerChordKeys(tuning, beat.fret), beat.accent, beat.palmMute});
        }
        start += beat.ticks;
    }
    return chords;
}

}  // namespace riffs
