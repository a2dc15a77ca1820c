#include "gp4/encoder.h"

#include <array>
#include <cstdint>
#include <iterator>

#include "gp4/bars.h"
#include "riffs/beats.h"

namespace gp4 {
namespace {

constexpr int kBeatFlagsNone = 0;
constexpr int kBeatDotted = 1;
constexpr int kBeatHasStatus = 64;
constexpr int kStatusRest = 2;
constexpr int kNoStrings = 0;

// A beat's duration byte (whole -2 as 254, half -1 as 255, quarter 0, eighth
// 1, sixteenth 2) and whether it is dotted, for its length in ticks. A length
// no byte gives is written as a sixteenth, as a reader takes an unknown byte.
NoteValue DurationOf(std::int64_t ticks) {
    return NoteValueOf(ticks).value_or(NoteValue{});
}

// Bits 3, 2 and 1: strings 4, 5 and 6. A reader takes the note records in
// string order from the highest string down, so the root comes last.
constexpr int kStringsFourToSix = 14;
constexpr int kNoteHasTypeAndFret = 32;
constexpr int kNoteHasEffects = 8;
constexpr int kNoteAccented = 64;
constexpr int kNormalNote = 1;
constexpr int kTiedNote = 2;  // held on from the beat before
// The two bytes of a note's effects: the first holds bends, hammers, slides
// and the like, none of ours; the second the palm mute.
constexpr int kNoFirstEffects = 0;
constexpr int kPalmMuted = 2;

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

// The duration byte's item, as its unsigned byte: 254 for a whole note.
std::string durationItem(const NoteValue& value) {
    return std::to_string(static_cast<std::uint8_t>(value.code));
}

void appendBeat(std::vector<std::string>& items, const riffs::Beat& beat,
                const riffs::Tuning& tuning) {
    const std::array<int, 3> frets = riffs::PowerChordFrets(tuning, beat.fret);
    const NoteValue duration = DurationOf(beat.ticks);
    items.push_back(std::to_string(duration.dotted ? kBeatDotted : kBeatFlagsNone));
    items.push_back(durationItem(duration));
    items.push_back(std::to_string(kStringsFourToSix));
    appendNote(items, frets[2]);  // string 4: the octave
    appendNote(items, frets[1]);  // string 5: the fifth
    appendNote(items, frets[0]);  // string 6: the root
}

void appendBarNote(std::vector<std::string>& items, const BarBeat& beat, std::int32_t fret) {
    int flags = kNoteHasTypeAndFret;
    flags |= beat.accent ? kNoteAccented : 0;
    flags |= beat.palmMute ? kNoteHasEffects : 0;
    items.push_back(std::to_string(flags));
    items.push_back(std::to_string(beat.tied ? kTiedNote : kNormalNote));
    items.push_back(std::to_string(fret));
    if (beat.palmMute) {
        items.push_back(std::to_string(kNoFirstEffects));
        items.push_back(std::to_string(kPalmMuted));
    }
}

void appendBarBeat(std::vector<std::string>& items, const BarBeat& beat,
                   const riffs::Tuning& tuning) {
    const int dotted = beat.value.dotted ? kBeatDotted : kBeatFlagsNone;
    if (beat.rest) {
        items.push_back(std::to_string(kBeatHasStatus | dotted));
        items.push_back(std::to_string(kStatusRest));
        items.push_back(durationItem(beat.value));
        items.push_back(std::to_string(kNoStrings));
        return;
    }
    const std::array<int, 3> frets = riffs::PowerChordFrets(tuning, beat.fret);
    items.push_back(std::to_string(dotted));
    items.push_back(durationItem(beat.value));
    items.push_back(std::to_string(kStringsFourToSix));
    appendBarNote(items, beat, frets[2]);  // string 4: the octave
    appendBarNote(items, beat, frets[1]);  // string 5: the fifth
    appendBarNote(items, beat, frets[0]);  // string 6: the root
}

}  // namespace

std::vector<std::string> EncodeMeasure(std::span<const riffs::Beat> beats,
                                       const riffs::Tuning& tuning) {
    std::vector<std::string> items;
    items.reserve(4 + beats.size() * kItemsPerBeat);
    appendInt32(items, static_cast<std::int64_t>(beats.size()));
    for (const riffs::Beat& beat : beats) {
        appendBeat(items, beat, tuning);
    }
    return items;
}

std::vector<std::string> EncodeBars(std::span<const Bar> bars, const riffs::Tuning& tuning) {
    std::vector<std::string> items;
    for (const Bar& bar : bars) {
        appendInt32(items, static_cast<std::int64_t>(bar.size()));
        for (const BarBeat& beat : bar) {
            appendBarBeat(items, beat, tuning);
        }
    }
    return items;
}

std::vector<std::string> EncodeRiffLine(std::string_view line, const riffs::Tuning& tuning) {
    const riffs::RiffBeats riff = riffs::ReadRiff(line, tuning);
    return riff.inBars ? EncodeBars(BarsOf(riff.beats), tuning) : EncodeMeasure(riff.beats, tuning);
}

}  // namespace gp4
