// Reading a small file of the user's without waiting on it: the part that
// differs from system to system. One source file per system defines it.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <system_error>

namespace settings::files {

// The bytes of `file` when it is a regular file (links followed) of at most
// `limit` bytes; otherwise is_a_directory, FileError::NotARegularFile,
// FileError::TooLarge or the system's error, and `bytes` left empty. A file
// that is no regular file is never opened.
std::error_code ReadSmallRegularFile(const std::filesystem::path& file, std::size_t limit,
                                     std::string& bytes);

}  // namespace settings::files
