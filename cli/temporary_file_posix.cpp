/*
 * Implements the temporary file on POSIX descriptors. The constructor opens a file that has no
 * name or loses it at once, so the system frees its storage when the descriptor is closed, even
 * after a crash. Append and ReadAt pass explicit offsets and share no file position; size_ alone
 * marks where the next bytes go.
 */
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <random>
#include <string>
#include <system_error>

#include "cli/temporary_file.h"

namespace cli {
namespace {

// Callers set errno to 0 before the system call, so a failure that leaves no reason is reported as
// EIO.
[[noreturn]] void fail(const std::string& what) {
    throw std::system_error(errno != 0 ? errno : EIO, std::generic_category(), what);
}

int openUnnamed(const std::filesystem::path& folder) {
#ifdef O_TMPFILE
    errno = 0;
    // With O_TMPFILE, O_EXCL means the file cannot be given a name later.
    const int handle = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_EXCL | O_CLOEXEC, 0600);
    // These three errors can mean that the kernel or file system lacks unnamed files, so the named
    // way is tried. Another error, such as a full disk, is returned with errno intact.
    if (handle >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)) {
        return handle;
    }
#endif
    // Where the system has no unnamed files, a fresh name removed at once.
    std::random_device random;
    for (int tries = 0; tries < 16; ++tries) {
        const std::filesystem::path name =
            folder / (".toks-cli-" + std::to_string(random()) + std::to_string(random()));
        errno = 0;
        const int handle =
            ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (handle >= 0) {
            ::unlink(name.c_str());
            return handle;
        }
        // Only a name already taken is worth another try; a different error would just repeat.
        if (errno != EEXIST) {
            return -1;
        }
    }
    return -1;
}

}  // namespace

TemporaryFile::TemporaryFile() {
    std::error_code error;
    std::filesystem::path folder = std::filesystem::temp_directory_path(error);
    if (error) {
        folder = "/tmp";
    }
    handle_ = openUnnamed(folder);
    // Throwing from the constructor means the destructor does not run, so no invalid handle is
    // closed.
    if (handle_ < 0) {
        fail("could not make a temporary file in " + folder.string());
    }
}

TemporaryFile::~TemporaryFile() {
    ::close(static_cast<int>(handle_));
}

void TemporaryFile::Append(std::span<const std::byte> bytes) {
    while (!bytes.empty()) {
        errno = 0;
        const ssize_t written = ::pwrite(static_cast<int>(handle_), bytes.data(), bytes.size(),
                                         static_cast<off_t>(size_));
        if (written < 0 && errno == EINTR) {
            continue;
        }
        // Writing nothing counts as failure too; otherwise the loop could spin without progress.
        if (written <= 0) {
            fail("could not write the temporary file");
        }
        // Advanced after each partial write, so the next piece follows directly and size_ stays
        // right if a later one throws.
        size_ += static_cast<std::uint64_t>(written);
        bytes = bytes.subspan(static_cast<std::size_t>(written));
    }
}

std::size_t TemporaryFile::ReadAt(std::uint64_t offset, std::span<std::byte> buffer) const {
    std::size_t got = 0;
    while (got < buffer.size()) {
        errno = 0;
        const ssize_t read = ::pread(static_cast<int>(handle_), buffer.data() + got,
                                     buffer.size() - got, static_cast<off_t>(offset + got));
        if (read < 0 && errno == EINTR) {
            continue;
        }
        if (read < 0) {
            fail("could not read the temporary file");
        }
        // End of file gives a short count, not an error: with 10 bytes stored, reading 8 from
        // offset 6 returns 4.
        if (read == 0) {
            break;
        }
        got += static_cast<std::size_t>(read);
    }
    return got;
}

}  // namespace cli
