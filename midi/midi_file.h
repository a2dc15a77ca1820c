// The Standard MIDI File of a riff, as every DAW, notation program and
// virtual instrument reads it: format 1, 480 ticks per quarter note, a tempo
// track (120 quarters per minute, 4/4) and a guitar track holding the riff's
// power chords on the overdriven guitar.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "riffs/beats.h"

namespace midi {

inline constexpr std::string_view kFileExtension = ".mid";

// The largest number a variable-length quantity can hold: four bytes of
// seven bits.
inline constexpr std::uint32_t kLargestVariableLength = 0x0FFFFFFF;

// Appends `value` as a variable-length quantity: seven bits a byte, most
// significant first, the top bit set on every byte but the last. Throws
// std::length_error above kLargestVariableLength.
void AppendVariableLength(std::vector<std::uint8_t>& out, std::uint32_t value);

// The file of a riff: `trackName` names the song (on the tempo track) and the
// guitar track. The chords come in time order without overlapping, as
// riffs::TimedChordsOf places them; each sounds for its whole length, all
// three notes starting and stopping together. No chord gives a valid file
// whose guitar track holds only its name and instrument. Throws
// std::invalid_argument for chords out of order or overlapping, or with keys
// outside 0-127, and std::length_error for times a file cannot hold.
// `tempo` (quarter notes per minute, the song's 120 by default) is the tempo
// event's and changes nothing else.
std::vector<std::uint8_t> MidiFileBytes(std::string_view trackName,
                                        std::span<const riffs::TimedChord> chords,
                                        int tempo = riffs::kQuartersPerMinute);

// The file of a riff line: named after the line's riff name, with the chords
// the line reads as in the tuning (riffs::ReadBeats, riffs::TimedChordsOf).
std::vector<std::uint8_t> MidiFileBytesOfLine(
    std::string_view riffLine, int tempo = riffs::kQuartersPerMinute,
    const riffs::Tuning& tuning = riffs::StandardTuning());

}  // namespace midi
