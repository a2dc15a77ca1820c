/*
 * Reads a file through POSIX calls: a descriptor from Open serves Describe and ReadAt until Close
 * ends it.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "sound/font_reading.h"

namespace sound::font_reading {

int Open(const std::filesystem::path& path) {
    return ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
}

bool Describe(int file, Kind& kind, std::uint64_t& size) {
    struct stat info {};
    if (::fstat(file, &info) != 0) {
        return false;
    }
    const auto type = info.st_mode & S_IFMT;
    kind = type == S_IFREG ? Kind::kRegular : type == S_IFDIR ? Kind::kFolder : Kind::kOther;
    size = static_cast<std::uint64_t>(info.st_size);
    return true;
}

// pread takes its own offset and leaves the descriptor's position alone, so threads need no lock
// here. A read may stop short, so the loop goes on from where it got to; meeting the end of the
// file before `count` bytes is a failure, one that sets no errno.
bool ReadAt(int file, std::uint64_t offset, char* buffer, std::uint64_t count) {
    while (count > 0) {
        const auto piece = static_cast<std::size_t>(std::min<std::uint64_t>(count, 1u << 30));
        const ssize_t got = ::pread(file, buffer, piece, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return false;
        }
        buffer += got;
        offset += static_cast<std::uint64_t>(got);
        count -= static_cast<std::uint64_t>(got);
    }
    return true;
}

void Close(int file) {
    ::close(file);
}

}  // namespace sound::font_reading
