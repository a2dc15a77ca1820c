// The whole song file of a riff.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace gp4 {

inline constexpr std::string_view kFileExtension = ".gp4";

// The song file of a riff line: header template, the line's beat block,
// trailer.
std::vector<std::uint8_t> SongFileBytes(std::string_view riffLine);

}  // namespace gp4
