// Chords placed on the sixteenth grid of whole 4/4 bars, written as the
// tokens of a riff line: the form in which the styles invent riffs.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace riffs {

inline constexpr int kSixteenthsPerBeat = 4;
inline constexpr int kSixteenthsPerBar = 16;

// A power chord struck at `start` (sixteenths from the riff's start) that
// sounds for `length` sixteenths, a length the vocabulary writes (1, 2, 3,
// 4, 6, 8, 12 or 16); what lies between two chords is silence.
struct GridChord {
    int start = 0;
    int length = 1;
    std::int32_t note = 0;  // index in kNoteNames
    bool accent = false;
    bool palmMute = false;

    friend bool operator==(const GridChord&, const GridChord&) = default;
};

// The notes text of `bars` bars holding these chords, in order and apart:
// every token followed by one blank, as a generated line has them. The
// silences are written as rests that never cross a bar line nor, when they
// start off the beat, the next beat; equal tokens in a row are written
// once with their count; "|" stands between two bars unless a chord sounds
// across their bar line. Throws std::invalid_argument for chords out of
// order, overlapping, outside the bars or of a length no token writes.
std::string GridNotesText(std::span<const GridChord> chords, int bars);

// The same for a riff of `sixteenths` sixteenths, which need not fill its
// last bar: the line ends where the riff does (a hand-written groove may be
// a beat long), with no bar line after its last bar.
std::string GridNotesTextOfLength(std::span<const GridChord> chords, int sixteenths);

}  // namespace riffs
