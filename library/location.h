// Where the library file is, and what the system must say about a path
// before the database opens it. One source file per system defines these
// (location_posix.cpp, location_windows.cpp).
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

#include "library/problems.h"

namespace library {

// The library file: TOKS_LIBRARY when it is set and not empty, else
// library.sqlite3 in the TOKS folder of the user's data folder:
// $XDG_DATA_HOME/TOKS (when that is an absolute path), else
// ~/.local/share/TOKS; on Windows %APPDATA%\TOKS. Windows' variables are
// read as UTF-16, so any name works. Empty when no data folder is known.
std::filesystem::path DefaultLibraryPath();

// What the system says about the library's path, checked before the
// database opens it.
struct PathCheck {
    // The file to open: the path with its links followed (absolute).
    std::filesystem::path file;
    bool exists = false;
    // False when the file (or, for a new one, its folder) may not be
    // written: the library is then only read.
    bool writable = true;
};

// Refuses what must never be opened: a folder, a pipe, device or socket (at
// the path, or as its write-ahead log or shared-memory file beside it, which
// the database would open too), a file of another user. A pipe is refused
// here because opening one waits for a writer. For a new library the
// folder is made when it is missing.
Result<PathCheck> CheckLibraryPath(const std::filesystem::path& path);

// Seconds east of UTC of the local time at a moment (seconds since 1970,
// UTC): what a practice take's day is counted in.
int UtcOffsetAt(std::int64_t secondsSince1970);

}  // namespace library
