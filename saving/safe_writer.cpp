#include "saving/safe_writer.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <limits>
#include <random>
#include <string>
#include <thread>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX  // keeps std::min and std::numeric_limits<>::max usable
#endif
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace saving {
namespace {

class WriteErrors final : public std::error_category {
public:
    const char* name() const noexcept override { return "toks-saving"; }
    std::string message(int value) const override {
        switch (static_cast<WriteError>(value)) {
            case WriteError::ReadOnlyTarget:
                return "the file is read-only";
        }
        return "unknown write error";
    }
};

std::error_code systemError(int error) {
    return error != 0 ? std::error_code(error, std::generic_category())
                      : std::make_error_code(std::errc::io_error);
}

std::error_code lastError() {
    return systemError(errno);
}

// Links are followed at most this many times, as the system does for paths.
constexpr int kMostLinksFollowed = 40;
// Temporary names: ".toks-", one to kTemporaryDigits digits, ".tmp".
constexpr std::string_view kTemporaryPrefix = ".toks-";
constexpr std::string_view kTemporarySuffix = ".tmp";
constexpr std::size_t kTemporaryDigits = 8;

// The folder a file is in, "." for a bare file name.
fs::path folderOf(const fs::path& file) {
    fs::path folder = file.parent_path();
    return folder.empty() ? fs::path(".") : folder;
}

fs::path temporaryPathBeside(const fs::path& target) {
    // One generator per thread, so writers on several threads never share one.
    thread_local std::mt19937_64 names{std::random_device{}()};
    const std::string name = std::string(kTemporaryPrefix) + std::to_string(names() % 100000000u) +
                             std::string(kTemporarySuffix);
    return target.parent_path() / name;
}

// The file a write to `path` lands on: the path itself, or for a symbolic
// link the end of its chain, which need not exist yet (a dangling link is
// written through). Replacing the link itself would silently turn it into a
// plain file.
std::error_code followLinks(fs::path& path) {
    for (int followed = 0; followed <= kMostLinksFollowed; ++followed) {
        std::error_code error;
        const fs::file_status status = fs::symlink_status(path, error);
        if (status.type() == fs::file_type::not_found) {
            return {};
        }
        if (error) {
            return error;
        }
        if (status.type() != fs::file_type::symlink) {
            return {};
        }
        const fs::path link = fs::read_symlink(path, error);
        if (error) {
            return error;
        }
        path = link.is_absolute() ? link : path.parent_path() / link;
    }
    return std::make_error_code(std::errc::too_many_symbolic_link_levels);
}

// What the file being replaced had, to be given to the new one.
struct OlderFile {
    bool exists = false;
#ifndef _WIN32
    mode_t permissions = 0;
    uid_t owner = 0;
    gid_t group = 0;
#endif
};

// Looks at the file a write lands on: a folder or a read-only file is
// refused before anything is created.
std::error_code inspectTarget(const fs::path& path, OlderFile& older) {
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    if (status.type() == fs::file_type::not_found) {
        return {};
    }
    if (error) {
        return error;
    }
    if (status.type() == fs::file_type::directory) {
        return std::make_error_code(std::errc::is_a_directory);
    }
    older.exists = true;
    // The owner's write bit decides, whoever runs: it is the bit every way of
    // making a file read-only clears (chmod a-w, chmod 444, a file manager's
    // "read-only"), and the read-only attribute on Windows. Root could
    // replace such a file, but the user said not to.
    if ((status.permissions() & fs::perms::owner_write) == fs::perms::none) {
        return make_error_code(WriteError::ReadOnlyTarget);
    }
#ifndef _WIN32
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        return lastError();
    }
    older.permissions = info.st_mode & 0777;
    older.owner = info.st_uid;
    older.group = info.st_gid;
#endif
    return {};
}

#ifdef _WIN32
int openNew(const fs::path& path, const OlderFile&) {
    return ::_wopen(path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
                    _S_IREAD | _S_IWRITE);
}
int closeFile(int file) {
    return ::_close(file);
}
// Windows keeps no permission bits to copy; the attributes of the older file
// are dropped with it, as they are by every program that saves this way.
std::error_code takeOverFrom(int, const OlderFile&) {
    return {};
}
#else
int openNew(const fs::path& path, const OlderFile& older) {
    // While a private file is being replaced, its new text is never readable
    // by more people than the old one was: start with the owner only.
    const mode_t mode = older.exists ? 0600 : 0666;
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
}
int closeFile(int file) {
    return ::close(file);
}
// Gives the new file the owner (when the program may: root may, others may
// at most keep the group) and the permission bits of the older one.
std::error_code takeOverFrom(int file, const OlderFile& older) {
    if (!older.exists) {
        return {};
    }
    if (older.owner != ::geteuid() || older.group != ::getegid()) {
        if (::fchown(file, older.owner, older.group) != 0) {
            [[maybe_unused]] const int groupOnly =
                ::fchown(file, static_cast<uid_t>(-1), older.group);
        }
    }
    if (::fchmod(file, older.permissions) != 0) {
        return lastError();
    }
    return {};
}
#endif

#if defined(__linux__) && defined(O_TMPFILE)
// Where the system offers it, the temporary file has no name while it is
// written and flushed, so a killed export leaves nothing behind; it gets a
// name only just before the rename. Naming it goes through /proc.
int openUnnamed(const fs::path& target, const OlderFile& older) {
    static const bool canName = ::access("/proc/self/fd", X_OK) == 0;
    if (!canName) {
        return -1;
    }
    return ::open(folderOf(target).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC,
                  older.exists ? 0600 : 0666);
}
std::error_code linkUnnamed(int file, const fs::path& temporary) {
    const std::string self = "/proc/self/fd/" + std::to_string(file);
    errno = 0;
    return ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, temporary.c_str(), AT_SYMLINK_FOLLOW) == 0
               ? std::error_code()
               : lastError();
}
#else
int openUnnamed(const fs::path&, const OlderFile&) {
    return -1;
}
std::error_code linkUnnamed(int, const fs::path&) {
    return std::make_error_code(std::errc::function_not_supported);
}
#endif

// Creates a file that did not exist before: an unnamed one where the system
// offers it (`temporary` stays empty), or one under a fresh name; fresh
// names are tried until one is free, so a leftover of another run is never
// overwritten.
std::error_code createTemporary(const fs::path& target, const OlderFile& older, int& file,
                                fs::path& temporary) {
    temporary.clear();
    file = openUnnamed(target, older);
    if (file >= 0) {
        return {};
    }
    for (int attempt = 0; attempt < 16; ++attempt) {
        temporary = temporaryPathBeside(target);
        errno = 0;
        file = openNew(temporary, older);
        if (file >= 0) {
            return {};
        }
        const std::error_code error = lastError();
        if (error != std::errc::file_exists) {
            return error;
        }
    }
    return std::make_error_code(std::errc::file_exists);
}

// Removes what a killed export left in the folder: files of the temporary
// name pattern, and only those old enough that no live export can still be
// writing them. Should a clock be off and a live one be taken, its rename
// fails and is reported; the user's files are never touched.
void removeStaleTemporaries(const fs::path& folder) {
    std::error_code error;
    const fs::file_time_type now = fs::file_time_type::clock::now();
    fs::directory_iterator entry(folder, error);
    for (; !error && entry != fs::directory_iterator(); entry.increment(error)) {
        const std::u8string name = entry->path().filename().u8string();
        if (!IsTemporaryName(
                std::string_view(reinterpret_cast<const char*>(name.data()), name.size()))) {
            continue;
        }
        std::error_code ignored;
        if (entry->symlink_status(ignored).type() != fs::file_type::regular) {
            continue;
        }
        const fs::file_time_type written = fs::last_write_time(entry->path(), ignored);
        if (!ignored && now - written >= kStaleTemporaryAge) {
            fs::remove(entry->path(), ignored);
        }
    }
}

// One file on its way to the disk.
struct Job {
    fs::path landing;    // the target, or the file its links lead to
    fs::path temporary;  // empty once renamed or removed
    int file = -1;       // the temporary file while it is open
    std::error_code error;
};

// Fails a job whose temporary file exists: closes and removes it.
void dropTemporary(Job& job) {
    if (job.file >= 0) {
        closeFile(job.file);
        job.file = -1;
    }
    if (!job.temporary.empty()) {
        std::error_code ignored;
        fs::remove(job.temporary, ignored);
        job.temporary.clear();
    }
}

// Writes the temporary file of a job, complete, and leaves it open.
void writeTemporary(Job& job, std::span<const std::uint8_t> bytes, const FileSystemOps& ops) {
    OlderFile older;
    job.error = inspectTarget(job.landing, older);
    if (job.error) {
        return;
    }
    job.error = createTemporary(job.landing, older, job.file, job.temporary);
    if (job.error) {
        job.file = -1;
        job.temporary.clear();
        return;
    }
    job.error = ops.write(job.file, bytes);
    if (!job.error) {
        job.error = takeOverFrom(job.file, older);
    }
    if (job.error) {
        dropTemporary(job);
    }
}

void syncTemporary(Job& job, const FileSystemOps& ops) noexcept {
    if (job.file < 0) {
        return;
    }
    try {
        job.error = ops.syncFile(job.file);
    } catch (...) {
        job.error = std::make_error_code(std::errc::io_error);
    }
}

// Flushes the temporary files of the jobs to the disk, several at a time: a
// file system that journals commits flushes that arrive together at once,
// where one after another each would wait for the disk in turn.
void syncTemporaries(std::span<Job> jobs, const FileSystemOps& ops) {
    constexpr std::size_t kFlushesAtOnce = 8;
    std::atomic<std::size_t> next{0};
    const auto flushSome = [&] {
        for (std::size_t i; (i = next++) < jobs.size();) {
            syncTemporary(jobs[i], ops);
        }
    };
    std::vector<std::thread> helpers;
    const std::size_t helping = std::min(jobs.size(), kFlushesAtOnce) - 1;
    for (std::size_t i = 0; i < helping; ++i) {
        try {
            helpers.emplace_back(flushSome);
        } catch (const std::system_error&) {
            break;  // no more threads: this one flushes the rest
        }
    }
    flushSome();
    for (std::thread& helper : helpers) {
        helper.join();
    }
}

// Gives an unnamed temporary file a fresh name beside its target.
std::error_code nameTemporary(Job& job) {
    for (int attempt = 0; attempt < 16; ++attempt) {
        const fs::path temporary = temporaryPathBeside(job.landing);
        const std::error_code error = linkUnnamed(job.file, temporary);
        if (!error) {
            job.temporary = temporary;
            return {};
        }
        if (error != std::errc::file_exists) {
            return error;
        }
    }
    return std::make_error_code(std::errc::file_exists);
}

// Names (when unnamed) and closes a flushed temporary file; a failed one is
// removed.
void closeTemporary(Job& job) {
    if (job.file < 0) {
        return;
    }
    if (!job.error && job.temporary.empty()) {
        job.error = nameTemporary(job);
    }
    errno = 0;
    if (closeFile(job.file) != 0 && !job.error) {
        job.error = lastError();
    }
    job.file = -1;
    if (job.error) {
        dropTemporary(job);
    }
}

void renameIntoPlace(Job& job, const FileSystemOps& ops) {
    if (job.error) {
        return;
    }
    job.error = ops.rename(job.temporary, job.landing);
    if (job.error) {
        std::error_code ignored;
        fs::remove(job.temporary, ignored);
        // Renaming a file over a folder fails with a reason that differs
        // from system to system; name it the same everywhere.
        if (fs::is_directory(job.landing, ignored)) {
            job.error = std::make_error_code(std::errc::is_a_directory);
        }
    }
    job.temporary.clear();
}

// The whole write of a batch: links resolved and stale temporaries removed;
// then, a slice at a time, the temporaries written, flushed, and only then
// named and renamed into place; at the end each folder flushed once, so the
// renames are on the disk too.
template <typename BytesOf>
std::vector<std::error_code> writeSafely(std::span<const fs::path* const> targets, BytesOf bytesOf,
                                         const FileSystemOps& ops) {
    std::vector<Job> jobs(targets.size());
    std::vector<fs::path> folders;
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        jobs[i].landing = *targets[i];
        jobs[i].error = followLinks(jobs[i].landing);
        const fs::path folder = folderOf(jobs[i].landing);
        if (!jobs[i].error && std::find(folders.begin(), folders.end(), folder) == folders.end()) {
            folders.push_back(folder);
        }
    }
    for (const fs::path& folder : folders) {
        removeStaleTemporaries(folder);
    }
    // A slice at a time, so a large batch never holds too many files open
    // and a killed one leaves few named temporaries.
    constexpr std::size_t kOpenAtOnce = 64;
    for (std::size_t first = 0; first < jobs.size(); first += kOpenAtOnce) {
        const std::span<Job> slice =
            std::span(jobs).subspan(first, std::min(kOpenAtOnce, jobs.size() - first));
        for (std::size_t i = 0; i < slice.size(); ++i) {
            if (!slice[i].error) {
                writeTemporary(slice[i], bytesOf(first + i), ops);
            }
        }
        syncTemporaries(slice, ops);
        // Each is named just before its own rename.
        for (Job& job : slice) {
            closeTemporary(job);
            renameIntoPlace(job, ops);
        }
    }
    for (const fs::path& folder : folders) {
        const bool renamedHere = std::any_of(jobs.begin(), jobs.end(), [&](const Job& job) {
            return !job.error && folderOf(job.landing) == folder;
        });
        if (!renamedHere) {
            continue;
        }
        // Without the folder on the disk a crash could still bring back the
        // older file or none; say so for every file that relied on it.
        if (const std::error_code error = ops.syncFolder(folder)) {
            for (Job& job : jobs) {
                if (!job.error && folderOf(job.landing) == folder) {
                    job.error = error;
                }
            }
        }
    }
    std::vector<std::error_code> errors;
    errors.reserve(jobs.size());
    for (const Job& job : jobs) {
        errors.push_back(job.error);
    }
    return errors;
}

#ifdef _WIN32
std::error_code writeAll(int file, std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        const unsigned int chunk = static_cast<unsigned int>(
            std::min<std::size_t>(bytes.size(), std::numeric_limits<int>::max()));
        errno = 0;
        const int written = ::_write(file, bytes.data(), chunk);
        if (written <= 0) {
            return lastError();
        }
        bytes = bytes.subspan(static_cast<std::size_t>(written));
    }
    return {};
}
std::error_code syncFile(int file) {
    errno = 0;
    return ::_commit(file) == 0 ? std::error_code() : lastError();
}
std::error_code renameFile(const fs::path& from, const fs::path& to) {
    if (::MoveFileExW(from.c_str(), to.c_str(),
                      MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0) {
        return {};
    }
    return std::error_code(static_cast<int>(::GetLastError()), std::system_category());
}
// The rename was written through to the disk; Windows has no folder to flush.
std::error_code syncFolder(const fs::path&) {
    return {};
}
#else
std::error_code writeAll(int file, std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        errno = 0;
        const ssize_t written = ::write(file, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return lastError();
        }
        bytes = bytes.subspan(static_cast<std::size_t>(written));
    }
    return {};
}
std::error_code syncFile(int file) {
    errno = 0;
    return ::fsync(file) == 0 ? std::error_code() : lastError();
}
std::error_code renameFile(const fs::path& from, const fs::path& to) {
    errno = 0;
    return ::rename(from.c_str(), to.c_str()) == 0 ? std::error_code() : lastError();
}
std::error_code syncFolder(const fs::path& folder) {
    errno = 0;
    const int handle = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (handle < 0) {
        return lastError();
    }
    std::error_code error;
    errno = 0;
    // Some file systems cannot flush a folder and say so; they have nothing
    // more to flush.
    if (::fsync(handle) != 0 && errno != EINVAL && errno != ENOTSUP) {
        error = lastError();
    }
    ::close(handle);
    return error;
}
#endif

}  // namespace

const std::error_category& WriteErrorCategory() {
    static const WriteErrors category;
    return category;
}

std::error_code make_error_code(WriteError error) {
    return {static_cast<int>(error), WriteErrorCategory()};
}

const FileSystemOps& RealFileSystem() {
    static const FileSystemOps real{writeAll, syncFile, renameFile, syncFolder};
    return real;
}

bool IsTemporaryName(std::string_view fileName) {
    if (fileName.size() <= kTemporaryPrefix.size() + kTemporarySuffix.size() ||
        !fileName.starts_with(kTemporaryPrefix) || !fileName.ends_with(kTemporarySuffix)) {
        return false;
    }
    const std::string_view digits =
        fileName.substr(kTemporaryPrefix.size(),
                        fileName.size() - kTemporaryPrefix.size() - kTemporarySuffix.size());
    return digits.size() <= kTemporaryDigits &&
           std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
}

fs::path TargetPath(const fs::path& chosen, std::string_view riffName, std::string_view extension) {
    std::u8string suffix = u8"(";
    suffix.append(riffName.begin(), riffName.end());
    suffix += u8")";
    suffix.append(extension.begin(), extension.end());
    fs::path target = chosen;
    target += fs::path(suffix);
    return target;
}

std::error_code WriteFileSafely(const fs::path& target, std::span<const std::uint8_t> bytes,
                                const FileSystemOps& ops) {
    const fs::path* const targets[] = {&target};
    return writeSafely(
               targets, [bytes](std::size_t) { return bytes; }, ops)
        .front();
}

std::vector<std::error_code> WriteFilesSafely(std::span<const FileToWrite> files,
                                              const FileSystemOps& ops) {
    std::vector<const fs::path*> targets;
    targets.reserve(files.size());
    for (const FileToWrite& file : files) {
        targets.push_back(&file.target);
    }
    return writeSafely(
        targets, [files](std::size_t i) { return std::span<const std::uint8_t>(files[i].bytes); },
        ops);
}

}  // namespace saving
