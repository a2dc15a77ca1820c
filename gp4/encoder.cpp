#include "gp4/encoder.h"

#include <array>
#include <cstdint>
#include <iterator>

#include "riffs/beats.h"

namespace gp4 {
namespace {

constexpr int kBeatFlagsNone = 0;
constexpr int kBeatDotted = 1;

// A beat's duration byte (whole -2 as 254, half -1 as 255, quarter 0, eighth
// 1, sixteenth 2) and whether it is dotted, for its length in ticks. A length
// no byte gives is written as a sixteenth, as a reader takes an unknown byte.
struct Duration {
    std::int32_t code = 2;
    bool dotted = false;
};
Duration DurationOf(std::int64_t ticks) {
    constexpr std::int32_t kCodes[] = {254, 255, 0, 1, 2};
    for (std::size_t i = 0; i < std::size(kCodes); ++i) {
        const std::int64_t plain = (riffs::kTicksPerQuarter * 4) >> i;
        if (ticks == plain) {
            return {kCodes[i], false};
        }
        if (ticks == plain * 3 / 2 && i > 0) {
            return {kCodes[i], true};
        }
    }
    return {};
}
// Bits 3, 2 and 1: strings 4, 5 and 6. A reader takes the note records in
// string order from the highest string down, so the root comes last.
constexpr int kStringsFourToSix = 14;
constexpr int kNoteHasTypeAndFret = 32;
constexpr int kNormalNote = 1;

void appendInt32(std::vector<std::string>& items, std::int64_t value) {
    const auto bits = static_cast<std::uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8) {
        items.push_back(std::to_string((bits >> shift) & 0xFFu));
    }
}

void appendNote(std::vector<std::string>& items, std::int32_t fret) {
    items.push_back(std::to_string(kNoteHasTypeAndFret));
    items.push_back(std::to_string(kNormalNote));
    items.push_back(std::to_string(fret));
}

void appendBeat(std::vector<std::string>& items, const riffs::Beat& beat,
                const riffs::Tuning& tuning) {
    const std::array<int, 3> frets = riffs::PowerChordFrets(tuning, beat.fret);
    const Duration duration = DurationOf(beat.ticks);
    items.push_back(std::to_string(duration.dotted ? kBeatDotted : kBeatFlagsNone));
    items.push_back(std::to_string(duration.code));
    items.push_back(std::to_string(kStringsFourToSix));
    appendNote(items, frets[2]);  // string 4: the octave
    appendNote(items, frets[1]);  // string 5: the fifth
    appendNote(items, frets[0]);  // string 6: the root
}

}  // namespace

std::vector<std::string> EncodeRiffLine(std::string_view line, const riffs::Tuning& tuning) {
    const std::vector<riffs::Beat> beats = riffs::ReadBeats(line, tuning);
    std::vector<std::string> items;
    items.reserve(4 + beats.size() * kItemsPerBeat);
    appendInt32(items, static_cast<std::int64_t>(beats.size()));
    for (const riffs::Beat& beat : beats) {
        appendBeat(items, beat, tuning);
    }
    return items;
}

}  // namespace gp4
