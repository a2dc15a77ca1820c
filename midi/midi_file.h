// The Standard MIDI File of a riff, as every DAW, notation program and
// virtual instrument reads it: format 1, 480 ticks per quarter note, a tempo
// track (120 quarters per minute, 4/4) and a guitar track holding the riff's
// power chords on the overdriven guitar, and its palm-muted chords on the
// muted guitar when it has any; with a backing, the bass and the drums on
// tracks of their own.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "riffs/backing.h"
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
// three notes starting and stopping together, an accented chord struck
// harder. Palm-muted chords are on a third track, named after the guitar's
// with " PM", on the muted guitar (General MIDI's, on a channel of its own);
// a file without them has two tracks. No chord gives a valid file whose
// guitar track holds only its name and instrument. The chord tracks end at
// `endTick` (the riff's length, rests included), or where the last chord
// ends when that is later. Throws std::invalid_argument for chords out of
// order or overlapping, or with keys outside 0-127, and std::length_error
// for times a file cannot hold. `tempo` (quarter notes per minute, the
// song's 120 by default) is the tempo event's and changes nothing else.
//
// With a backing, the band the practice take plays follows the guitar's
// tracks, each ending where they do: the bass (riffs::BassLineOf) named
// after the guitar's with " Bass", on General MIDI's picked bass on a
// channel of its own (3); and the drums (riffs::DrumHitsOf, the pattern's
// bar from the riff's first tick) named with " Drums", on the percussion
// channel (10) with the standard kit, every stroke a note of a 32nd. Without
// one the file is what it always was, byte for byte.
std::vector<std::uint8_t> MidiFileBytes(std::string_view trackName,
                                        std::span<const riffs::TimedChord> chords,
                                        int tempo = riffs::kQuartersPerMinute,
                                        std::int64_t endTick = 0,
                                        const riffs::Backing& backing = {});

// How long a drum stroke's note lasts in the file: a DAW's drum kit plays
// the stroke whole whatever its length, and a short note never overlaps the
// next stroke of the same drum.
inline constexpr std::int64_t kDrumNoteTicks = riffs::kTicksPerSixteenth / 2;

// The file of a riff line: named after the line's riff name, with the chords
// the line reads as in the tuning (riffs::ReadRiff, riffs::TimedChordsOf),
// its tracks as long as the riff.
std::vector<std::uint8_t> MidiFileBytesOfLine(std::string_view riffLine,
                                              int tempo = riffs::kQuartersPerMinute,
                                              const riffs::Tuning& tuning = riffs::StandardTuning(),
                                              const riffs::Backing& backing = {});

}  // namespace midi
