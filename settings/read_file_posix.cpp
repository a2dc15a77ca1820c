#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "settings/read_file.h"
#include "settings/settings_file.h"

namespace settings::files {
namespace {

std::error_code lastError() {
    return std::error_code(errno != 0 ? errno : EIO, std::generic_category());
}

// What a file's type and size allow, or why it is not read.
std::error_code refusalOf(const struct stat& info, std::size_t limit) {
    if (S_ISDIR(info.st_mode)) {
        return std::make_error_code(std::errc::is_a_directory);
    }
    if (!S_ISREG(info.st_mode)) {
        return make_error_code(FileError::NotARegularFile);
    }
    if (static_cast<std::uintmax_t>(info.st_size) > limit) {
        return make_error_code(FileError::TooLarge);
    }
    return {};
}

}  // namespace

std::error_code ReadSmallRegularFile(const std::filesystem::path& file, std::size_t limit,
                                     std::string& bytes) {
    bytes.clear();
    // Looked at before it is opened: opening a device can act on it (a tape
    // rewinds, a watchdog starts), and opening a pipe waits for a writer.
    struct stat before {};
    errno = 0;
    if (::stat(file.c_str(), &before) != 0) {
        return lastError();
    }
    if (const std::error_code refusal = refusalOf(before, limit)) {
        return refusal;
    }
    // Without waiting all the same, and looked at again once open: what is
    // read is what was opened, whatever was put in the file's place
    // meanwhile (a pipe would then be opened, but not waited on or read).
    errno = 0;
    const int handle = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (handle < 0) {
        return lastError();
    }
    std::error_code error;
    struct stat opened {};
    errno = 0;
    if (::fstat(handle, &opened) != 0) {
        error = lastError();
    } else {
        error = refusalOf(opened, limit);
    }
    // Read to one byte past the bound, as the file may have grown.
    while (!error && bytes.size() <= limit) {
        char buffer[4096];
        errno = 0;
        const ssize_t got = ::read(handle, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            error = lastError();
        } else if (got == 0) {
            break;
        } else {
            bytes.append(buffer, static_cast<std::size_t>(got));
        }
    }
    ::close(handle);
    if (!error && bytes.size() > limit) {
        error = make_error_code(FileError::TooLarge);
    }
    if (error) {
        bytes.clear();
    }
    return error;
}

}  // namespace settings::files
