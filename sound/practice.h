// A riff as it is practised: at a tempo, repeated in time, with a bar of
// clicks before it and a click on every quarter note while it plays. The
// schedule of notes is worked out here, in frames, apart from any
// synthesizer, so a WAV file and the window's loop play the same take.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "riffs/beats.h"
#include "riffs/general_midi.h"

namespace sound {

inline constexpr int kMostRepeats = 64;
inline constexpr int kQuartersPerBar = 4;

// The General MIDI channels (from 0): the guitar, its palm-muted chords, and
// percussion, whose wood blocks give the clicks, the high one for the first
// beat of a bar.
inline constexpr int kGuitarChannel = riffs::general_midi::kGuitarChannel;
inline constexpr int kMutedGuitarChannel = riffs::general_midi::kMutedGuitarChannel;
inline constexpr int kPercussionChannel = riffs::general_midi::kPercussionChannel;
inline constexpr int kAccentClickKey = riffs::general_midi::kHiWoodBlock;
inline constexpr int kClickKey = riffs::general_midi::kLowWoodBlock;
inline constexpr int kAccentClickVelocity = riffs::general_midi::kAccentClickVelocity;
inline constexpr int kClickVelocity = riffs::general_midi::kClickVelocity;

struct PracticeOptions {
    int tempo = riffs::kQuartersPerMinute;  // quarter notes per minute
    int repeats = 1;
    bool countIn = false;    // one 4/4 bar of clicks before the first chord
    bool metronome = false;  // a click on every quarter note while the riff plays
    // Where the riff's first chord stands in the take, in ticks from the
    // take's first chord: the metronome's one grid of quarters, with an
    // accent on the first of every 4/4 bar, runs on from there, so a take
    // played pass by pass clicks as one rendered whole.
    std::int64_t beatTick = 0;
    // The riff's length in ticks, rests included (riffs::TicksOfBeats of its
    // beats): a riff of whole bars ending in a rest repeats on the bar line.
    // Where its last chord ends when that is later, or when not given.
    std::int64_t riffTicks = 0;
};

// A riff's length: `riffTicks`, or where its last chord ends when later.
std::int64_t LengthOfRiff(std::span<const riffs::TimedChord> chords, std::int64_t riffTicks);

struct NoteEvent {
    std::size_t frame = 0;
    int channel = kGuitarChannel;
    int key = 0;
    int velocity = 0;
    bool on = false;

    friend bool operator==(const NoteEvent&, const NoteEvent&) = default;
};

// Frames a second, as every audio of the program has.
inline constexpr int kPracticeSampleRate = 44100;

// The frame a tick falls on at a tempo, rounded to the nearest.
inline constexpr std::size_t FrameOfTick(std::int64_t tick, int tempo) {
    // frames = ticks * rate * 60 / (ticks per quarter * tempo), rounded.
    const std::int64_t numerator = tick * kPracticeSampleRate * 60;
    const std::int64_t denominator = riffs::kTicksPerQuarter * tempo;
    return static_cast<std::size_t>((numerator + denominator / 2) / denominator);
}

struct PracticeSchedule {
    // In time order; at the same frame, notes end before others start.
    std::vector<NoteEvent> events;
    std::size_t riffStart = 0;  // the first chord's frame, after a count-in
    std::size_t period = 0;     // frames from one repeat to the next
    std::size_t end = 0;        // where the last repeat ends
};

// The notes of the take. Repeat k starts exactly k periods after the first,
// the period being the riff's length (LengthOfRiff) at the tempo rounded to
// a frame once, so repeats never drift; a last chord that ends with the riff
// ends where the next repeat starts. A chord is struck at its velocity
// (accented harder, riffs::general_midi::VelocityOf), a palm-muted one on
// the muted guitar's channel; a rest is silence. The metronome clicks on
// every quarter of the take's one grid (see PracticeOptions::beatTick),
// whatever the riff's length, each placed from the start of its repeat as
// the chords are; none at or after the take's end. Clicks sound for 50 ms.
PracticeSchedule ScheduleOf(std::span<const riffs::TimedChord> chords,
                            const PracticeOptions& options);

}  // namespace sound
