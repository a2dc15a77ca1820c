// The band under a riff: a drummer playing a groove in one of a few feels,
// and a bassist doubling the riff's roots an octave below. Worked out in
// ticks from the riff's chords, so the practice take and the MIDI file play
// the very same drums and bass.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "riffs/beats.h"
#include "riffs/general_midi.h"

namespace riffs {

// A groove of one 4/4 bar on a sixteenth grid, one row of 16 steps for each
// of the cymbal, the snare and the kick: 'X' a strong hit, 'x' a weak one,
// '.' none. Written out in steps, so a drummer reads it at a glance:
// "X...x...X...x..." is a hit on every quarter, the first and third strong.
struct DrumFeel {
    std::string_view id;           // as toks-cli --drums and the settings spell it: "rock"
    std::string_view caption;      // as the window's "Ударные" list shows it: "Рок"
    std::string_view description;  // a line for toks-cli's help and the manual page
    int cymbalKey = general_midi::kClosedHiHat;
    std::string_view cymbal;
    std::string_view snare;
    std::string_view kick;
    // Whether the kick also doubles every accented chord of the riff, as a
    // drummer locking in with the guitar does; the driving punk and thrash
    // beats keep their own.
    bool kickOnAccents = false;
};

inline constexpr std::int64_t kDrumSteps = 16;

inline constexpr std::array<DrumFeel, 5> kDrumFeels = {{
    {"rock", "Рок",
     "straight rock: eighths on the hi-hat, the snare on 2 and 4, the kick on 1 and 3",
     general_midi::kClosedHiHat, "X.x.X.x.X.x.X.x.", "....X.......X...", "X.......X.......", true},
    {"half-time", "Половинный",
     "half-time: eighths on the hi-hat, the snare on 3 alone, the kick on 1 and before 3",
     general_midi::kClosedHiHat, "X.x.X.x.X.x.X.x.", "........X.......", "X.....x.........", true},
    {"d-beat", "Ди-бит (панк)",
     "d-beat: eighths on the ride, the snare on 2 and 4, the kick on 1, 3 and the 'and' of 2 "
     "and 4",
     general_midi::kRideCymbal, "X.x.X.x.X.x.X.x.", "....X.......X...", "X.....x.X.....x.", false},
    {"skank", "Скэнк (трэш)",
     "thrash skank beat: the kick on every quarter, the snare on every 'and', eighths on the "
     "hi-hat",
     general_midi::kClosedHiHat, "X.x.X.x.X.x.X.x.", "..X...X...X...X.", "X...X...X...X...", false},
    {"gallop", "Галоп (две бочки)",
     "double-kick gallop: an eighth and two sixteenths on the kicks every beat, the snare on 2 "
     "and 4, quarters on the ride",
     general_midi::kRideCymbal, "X...x...X...x...", "....X.......X...", "X.xxX.xxX.xxX.xx", true},
}};

// The feel of an id, or nullptr.
const DrumFeel* FindDrumFeel(std::string_view id);

// The ids of all feels, joined by ", " (for messages and help).
std::string DrumFeelIds();

// The feel that suits the riffs of a generator's style (riffs/styles.h): a
// gallop for the gallop, the d-beat for punk, the skank beat for thrash,
// half-time for doom, straight rock for the others.
const DrumFeel& DrumFeelForStyle(std::string_view styleId);

// What plays under a riff: the drums in a feel, or none, and the bass.
struct Backing {
    const DrumFeel* drums = nullptr;
    bool bass = false;

    friend bool operator==(const Backing&, const Backing&) = default;
};

// A stroke on a drum of the General MIDI kit. Drums have no length: a
// format gives each stroke the short note it needs.
struct DrumHit {
    std::int64_t tick = 0;
    int key = 0;
    int velocity = 0;

    friend bool operator==(const DrumHit&, const DrumHit&) = default;
};

// The strokes of one pass of a riff `riffTicks` long, in ticks from its
// start, in time order and by key. The feel's bar runs on the take's one
// grid of 4/4 bars, as the metronome does: `gridTick` is where the pass
// starts on it (0 for the first pass; a riff of whole bars starts every
// pass on a bar line, a classic riff of seven eighths half a beat later each
// time), so the snare keeps its beats whatever the riff's length. The pass's
// first tick has a crash cymbal with the kick in place of the cymbal's
// stroke, marking where the loop comes round; with `kickOnAccents` the kick
// strikes with each accented chord too.
std::vector<DrumHit> DrumHitsOf(const DrumFeel& feel, std::span<const TimedChord> chords,
                                std::int64_t riffTicks, std::int64_t gridTick = 0);

// Every drum key a feel, its crash or the count-in may strike, in order.
std::vector<int> DrumKeysOfBacking();

// A note of the bass.
struct BassNote {
    std::int64_t startTick = 0;
    std::int64_t lengthTicks = 0;
    int key = 0;
    int velocity = 0;

    friend bool operator==(const BassNote&, const BassNote&) = default;
};

// The bass under the chords: each chord's root an octave below, for the
// chord's length, struck harder under an accent; under a palm-muted chug a
// short note, a sixteenth at most and half the chug, so the bass chugs with
// the guitar instead of droning under it. Rests are silent.
std::vector<BassNote> BassLineOf(std::span<const TimedChord> chords);

inline constexpr int kBassAccentVelocity = 120;
inline constexpr int kBassVelocity = 100;
inline constexpr int kBassPalmMuteVelocity = 95;

}  // namespace riffs
