#ifndef NOMINMAX
#define NOMINMAX  // keeps std::min and std::numeric_limits<>::max usable
#endif
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <string_view>

#include "saving/file_system.h"

namespace fs = std::filesystem;

namespace saving::files {
namespace {

constexpr int kMostLinksFollowed = 40;

std::error_code WindowsError(DWORD error) {
    return std::error_code(static_cast<int>(error), std::system_category());
}

}  // namespace

std::error_code LastError() {
    // A failed call can leave errno at 0, and code 0 would read as success, so io_error takes its
    // place. Callers clear errno first, so that an older failure is not reported.
    return errno != 0 ? std::error_code(errno, std::generic_category())
                      : std::make_error_code(std::errc::io_error);
}

// Windows keeps no folder open: the folder is its path, looked at anew for
// each file.
void CloseFolder(Folder&) {}

std::error_code Resolve(const fs::path& target, Landing& landing, OpenFolders&) {
    fs::path path = target;
    for (int followed = 0; followed <= kMostLinksFollowed; ++followed) {
        std::error_code error;
        const fs::file_status status = fs::symlink_status(path, error);
        fs::path folder = path.parent_path();
        if (folder.empty()) {
            folder = ".";
        }
        if (status.type() == fs::file_type::not_found) {
            if (!fs::is_directory(folder, error)) {
                return error ? error : std::make_error_code(std::errc::no_such_file_or_directory);
            }
            landing = {{folder, -1}, path.filename(), {}};
            return {};
        }
        if (error) {
            return error;
        }
        switch (status.type()) {
            case fs::file_type::symlink: {
                const fs::path link = fs::read_symlink(path, error);
                if (error) {
                    return error;
                }
                path = link.is_absolute() ? link : folder / link;
                continue;
            }
            case fs::file_type::directory:
                return std::make_error_code(std::errc::is_a_directory);
            case fs::file_type::regular:
                break;
            default:
                return make_error_code(WriteError::NotARegularFile);
        }
        // The read-only attribute is the owner's write bit here.
        if ((status.permissions() & fs::perms::owner_write) == fs::perms::none) {
            return make_error_code(WriteError::ReadOnlyTarget);
        }
        landing = {{folder, -1}, path.filename(), {true, 0, -1, -1}};
        return {};
    }
    return std::make_error_code(std::errc::too_many_symbolic_link_levels);
}

std::error_code CreateTemporary(const Landing& landing, int& file, fs::path& name) {
    return TakeFreshName(
        [&](const fs::path& candidate) {
            errno = 0;
            // _O_EXCL makes a taken name fail instead of opening someone's file, _O_BINARY keeps
            // newline bytes unchanged, and _O_NOINHERIT stops child processes from holding the
            // file open.
            file = ::_wopen((landing.folder.path / candidate).c_str(),
                            _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
                            _S_IREAD | _S_IWRITE);
            return file >= 0 ? std::error_code() : LastError();
        },
        name);
}

// Temporary files are named from the start here.
std::error_code NameTemporary(const Folder&, int, fs::path&) {
    return std::make_error_code(std::errc::function_not_supported);
}

// Windows keeps no permission bits to copy; the attributes of the older file
// are dropped with it, as they are by every program that saves this way.
std::error_code TakeOverFrom(int, const OlderFile&) {
    return {};
}

int CloseFile(int file) {
    return ::_close(file);
}

// Windows gives every user a temporary folder of their own, so a shared
// folder's leftovers are rare; a file another user may not delete is simply
// left where it is.
std::vector<fs::path> OwnStaleTemporaries(const Folder& folder, std::chrono::seconds age) {
    std::vector<fs::path> names;
    std::error_code error;
    const fs::file_time_type now = fs::file_time_type::clock::now();
    fs::directory_iterator entry(folder.path, error);
    // An error opening or reading the folder ends the loop, and the names found so far are
    // returned.
    for (; !error && entry != fs::directory_iterator(); entry.increment(error)) {
        const std::u8string name = entry->path().filename().u8string();
        if (!IsTemporaryName(
                std::string_view(reinterpret_cast<const char*>(name.data()), name.size()))) {
            continue;
        }
        std::error_code ignored;
        // The link itself is examined, not what it leads to, so links and folders with a matching
        // name are left alone.
        if (entry->symlink_status(ignored).type() != fs::file_type::regular) {
            continue;
        }
        const fs::file_time_type written = fs::last_write_time(entry->path(), ignored);
        // With an age of ten minutes, a file written twelve minutes ago is listed and one written
        // nine minutes ago is not; a time in the future gives a negative age and is kept.
        if (!ignored && now - written >= age) {
            names.push_back(entry->path().filename());
        }
    }
    return names;
}

void RemoveFile(const Folder& folder, const fs::path& name) {
    std::error_code ignored;
    fs::remove(folder.path / name, ignored);
}

bool IsFolder(const Folder& folder, const fs::path& name) {
    std::error_code ignored;
    return fs::is_directory(folder.path / name, ignored);
}

std::error_code WriteAll(int file, std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        // _write returns an int, so a chunk is capped at 2147483647 bytes; the loop sends what is
        // left, also after a short write.
        const unsigned int chunk = static_cast<unsigned int>(
            std::min<std::size_t>(bytes.size(), std::numeric_limits<int>::max()));
        errno = 0;
        const int written = ::_write(file, bytes.data(), chunk);
        // Zero counts as failure too, since a write that makes no progress would repeat forever.
        if (written <= 0) {
            return LastError();
        }
        bytes = bytes.subspan(static_cast<std::size_t>(written));
    }
    return {};
}

std::error_code SyncFile(int file) {
    errno = 0;
    return ::_commit(file) == 0 ? std::error_code() : LastError();
}

std::error_code Rename(const Folder& folder, const fs::path& from, const fs::path& to) {
    // Without the replace flag an existing target would make the move fail; write-through delays
    // the return until the move is on the disk, which SyncFolder relies on.
    if (::MoveFileExW((folder.path / from).c_str(), (folder.path / to).c_str(),
                      MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0) {
        return {};
    }
    return WindowsError(::GetLastError());
}

// The rename was written through to the disk; Windows has no folder to flush.
std::error_code SyncFolder(const Folder&) {
    return {};
}

}  // namespace saving::files

namespace saving {

// The C runtime says ENOSPC; the system's own calls (the rename) say it in
// their codes.
bool IsFullDisk(std::error_code error) {
    if (error == std::errc::no_space_on_device) {
        return true;
    }
    if (error.category() != std::system_category()) {
        return false;
    }
    const auto code = static_cast<DWORD>(error.value());
    // A used-up disk quota is said as a full disk too.
    return code == ERROR_DISK_FULL || code == ERROR_HANDLE_DISK_FULL;
}

}  // namespace saving
