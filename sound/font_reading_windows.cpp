#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <system_error>

#include "sound/font_reading.h"

namespace sound::font_reading {
namespace {

// The C runtime has no read at an offset: a seek and a read, one pair at a
// time.
std::mutex seekAndRead;

}  // namespace

int Open(const std::filesystem::path& path) {
    // The C runtime opens no folder, and would say only that access is
    // denied.
    std::error_code statusError;
    if (std::filesystem::is_directory(path, statusError)) {
        errno = EISDIR;
        return -1;
    }
    return ::_wopen(path.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
}

bool Describe(int file, Kind& kind, std::uint64_t& size) {
    struct _stat64 info {};
    if (::_fstat64(file, &info) != 0) {
        return false;
    }
    const auto type = info.st_mode & _S_IFMT;
    kind = type == _S_IFREG ? Kind::kRegular : type == _S_IFDIR ? Kind::kFolder : Kind::kOther;
    size = static_cast<std::uint64_t>(info.st_size);
    return true;
}

bool ReadAt(int file, std::uint64_t offset, char* buffer, std::uint64_t count) {
    const std::lock_guard<std::mutex> lock(seekAndRead);
    if (::_lseeki64(file, static_cast<__int64>(offset), SEEK_SET) < 0) {
        return false;
    }
    while (count > 0) {
        const auto piece = static_cast<unsigned int>(std::min<std::uint64_t>(count, 1u << 30));
        const int got = ::_read(file, buffer, piece);
        if (got <= 0) {
            return false;
        }
        buffer += got;
        count -= static_cast<std::uint64_t>(got);
    }
    return true;
}

void Close(int file) {
    ::_close(file);
}

}  // namespace sound::font_reading
