// Reading a SoundFont's file: the steps that differ from system to system.
// One source file per system defines them (font_reading_posix.cpp,
// font_reading_windows.cpp).
#pragma once

#include <cstdint>
#include <filesystem>

namespace sound::font_reading {

enum class Kind { kRegular, kFolder, kOther };

// Opens the file for reading, without waiting should it be a pipe or a
// device; -1 with errno set when it cannot be opened (EISDIR for a folder).
int Open(const std::filesystem::path& path);
// What the open file is, and its size; false with errno set.
bool Describe(int file, Kind& kind, std::uint64_t& size);
// Reads exactly `count` bytes at `offset`, from any thread.
bool ReadAt(int file, std::uint64_t offset, char* buffer, std::uint64_t count);
void Close(int file);

}  // namespace sound::font_reading
