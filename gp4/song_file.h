// The whole song file of a riff.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "riffs/tunings.h"

namespace gp4 {

inline constexpr std::string_view kFileExtension = ".gp4";

// The song file of a riff line: header template (with the tuning's strings),
// the line's beat block played in that tuning, trailer.
std::vector<std::uint8_t> SongFileBytes(std::string_view riffLine,
                                        const riffs::Tuning& tuning = riffs::StandardTuning());

}  // namespace gp4
