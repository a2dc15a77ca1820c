// A riff as a MusicXML score, the format notation programs (MuseScore,
// Finale, Sibelius, Dorico, Guitar Pro and others) read without guessing:
// one guitar part shown twice, as standard notation in the treble clef an
// octave down and as a six-line TAB staff holding the strings and frets TOKS
// chose (an alternate staff: the same music, not played again), in 4/4
// bars, a chord that crosses a bar line split and tied, no key signature,
// notes spelled with sharps as riff lines name them. A riff in bars (a line
// of the rhythm vocabulary) shows its rests, dotted values and sixteenths,
// its eighths and sixteenths beamed by the beat, accents, and palm muting as
// guitar scores mark it: "P.M." and a dashed line over the tab staff, each
// muted note also marked for playback (MusicXML's palm mute).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "riffs/beats.h"

namespace musicxml {

inline constexpr std::string_view kFileExtension = ".musicxml";
// The media type of uncompressed MusicXML, which drag and drop and the
// clipboard offer it under.
inline constexpr std::string_view kMimeType = "application/vnd.recordare.musicxml+xml";

// Time in MusicXML's divisions: four to a quarter note, so a sixteenth, the
// shortest length a riff holds, is one.
inline constexpr int kDivisionsPerQuarter = 4;
inline constexpr int kDivisionsPerBar = 4 * kDivisionsPerQuarter;

// One written note value: a plain or dotted whole, half, quarter, eighth or
// sixteenth, in divisions.
struct NoteValue {
    int start = 0;          // from the start of its bar
    int length = 0;         // 1 to 16
    std::string_view type;  // MusicXML's name: "whole" ... "16th"
    bool dotted = false;

    friend bool operator==(const NoteValue&, const NoteValue&) = default;
};

// How a length from `start` within one bar is written, as notes tied one to
// the next: at each place the longest value that fits and starts where it
// may. A plain value starts on a multiple of its own length, a dotted one on
// a multiple of twice its plain value, so every beat a note crosses is one
// a reader expects it to (a quarter tied to a quarter over the middle of
// the bar rather than a half note off the beat). With `wholeWithinABeat`,
// as in a riff in bars, a value that lies within one beat is written whole
// wherever it starts there: a sixteenth and a dotted eighth, or a sixteenth,
// an eighth and a sixteenth, as scores write them. Requires 0 <= start,
// 0 < length and start + length <= kDivisionsPerBar.
std::vector<NoteValue> WrittenValues(int start, int length, bool wholeWithinABeat = false);

// The score of a riff line: titled and its part named after the riff's name,
// with the chords and rests the line reads in the tuning, at `tempo` quarter
// notes per minute. A line without chords gives one bar of rest. Rests in a
// row, and the rest of the last bar, are written as one silence of the
// fewest values. Texts from the line are escaped, and characters XML cannot
// hold (control characters, bytes that are not UTF-8) replaced by U+FFFD.
std::string ScoreOfLine(std::string_view riffLine, int tempo = riffs::kQuartersPerMinute,
                        const riffs::Tuning& tuning = riffs::StandardTuning());

// The same as the bytes of a file.
std::vector<std::uint8_t> MusicXmlFileBytesOfLine(
    std::string_view riffLine, int tempo = riffs::kQuartersPerMinute,
    const riffs::Tuning& tuning = riffs::StandardTuning());

}  // namespace musicxml
