// The one reading of a riff line into what is played: its beats (power
// chords and rests, with their lengths and how they are struck), and the
// chords placed in time. The song file,
// the MIDI file and the audio preview all start from these beats, so what a
// tab editor shows, what a DAW imports and what the user hears never differ.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "riffs/tokens.h"
#include "riffs/tunings.h"

namespace riffs {

// One beat of a riff: a power chord, or a rest, and how long it lasts. The
// length is in ticks; what a format writes for it (a Guitar Pro duration
// byte, a MIDI delta, a notated value) is that format's business.
struct Beat {
    // A chord's root: its fret on the lowest string of the tuning the line
    // was read for (16 for a token naming no note). Unused for a rest.
    std::int32_t fret = 0;
    std::int64_t ticks = 0;
    bool rest = false;
    bool accent = false;
    bool palmMute = false;

    friend bool operator==(const Beat&, const Beat&) = default;
};

// A line read. A line of classic tokens only (and the odd tokens only the
// song file's reader ever met) reads as it always has: a beat per token,
// played one after the other. A line that uses the rhythm vocabulary
// (riffs/tokens.h) is a riff in 4/4 bars, and its formats write it in bars.
struct RiffBeats {
    std::vector<Beat> beats;
    bool inBars = false;
};

// Tokens are the texts between consecutive blanks from the line's first
// blank on; text after the last blank is no token, and a line without any
// blank has no beat. A classic token gives NoteToFret of itself, moved to
// where that note lies on the tuning's lowest string, and the length of
// DurationToCode; a token of the rhythm vocabulary its beats (a count gives
// as many); a bar line none; any other token is read as a classic one is.
RiffBeats ReadRiff(std::string_view line, const Tuning& tuning = StandardTuning());
// Its beats alone.
std::vector<Beat> ReadBeats(std::string_view line, const Tuning& tuning = StandardTuning());

// The song's tempo, in quarter notes per minute; the song file and, unless
// asked otherwise, every other format keep it.
inline constexpr int kQuartersPerMinute = 120;
// The tempi a riff may be practised at.
inline constexpr int kSlowestTempo = 30;
inline constexpr int kFastestTempo = 300;

// The length in ticks of DurationToCode's byte: a whole note is four
// quarters, and any byte that is not a whole, half, quarter or eighth note
// is a sixteenth, as the song file's reader takes it.
std::int64_t TicksOfDuration(std::int32_t durationCode);

// How long the beats last together, rests included.
std::int64_t TicksOfBeats(std::span<const Beat> beats);

// The MIDI key numbers of a power chord: the root on the low E string (E2 is
// key 40) at the beat's fret, the fifth on the A string and the octave on the
// D string, both two frets higher.
std::array<int, 3> PowerChordKeys(std::int32_t fret);

// A power chord placed in time: its keys as the tuning plays its fret, and
// how it is struck.
struct TimedChord {
    std::int64_t startTick = 0;
    std::int64_t lengthTicks = 0;
    std::array<int, 3> keys{};  // root, fifth, octave
    bool accent = false;
    bool palmMute = false;

    friend bool operator==(const TimedChord&, const TimedChord&) = default;
};

// The beats one after the other from tick 0, their frets played in the
// tuning they were read for; a rest is the time between two chords.
std::vector<TimedChord> TimedChordsOf(std::span<const Beat> beats,
                                      const Tuning& tuning = StandardTuning());

// Ticks to seconds at a tempo in quarter notes per minute, the song's by
// default.
inline constexpr double SecondsOfTicks(std::int64_t ticks, int tempo = kQuartersPerMinute) {
    return static_cast<double>(ticks) * 60.0 / (static_cast<double>(kTicksPerQuarter) * tempo);
}

// Where the last chord ends, in ticks (a rest after it not counted).
std::int64_t TicksOfChords(std::span<const TimedChord> chords);

}  // namespace riffs
