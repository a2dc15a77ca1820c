// Naming and writing exported files, whatever their format: one file per
// riff, named after the path the user chose, written so that a failure never
// leaves a half-written file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>
#include <system_error>

namespace saving {

// The file a riff is saved to: the chosen path, "(", the riff name, ")" and
// the format's extension, by plain concatenation, so an extension the user
// typed is kept ("take.gp4" and "Riff2" give "take.gp4(Riff2).gp4"). The
// riff name is UTF-8.
std::filesystem::path TargetPath(const std::filesystem::path& chosen, std::string_view riffName,
                                 std::string_view extension);

// Writes the bytes to a temporary file in the target's folder and renames it
// over the target once it is complete, so a failure never leaves a truncated
// file and never touches an older file at the target. Returns the reason of
// a failure, or an empty error code.
std::error_code WriteFileSafely(const std::filesystem::path& target,
                                std::span<const std::uint8_t> bytes);

}  // namespace saving
