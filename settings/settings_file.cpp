/*
 * Loads, saves and updates the settings as one INI text, with an error category for refusals that
 * do not come from the system. An update is a read, a change in memory and a write, and the result
 * of the read decides whether the file may be replaced. Reading and writing use the same size
 * bound.
 */
#include "settings/settings_file.h"

#include <cstdint>
#include <string>
#include <vector>

#include "saving/safe_writer.h"
#include "settings/read_file.h"

namespace settings {
namespace {

class FileErrors final : public std::error_category {
public:
    const char* name() const noexcept override { return "toks-settings"; }
    std::string message(int value) const override {
        switch (static_cast<FileError>(value)) {
            case FileError::NotARegularFile:
                return "it is not a regular file (a pipe, a device or a socket)";
            case FileError::TooLarge:
                return "it is larger than " + std::to_string(kLargestText / 1024) +
                       " KiB, too large for a settings file";
        }
        return "unknown settings file error";
    }
};

}  // namespace

const std::error_category& FileErrorCategory() {
    // Categories are compared by address, so the codes must all refer to this one object to
    // compare equal.
    static const FileErrors category;
    return category;
}

std::error_code make_error_code(FileError error) {
    return {static_cast<int>(error), FileErrorCategory()};
}

std::error_code ReadSettingsFile(const std::filesystem::path& file, Settings& settings) {
    // Cleared first, so a failed read leaves empty settings and not the caller's older ones.
    settings = Settings();
    std::string text;
    if (const std::error_code error = files::ReadSmallRegularFile(file, kLargestText, text)) {
        return error;
    }
    settings = ReadSettingsText(text);
    return {};
}

std::error_code WriteSettingsFile(const std::filesystem::path& file, const Settings& settings) {
    const std::string text = SettingsText(settings);
    // Tested before the folder is made, so a refusal leaves the disk untouched; 65536 bytes still
    // pass, 65537 do not.
    if (text.size() > kLargestText) {
        return make_error_code(FileError::TooLarge);
    }
    if (const std::filesystem::path folder = file.parent_path(); !folder.empty()) {
        std::error_code error;
        std::filesystem::create_directories(folder, error);
        if (error) {
            return error;
        }
    }
    const std::vector<std::uint8_t> bytes(text.begin(), text.end());
    return saving::WriteFileSafely(file, bytes);
}

std::error_code UpdateSettingsFile(const std::filesystem::path& file,
                                   const std::function<void(Settings&)>& change, bool* readFailed) {
    Settings settings;
    const std::error_code readError = ReadSettingsFile(file, settings);
    // A missing file is no failure here: the settings are empty by now, and the change starts from
    // them.
    const bool unreadable = readError && readError != std::errc::no_such_file_or_directory;
    if (readFailed != nullptr) {
        *readFailed = unreadable;
    }
    if (unreadable) {
        return readError;
    }
    change(settings);
    return WriteSettingsFile(file, settings);
}

}  // namespace settings
