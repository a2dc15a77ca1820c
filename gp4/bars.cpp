#include "gp4/bars.h"

#include <algorithm>
#include <iterator>

namespace gp4 {
namespace {

using riffs::kTicksPerBar;

// The plain values, longest first, with their duration bytes.
struct PlainValue {
    std::int64_t ticks;
    std::int8_t code;
};
constexpr PlainValue kPlainValues[] = {
    {4 * riffs::kTicksPerQuarter, -2}, {2 * riffs::kTicksPerQuarter, -1},
    {riffs::kTicksPerQuarter, 0},      {riffs::kTicksPerQuarter / 2, 1},
    {riffs::kTicksPerSixteenth, 2},
};

// A stretch of a bar as note values: one where one value gives it (a length
// as the line wrote it), else the longest values that start on their own
// grid (a half on a half beat, a quarter on a beat...), as scores divide a
// bar. Every length of a line is a whole number of sixteenths; anything
// else ends in one beat of what is left.
std::vector<std::int64_t> Split(std::int64_t intoBar, std::int64_t ticks, bool asWritten) {
    if (asWritten && NoteValueOf(ticks)) {
        return {ticks};
    }
    std::vector<std::int64_t> pieces;
    while (ticks > 0) {
        const auto fits = std::find_if(
            std::begin(kPlainValues), std::end(kPlainValues), [&](const PlainValue& value) {
                return value.ticks <= ticks && intoBar % value.ticks == 0;
            });
        const std::int64_t piece = fits == std::end(kPlainValues) ? ticks : fits->ticks;
        pieces.push_back(piece);
        intoBar += piece;
        ticks -= piece;
    }
    return pieces;
}

}  // namespace

std::optional<NoteValue> NoteValueOf(std::int64_t ticks) {
    for (const PlainValue& value : kPlainValues) {
        if (ticks == value.ticks) {
            return NoteValue{value.code, false};
        }
        if (ticks == value.ticks * 3 / 2 && value.ticks % 2 == 0) {
            return NoteValue{value.code, true};
        }
    }
    return std::nullopt;
}

std::vector<Bar> BarsOf(std::span<const riffs::Beat> beats) {
    std::vector<Bar> bars;
    std::int64_t at = 0;  // from the riff's start
    const auto place = [&](const BarBeat& beat, std::int64_t ticks) {
        const auto bar = static_cast<std::size_t>(at / kTicksPerBar);
        if (bars.size() <= bar) {
            bars.resize(bar + 1);
        }
        BarBeat placed = beat;
        placed.value = NoteValueOf(ticks).value_or(NoteValue{});
        bars[bar].push_back(placed);
        at += ticks;
    };
    for (const riffs::Beat& beat : beats) {
        BarBeat piece{beat.rest ? 0 : beat.fret, {}, beat.rest, false, beat.accent, beat.palmMute};
        for (std::int64_t left = beat.ticks; left > 0;) {
            const std::int64_t intoBar = at % kTicksPerBar;
            const std::int64_t inThisBar = std::min(left, kTicksPerBar - intoBar);
            for (const std::int64_t ticks : Split(intoBar, inThisBar, true)) {
                place(piece, ticks);
                // What follows of a chord is held, not struck again.
                piece.tied = !beat.rest;
                piece.accent = false;
            }
            left -= inThisBar;
        }
    }
    const std::int64_t intoLastBar = at % kTicksPerBar;
    if (at == 0 || intoLastBar != 0) {
        for (const std::int64_t ticks : Split(intoLastBar, kTicksPerBar - intoLastBar, false)) {
            place(BarBeat{0, {}, true, false, false, false}, ticks);
        }
    }
    return bars;
}

}  // namespace gp4
