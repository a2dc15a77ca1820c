// The library's tables, version by version. A library file says which
// version it holds in its user_version (and that it is TOKS's in its
// application_id); opening an older one brings it up to the current version
// step by step, all steps in one transaction, so a crash in the middle
// leaves the older version as it was.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <span>
#include <string_view>

namespace library::schema {

// "TOKS" in ASCII: the database's application id, which tells a TOKS
// library from other programs' SQLite files.
inline constexpr std::int32_t kApplicationId = 0x544F4B53;

// The script that makes version 1 from an empty file, then one script for
// each later version, which brings the file from the version before it.
std::span<const std::string_view> Steps();

// The version this program reads and writes.
inline int CurrentVersion() {
    return static_cast<int>(Steps().size());
}

}  // namespace library::schema
