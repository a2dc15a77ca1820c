// A riff as it is practised: at a tempo, repeated in time, with a bar or two
// of count-in before it, a metronome, and a band under it (drums and bass),
// each part at its own level. The schedule of notes is worked out here, in
// frames, apart from any synthesizer, so a WAV file and the window's loop
// play the same take.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "riffs/backing.h"
#include "riffs/beats.h"
#include "riffs/general_midi.h"

namespace sound {

inline constexpr int kMostRepeats = 64;
inline constexpr int kQuartersPerBar = 4;
inline constexpr int kMostCountInBars = 2;

// The General MIDI channels (from 0): the guitar, its palm-muted chords, the
// bass, and percussion: the drums, and the wood blocks of the clicks, the
// high one for the first beat of a bar.
inline constexpr int kGuitarChannel = riffs::general_midi::kGuitarChannel;
inline constexpr int kMutedGuitarChannel = riffs::general_midi::kMutedGuitarChannel;
inline constexpr int kBassChannel = riffs::general_midi::kBassChannel;
inline constexpr int kPercussionChannel = riffs::general_midi::kPercussionChannel;
inline constexpr int kAccentClickKey = riffs::general_midi::kHiWoodBlock;
inline constexpr int kClickKey = riffs::general_midi::kLowWoodBlock;
inline constexpr int kAccentClickVelocity = riffs::general_midi::kAccentClickVelocity;
inline constexpr int kClickVelocity = riffs::general_midi::kClickVelocity;
inline constexpr int kSubdivisionClickVelocity = riffs::general_midi::kSubdivisionClickVelocity;

// The parts of a take, each with a level of its own in the mix. The click
// is the metronome, and the count-in unless the drums count it in on sticks.
enum class Part { kGuitar, kBass, kDrums, kClick };
inline constexpr std::array<Part, 4> kParts = {Part::kGuitar, Part::kBass, Part::kDrums,
                                               Part::kClick};

inline constexpr int kFullVolume = 100;

// A part's fader and mute button.
struct PartLevel {
    int volume = kFullVolume;  // 0 to 100; 100 is the part as rendered
    bool muted = false;

    friend bool operator==(const PartLevel&, const PartLevel&) = default;
};

struct PracticeMix {
    PartLevel guitar{};
    PartLevel bass{};
    PartLevel drums{};
    PartLevel click{};

    const PartLevel& Of(Part part) const;
    PartLevel& Of(Part part);

    friend bool operator==(const PracticeMix&, const PracticeMix&) = default;
};

// A part's gain as a fraction of 2^15 (32768 is the part as rendered): none
// when muted, else the square of the volume's fraction, a fader's usual
// curve (half way is a quarter of the level, about 12 dB down), so equal
// steps of the fader sound about equally large. Volumes out of 0..100 are
// brought into it.
int GainOf(const PartLevel& level);
inline constexpr int kUnityGain = 1 << 15;

// How loud each part is mixed when a band plays under the riff (drums or
// bass), before its fader, in the same fractions of 2^15: the guitar and
// the click make room for the drums and the bass, so that the band's
// loudest moments (the kick under an accented chord) stay below full
// scale; the guitar stays a little above the drums, as the part to learn.
// Measured over 32 riffs (six of every style, two classic ones) in every
// feel with the bass and the metronome's eighths, FluidR3_GM's loudest
// sample then reaches 89 % of full scale and TimGM6mb's 90 %. A take
// without a band mixes every part as rendered, as takes always were.
inline constexpr std::array<int, 4> kBandLevels = {18022, 22938, 29491, 26214};  // 0.55 0.7 0.9 0.8
bool PlaysABand(const riffs::Backing& backing);
// A part's gain in the mix: its fader's, at the band's level for it.
int GainOf(const PracticeMix& mix, Part part, bool band);

// From a beat of the take on, a tempo and a mix: a player turning the tempo
// knob or a fader while the take plays. A new mix holds for what the
// repeat it falls in plays from there on; what still rings of the repeat
// before keeps its own (see RepeatNotes::mixes).
struct PracticeChange {
    // In ticks from the take's first chord (a count-in's ticks are below 0);
    // repeat k's riff starts at k riff lengths.
    std::int64_t tick = 0;
    int tempo = riffs::kQuartersPerMinute;
    PracticeMix mix{};

    friend bool operator==(const PracticeChange&, const PracticeChange&) = default;
};

struct PracticeOptions {
    int tempo = riffs::kQuartersPerMinute;  // quarter notes per minute
    int repeats = 1;
    bool countIn = false;    // 4/4 bars of clicks before the first chord (countInBars)
    bool metronome = false;  // a click on every quarter note while the riff plays
    // Where the riff's first chord stands in the take, in ticks from the
    // take's first chord: the metronome's one grid of quarters, with an
    // accent on the first of every 4/4 bar, and the drums' bars run on from
    // there, so a take played pass by pass clicks as one rendered whole.
    std::int64_t beatTick = 0;
    // The riff's length in ticks, rests included (riffs::TicksOfBeats of its
    // beats): a riff of whole bars ending in a rest repeats on the bar line.
    // Where its last chord ends when that is later, or when not given.
    std::int64_t riffTicks = 0;
    int countInBars = 1;    // 1 or 2
    int clicksPerBeat = 1;  // the metronome's clicks a quarter: 1, 2 (eighths) or 4 (sixteenths)
    riffs::Backing backing{};
    PracticeMix mix{};
    // Later tempi and mixes, in tick order; the last of a tick holds.
    std::vector<PracticeChange> changes{};

    friend bool operator==(const PracticeOptions&, const PracticeOptions&) = default;
};

// Whether a part sounds anywhere in the take: neither muted nor at volume 0
// in the options' mix, or in some change's.
bool IsHeard(const PracticeOptions& options, Part part);

// A riff's length: `riffTicks`, or where its last chord ends when later.
std::int64_t LengthOfRiff(std::span<const riffs::TimedChord> chords, std::int64_t riffTicks);

struct NoteEvent {
    std::size_t frame = 0;
    int channel = kGuitarChannel;
    int key = 0;
    int velocity = 0;
    bool on = false;
    Part part = Part::kGuitar;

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

// Where the ticks of a take fall in its frames. The count-in starts at frame
// 0; each repeat, and each change of tempo, starts where the ticks before it
// end, rounded to a frame once, and places its own ticks from there at its
// tempo: so repeats never drift, and a take played pass by pass falls on
// the frames of the take rendered whole.
class TakeTiming {
public:
    TakeTiming(const PracticeOptions& options, std::int64_t riffTicks);

    // The frame of a tick from the take's first chord, from the count-in's
    // first tick (minus CountInTicks) to the last repeat's end.
    std::size_t FrameOf(std::int64_t tick) const;
    // The tempo a tick is played at.
    int TempoAt(std::int64_t tick) const;
    // The tick sounding at a frame, rounded down.
    std::int64_t TickAt(std::size_t frame) const;
    std::int64_t CountInTicks() const { return countInTicks_; }
    std::int64_t RiffTicks() const { return riffTicks_; }

private:
    struct Anchor {
        std::int64_t tick;
        std::size_t frame;
        int tempo;
    };
    const Anchor& AnchorOfTick(std::int64_t tick) const;
    std::vector<Anchor> anchors_;
    std::int64_t countInTicks_ = 0;
    std::int64_t riffTicks_ = 0;
};

// The mix from a frame of the take on.
struct MixFrom {
    std::size_t frame = 0;
    PracticeMix mix{};

    friend bool operator==(const MixFrom&, const MixFrom&) = default;
};

struct PracticeSchedule {
    // In time order; at the same frame, notes end before others start.
    std::vector<NoteEvent> events;
    std::size_t riffStart = 0;  // the first chord's frame, after a count-in
    std::size_t period = 0;     // frames of the first repeat (of every one at one tempo)
    std::size_t end = 0;        // where the last repeat ends
    std::vector<std::size_t> repeatStarts;
};

// The take as a synthesizer renders it: each repeat's notes of each part
// that is rendered as a whole (the guitar, the bass), in frames from the
// repeat's start, and the strokes laid down one by one (the drums, their
// sticks counting in, the clicks), in frames of the take, each a note-on.
// A stroke sounds the same wherever it falls, so it is rendered once and
// lands exactly on its frame, and a change of tempo renders no drum again.
inline constexpr std::array<Part, 2> kRenderedParts = {Part::kGuitar, Part::kBass};

struct RepeatNotes {
    std::size_t start = 0;
    std::array<std::vector<NoteEvent>, kRenderedParts.size()> parts;
    // The mix of what the repeat plays, from the repeat's start (from frame
    // 0 for the first, with its count-in) and from each change within it;
    // what rings on after the repeat's end keeps the repeat's last mix, as
    // a pass handed to the stream whole does.
    std::vector<MixFrom> mixes;
};

struct PracticeLayout {
    std::vector<RepeatNotes> repeats;
    // The strokes, each belonging to the repeat whose frames hold it (the
    // count-in to the first).
    std::vector<NoteEvent> strokes;
    std::size_t riffStart = 0;
    std::size_t period = 0;
    std::size_t end = 0;
};

// The layout of the take ScheduleOf schedules.
PracticeLayout LayoutOf(std::span<const riffs::TimedChord> chords, const PracticeOptions& options);

// The notes of the take. Repeat k starts where the one before ends (k
// periods after the first when the tempo holds, the period being the riff's
// length (LengthOfRiff) at the tempo rounded to a frame once, so repeats
// never drift); a last chord that ends with the riff ends where the next
// repeat starts. A chord is struck at its velocity (accented harder,
// riffs::general_midi::VelocityOf), a palm-muted one on the muted guitar's
// channel; a rest is silence. The metronome clicks on every quarter of the
// take's one grid (see PracticeOptions::beatTick), whatever the riff's
// length, each placed from the start of its repeat as the chords are, and
// with clicksPerBeat 2 or 4 softly between; none at or after the take's
// end. Clicks sound for 50 ms. The backing's drums (riffs::DrumHitsOf, each
// stroke held for half a second) and bass (riffs::BassLineOf) are placed as
// the chords are. The count-in is on the drums' sticks when the drums are
// heard as the take starts, else on the clicks. A part that the mix keeps
// silent throughout (muted, or at volume 0, in the options and every
// change) has no note at all.
PracticeSchedule ScheduleOf(std::span<const riffs::TimedChord> chords,
                            const PracticeOptions& options);

// How long a drum stroke (or the count-in's sticks) is held before its note
// ends, and a click.
inline constexpr std::size_t kDrumHoldFrames = kPracticeSampleRate / 2;
inline constexpr std::size_t kClickFrames = kPracticeSampleRate / 20;
inline constexpr std::size_t HoldOf(Part part) {
    return part == Part::kDrums ? kDrumHoldFrames : kClickFrames;
}

}  // namespace sound
