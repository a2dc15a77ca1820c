/*
 * Checks the path's type, opens it, then checks type and size again on the open descriptor before
 * reading in chunks. The first failure sets `error`, which skips the read loop but still reaches
 * the close, and the buffer is emptied on any error.
 */
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdint>

#include "settings/read_file.h"
#include "settings/settings_file.h"

namespace settings::files {
namespace {

std::error_code lastError() {
    // Callers zero errno before the call, so a failure that sets none becomes EIO, not an empty
    // code meaning success.
    return std::error_code(errno != 0 ? errno : EIO, std::generic_category());
}

}  // namespace

std::error_code ReadSmallRegularFile(const std::filesystem::path& file, std::size_t limit,
                                     std::string& bytes) {
    bytes.clear();
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(file, error);
    // Tested before `error`, so a missing file gives this code even if `error` is set too.
    if (status.type() == std::filesystem::file_type::not_found) {
        return std::make_error_code(std::errc::no_such_file_or_directory);
    }
    if (error) {
        return error;
    }
    if (status.type() == std::filesystem::file_type::directory) {
        return std::make_error_code(std::errc::is_a_directory);
    }
    if (status.type() != std::filesystem::file_type::regular) {
        return make_error_code(FileError::NotARegularFile);
    }
    errno = 0;
    // Without _O_BINARY the runtime would turn CRLF into LF and stop at a Ctrl-Z.
    const int handle = ::_wopen(file.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
    if (handle < 0) {
        return lastError();
    }
    struct _stat64 opened {};
    errno = 0;
    if (::_fstat64(handle, &opened) != 0) {
        error = lastError();
    } else if ((opened.st_mode & _S_IFMT) != _S_IFREG) {
        error = make_error_code(FileError::NotARegularFile);
    } else if (static_cast<std::uintmax_t>(opened.st_size) > limit) {
        error = make_error_code(FileError::TooLarge);
    }
    // With a limit of 4096, a 4096-byte file needs a second read, which returns 0; had it grown,
    // that read passes the limit and ends the loop.
    while (!error && bytes.size() <= limit) {
        char buffer[4096];
        errno = 0;
        const int got = ::_read(handle, buffer, sizeof buffer);
        if (got < 0) {
            error = lastError();
        } else if (got == 0) {
            break;
        } else {
            bytes.append(buffer, static_cast<std::size_t>(got));
        }
    }
    ::_close(handle);
    if (!error && bytes.size() > limit) {
        error = make_error_code(FileError::TooLarge);
    }
    if (error) {
        bytes.clear();
    }
    return error;
}

}  // namespace settings::files
