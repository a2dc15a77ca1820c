// Naming and writing the song files.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace gp4 {

// The file a riff is saved to: the chosen path, "(", the riff name, ").gp4",
// by plain concatenation, so an extension the user typed is kept
// ("take.gp4" and "Riff2" give "take.gp4(Riff2).gp4"). The riff name is UTF-8.
std::filesystem::path TargetPath(const std::filesystem::path& chosen, std::string_view riffName);

// Writes the bytes to a temporary file in the target's folder and renames it
// over the target once it is complete, so a failure never leaves a truncated
// file and never touches an older file at the target. Returns the reason of
// a failure, or an empty error code.
std::error_code WriteFileSafely(const std::filesystem::path& target,
                                std::span<const std::uint8_t> bytes);

// The whole song file of a riff line: header template, the line's beat
// block, trailer.
std::vector<std::uint8_t> SongFileBytes(std::string_view riffLine);

}  // namespace gp4
