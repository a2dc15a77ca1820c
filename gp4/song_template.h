// The fixed parts of every song file TOKS writes: a Guitar Pro 4.06 song of
// one six-string guitar track. A classic riff's song has three measures in
// 32/4, of which only the first measure (the riff) differs from file to
// file; a riff in bars has as many measures of 4/4 as it fills.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "riffs/tunings.h"

namespace gp4 {

inline constexpr std::size_t kHeaderSize = 1010;
inline constexpr std::size_t kTrailerSize = 16;

// Everything from the version string through the definition of track 1, the
// track in standard tuning.
const std::vector<std::uint8_t>& HeaderTemplate();

// Where the track's string tuning lies in the header: seven little-endian
// int32, the MIDI key of each open string from the highest, -1 for the
// seventh string a six-string guitar has not.
inline constexpr std::size_t kTuningOffset = 958;
inline constexpr std::size_t kTuningSize = 7 * 4;

// Those bytes for a tuning.
std::vector<std::uint8_t> TuningBytes(const riffs::Tuning& tuning);

// The header of a track in that tuning: the template with its tuning bytes.
std::vector<std::uint8_t> HeaderFor(const riffs::Tuning& tuning);

// The header of a song of a riff in bars: the template's fields, but `bars`
// measures of 4/4 (at least one), the track in the tuning.
std::vector<std::uint8_t> HeaderForBars(std::int32_t bars,
                                        const riffs::Tuning& tuning = riffs::StandardTuning());

// Measures 2 and 3 of track 1: one empty whole beat, then one empty eighth.
const std::vector<std::uint8_t>& Trailer();

// Bytes as the byte items the File window lists: bytes above 127 as their
// signed reading (216 becomes "-40"), the others as they are.
std::vector<std::string> StoredItems(const std::vector<std::uint8_t>& bytes);

}  // namespace gp4
