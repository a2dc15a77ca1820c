// A riff of the rhythm vocabulary as the song file holds it: measures of
// 4/4, each a run of Guitar Pro beats. A beat of the riff that crosses a bar
// line is split there, its chord tied over it; a length no single note value
// gives is written as tied values on the beat grid; the last bar is filled
// with rests.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "riffs/beats.h"

namespace gp4 {

// A Guitar Pro note value: the duration byte (-2 whole, -1 half, 0 quarter,
// 1 eighth, 2 sixteenth) and whether it is dotted.
struct NoteValue {
    std::int8_t code = 2;
    bool dotted = false;

    friend bool operator==(const NoteValue&, const NoteValue&) = default;
};

// The value of a length in ticks, when one value gives it exactly.
std::optional<NoteValue> NoteValueOf(std::int64_t ticks);

// One beat of a measure: a chord or a rest of one note value. A chord that
// goes on from the beat before (over a bar line, or in a length no value
// gives) is tied to it: struck once, its accent on its first beat only, its
// palm mute over all of them.
struct BarBeat {
    std::int32_t fret = 0;  // the chord's root on the lowest string
    NoteValue value;
    bool rest = false;
    bool tied = false;
    bool accent = false;
    bool palmMute = false;

    friend bool operator==(const BarBeat&, const BarBeat&) = default;
};

using Bar = std::vector<BarBeat>;

// The bars of the beats from the first bar line on: as many 4/4 bars as
// the beats reach into, at least one.
std::vector<Bar> BarsOf(std::span<const riffs::Beat> beats);

}  // namespace gp4
