// Folders for tests that write files: a fresh folder removed afterwards, and
// a way to make one unwritable for a while.
#pragma once

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace toks_test {

namespace fs = std::filesystem;

class TempFolder {
public:
    explicit TempFolder(const std::string& prefix = "toks-test") {
        std::random_device device;
        do {
            path_ = fs::temp_directory_path() /
                    (prefix + "-" + std::to_string(device()) + std::to_string(device()));
        } while (!fs::create_directory(path_));
    }
    ~TempFolder() {
        std::error_code ignored;
        // Windows deletes no read-only file, and remove_all stops at the
        // first it cannot delete: what a test made read-only is made
        // writable again first.
        for (auto entry = fs::recursive_directory_iterator(path_, ignored);
             entry != fs::recursive_directory_iterator(); entry.increment(ignored)) {
            fs::permissions(entry->path(), fs::perms::owner_write, fs::perm_options::add, ignored);
        }
        fs::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const fs::path& path() const { return path_; }
    fs::path operator/(const fs::path& name) const { return path_ / name; }

    // The names of the entries in the folder, sorted.
    std::vector<std::string> Names() const { return NamesIn(path_); }
    static std::vector<std::string> NamesIn(const fs::path& folder) {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder)) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    fs::path path_;
};

inline std::vector<std::uint8_t> ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteText(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

#ifndef _WIN32
// Makes a folder unwritable for the life of the object: by dropping to an
// unprivileged user when running as root, who could write anyway, or by
// taking the write bits away otherwise. active() is false when neither works.
class UnwritableFolder {
public:
    explicit UnwritableFolder(const fs::path& folder) : folder_(folder) {
        if (::geteuid() == 0) {
            droppedRoot_ = ::seteuid(65534) == 0;  // nobody
        } else {
            madeReadOnly_ = ::chmod(folder_.c_str(), 0555) == 0;
        }
    }
    ~UnwritableFolder() {
        if (droppedRoot_) {
            [[maybe_unused]] const int restored = ::seteuid(0);
        }
        if (madeReadOnly_) {
            ::chmod(folder_.c_str(), 0755);
        }
    }
    UnwritableFolder(const UnwritableFolder&) = delete;
    UnwritableFolder& operator=(const UnwritableFolder&) = delete;

    bool active() const { return droppedRoot_ || madeReadOnly_; }

    static constexpr const char* kSkipReason =
        "running as root without the right to act as another user, so no folder can be "
        "made unwritable here";

private:
    fs::path folder_;
    bool droppedRoot_ = false;
    bool madeReadOnly_ = false;
};
#endif

}  // namespace toks_test
