// The one reading of a riff line into what is played: a beat (a power chord
// with its duration) per token, and the chords placed in time. The song file,
// the MIDI file and the audio preview all start from these beats, so what a
// tab editor shows, what a DAW imports and what the user hears never differ.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "riffs/tunings.h"

namespace riffs {

// One power chord as the song file stores it: the fret of the root on the
// lowest string of the guitar's tuning and the Guitar Pro 4 duration byte.
struct Beat {
    std::int32_t fret = 0;
    std::int32_t durationCode = 0;

    friend bool operator==(const Beat&, const Beat&) = default;
};

// The beats of a line. Tokens are the texts between consecutive blanks from
// the line's first blank on; text after the last blank is no token, and a line
// without any blank has no beat. Each token gives NoteToFret of itself, moved
// to where that note lies on the tuning's lowest string, and DurationToCode.
std::vector<Beat> ReadBeats(std::string_view line, const Tuning& tuning = StandardTuning());

// Time in ticks of a quarter note, the resolution MIDI files use too.
inline constexpr std::int64_t kTicksPerQuarter = 480;
// The song's tempo, in quarter notes per minute; the song file and, unless
// asked otherwise, every other format keep it.
inline constexpr int kQuartersPerMinute = 120;
// The tempi a riff may be practised at.
inline constexpr int kSlowestTempo = 30;
inline constexpr int kFastestTempo = 300;

// The length of a duration byte in ticks: a whole note is four quarters, and
// any byte that is not a whole, half, quarter or eighth note is a sixteenth,
// as the song file's reader takes it.
std::int64_t TicksOfDuration(std::int32_t durationCode);

// The MIDI key numbers of a power chord: the root on the low E string (E2 is
// key 40) at the beat's fret, the fifth on the A string and the octave on the
// D string, both two frets higher.
std::array<int, 3> PowerChordKeys(std::int32_t fret);

// A power chord placed in time: its keys as the tuning plays its fret.
struct TimedChord {
    std::int64_t startTick = 0;
    std::int64_t lengthTicks = 0;
    std::array<int, 3> keys{};  // root, fifth, octave

    friend bool operator==(const TimedChord&, const TimedChord&) = default;
};

// The beats one after the other from tick 0, their frets played in the
// tuning they were read for.
std::vector<TimedChord> TimedChordsOf(std::span<const Beat> beats,
                                      const Tuning& tuning = StandardTuning());

// Ticks to seconds at a tempo in quarter notes per minute, the song's by
// default.
inline constexpr double SecondsOfTicks(std::int64_t ticks, int tempo = kQuartersPerMinute) {
    return static_cast<double>(ticks) * 60.0 / (static_cast<double>(kTicksPerQuarter) * tempo);
}

// The length of the chords in ticks: where the last one ends.
std::int64_t TicksOfChords(std::span<const TimedChord> chords);

}  // namespace riffs
