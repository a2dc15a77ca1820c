// The settings file, read and written by the rules every file of TOKS is:
// only a regular file is read, without waiting and within a bound, and only
// a regular file is replaced, whole or not at all (saving/safe_writer.h).
#pragma once

#include <filesystem>
#include <functional>
#include <system_error>
#include <type_traits>

#include "settings/settings.h"

namespace settings {

// Refusals of the settings file that are not errors of the system.
enum class FileError {
    // A pipe, a device or a socket, or a link to one: never opened, so
    // nothing waits on a pipe and no device is touched.
    NotARegularFile = 1,
    // Larger than kLargestText: not read, and not replaced either.
    TooLarge = 2,
};
const std::error_category& FileErrorCategory();
std::error_code make_error_code(FileError error);

// Reads the settings in `file` (a link is followed). A missing file gives
// no_such_file_or_directory and no settings; a folder is_a_directory; a file
// that is not a regular one is not opened (FileError::NotARegularFile), one
// larger than kLargestText not read (FileError::TooLarge). A file is opened
// without waiting, and used only if it is still the regular file looked at.
std::error_code ReadSettingsFile(const std::filesystem::path& file, Settings& settings);

// Writes the settings to `file` through saving::WriteFileSafely, making its
// folder first when there is none: a temporary file renamed over the older
// one, links followed or refused as for any save, anything but a regular
// file refused. A text larger than kLargestText is not written
// (FileError::TooLarge).
std::error_code WriteSettingsFile(const std::filesystem::path& file, const Settings& settings);

// Reads the file again, changes what it holds and writes it back, so the
// settings another run or a later version kept there stay. A missing file
// starts empty; a file that is there but cannot be read is left exactly as
// it is and the reason returned, as replacing it would lose what it holds;
// `readFailed`, when given, says whether the reason is the reading's.
std::error_code UpdateSettingsFile(const std::filesystem::path& file,
                                   const std::function<void(Settings&)>& change,
                                   bool* readFailed = nullptr);

}  // namespace settings

template <>
struct std::is_error_code_enum<settings::FileError> : std::true_type {};
