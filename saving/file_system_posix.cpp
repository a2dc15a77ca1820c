#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "saving/file_system.h"

namespace fs = std::filesystem;

namespace saving::files {
namespace {

// Links are followed at most this many times, as the system does for paths.
constexpr int kMostLinksFollowed = 40;

// A folder is opened only to find things in it, which needs no permission
// to read it (a folder of mode 0300 can be written into).
#ifdef O_PATH
constexpr int kFolderFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;
#else
constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
#endif

// A link is followed unless it sits in a folder that everyone may write to
// and that keeps its files to their owners (the sticky bit, as /tmp), and
// was made there by someone other than the folder's owner and the user
// running: the rule the system applies to links it follows itself, when
// fs.protected_symlinks is on. Ours holds whatever that setting says.
bool MayFollow(const struct stat& folder, const struct stat& link) {
    const bool shared = (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0;
    return !shared || link.st_uid == folder.st_uid || link.st_uid == ::geteuid();
}

std::error_code ReadLink(int folder, const fs::path& name, fs::path& link) {
    std::vector<char> buffer(256);
    while (true) {
        errno = 0;
        const ssize_t length = ::readlinkat(folder, name.c_str(), buffer.data(), buffer.size());
        if (length < 0) {
            return LastError();
        }
        if (static_cast<std::size_t>(length) < buffer.size()) {
            link = fs::path(std::string(buffer.data(), static_cast<std::size_t>(length)));
            return {};
        }
        buffer.resize(buffer.size() * 2);
    }
}

// Whether the link `name` in the open folder may be followed; if so, where
// it leads.
std::error_code FollowLink(int folder, const fs::path& name, const struct stat& entry,
                           fs::path& link) {
    struct stat folderInfo {};
    errno = 0;
    if (::fstat(folder, &folderInfo) != 0) {
        return LastError();
    }
    if (!MayFollow(folderInfo, entry)) {
        return make_error_code(WriteError::ForeignLinkInSharedFolder);
    }
    return ReadLink(folder, name, link);
}

// Opens a folder by walking its path one name at a time, each looked at in
// the folder opened before it, so every link on the way, not only the last
// name's, is checked as MayFollow says: a link another user put in /tmp
// never leads a save into a folder of the user's. `linksLeft` counts the
// links followed on the whole way to the file.
std::error_code OpenFolder(const fs::path& path, Folder& folder, int& linksLeft) {
    std::vector<fs::path> names;  // what is left to walk, the next name last
    const auto pushNames = [&names](const fs::path& of) {
        const fs::path relative = of.relative_path();
        std::vector<fs::path> parts(relative.begin(), relative.end());
        names.insert(names.end(), parts.rbegin(), parts.rend());
    };
    const auto openFrom = [](int at, const char* name) {
        errno = 0;
        return ::openat(at, name, kFolderFlags | O_NOFOLLOW);
    };
    int current = openFrom(AT_FDCWD, path.is_absolute() ? "/" : ".");
    if (current < 0) {
        return LastError();
    }
    pushNames(path);
    while (!names.empty()) {
        const fs::path name = names.back();
        names.pop_back();
        if (name.empty() || name == ".") {
            continue;
        }
        const int next = openFrom(current, name.c_str());
        if (next >= 0) {
            ::close(current);
            current = next;
            continue;
        }
        std::error_code error = LastError();
        struct stat entry {};
        if ((errno == ENOTDIR || errno == ELOOP) &&
            ::fstatat(current, name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISLNK(entry.st_mode)) {
            fs::path link;
            error = --linksLeft < 0 ? std::make_error_code(std::errc::too_many_symbolic_link_levels)
                                    : FollowLink(current, name, entry, link);
            if (!error) {
                pushNames(link);
                if (link.is_absolute()) {
                    ::close(current);
                    current = openFrom(AT_FDCWD, "/");
                    if (current < 0) {
                        return LastError();
                    }
                }
                continue;
            }
        }
        ::close(current);
        return error;
    }
    folder.path = path;
    folder.handle = current;
    return {};
}

// The folder at `path`, walked to the first time a batch asks for it, and
// held open from then on; `linksLeft` counts the links on the way each time,
// as a walk would.
std::error_code FindFolder(const fs::path& path, Folder& folder, int& linksLeft,
                           OpenFolders& folders) {
    if (const OpenFolders::Opened* opened = folders.Find(path)) {
        linksLeft -= opened->linksFollowed;
        if (linksLeft < 0) {
            return std::make_error_code(std::errc::too_many_symbolic_link_levels);
        }
        folder = opened->folder;
        return {};
    }
    const int linksBefore = linksLeft;
    if (const std::error_code error = OpenFolder(path, folder, linksLeft)) {
        return error;
    }
    try {
        folders.Add({path, folder, linksBefore - linksLeft});
    } catch (...) {
        CloseFolder(folder);
        throw;
    }
    return {};
}

}  // namespace

std::error_code LastError() {
    return errno != 0 ? std::error_code(errno, std::generic_category())
                      : std::make_error_code(std::errc::io_error);
}

void CloseFolder(Folder& folder) {
    if (folder.handle >= 0) {
        ::close(folder.handle);
        folder.handle = -1;
    }
}

// Each name on the way is looked at in the folder that was opened for it, so
// what was checked is what is written: a link another user swaps in after
// the check is never followed, as the rename replaces the entry itself.
std::error_code Resolve(const fs::path& target, Landing& landing, OpenFolders& folders) {
    fs::path path = target;
    int linksLeft = kMostLinksFollowed;
    while (true) {
        const fs::path name = path.filename();
        if (name.empty() || name == "." || name == "..") {
            return std::make_error_code(std::errc::is_a_directory);
        }
        fs::path folderPath = path.parent_path();
        if (folderPath.empty()) {
            folderPath = ".";
        }
        Folder folder;
        if (const std::error_code error = FindFolder(folderPath, folder, linksLeft, folders)) {
            return error;
        }
        struct stat entry {};
        errno = 0;
        if (::fstatat(folder.handle, name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno == ENOENT) {
                landing = {folder, name, {}};
                return {};
            }
            return LastError();
        }
        if (S_ISLNK(entry.st_mode)) {
            fs::path link;
            const std::error_code error =
                --linksLeft < 0 ? std::make_error_code(std::errc::too_many_symbolic_link_levels)
                                : FollowLink(folder.handle, name, entry, link);
            if (error) {
                return error;
            }
            path = link.is_absolute() ? link : folderPath / link;
            continue;
        }
        std::error_code refusal;
        if (S_ISDIR(entry.st_mode)) {
            refusal = std::make_error_code(std::errc::is_a_directory);
        } else if (!S_ISREG(entry.st_mode)) {
            refusal = make_error_code(WriteError::NotARegularFile);
        } else if ((entry.st_mode & S_IWUSR) == 0) {
            // The owner's write bit decides, whoever runs: it is the bit
            // every way of making a file read-only clears (chmod a-w, chmod
            // 444, a file manager's "read-only"). Root could replace such a
            // file, but the user said not to.
            refusal = make_error_code(WriteError::ReadOnlyTarget);
        }
        if (refusal) {
            return refusal;
        }
        landing = {folder, name, {true, entry.st_mode & 07777, entry.st_uid, entry.st_gid}};
        return {};
    }
}

std::error_code CreateTemporary(const Landing& landing, int& file, fs::path& name) {
    // While a private file is being replaced, its new text is never readable
    // by more people than the old one was: start with the owner only.
    const mode_t mode = landing.older.exists ? 0600 : 0666;
    name.clear();
#if defined(__linux__) && defined(O_TMPFILE)
    // The temporary file has no name while it is written and flushed, so a
    // killed export leaves nothing behind; it is named just before its
    // rename, which goes through /proc.
    static const bool canName = ::access("/proc/self/fd", X_OK) == 0;
    if (canName) {
        file = ::openat(landing.folder.handle, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
        if (file >= 0) {
            return {};
        }
    }
#endif
    return TakeFreshName(
        [&](const fs::path& candidate) {
            errno = 0;
            file = ::openat(landing.folder.handle, candidate.c_str(),
                            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
            return file >= 0 ? std::error_code() : LastError();
        },
        name);
}

std::error_code NameTemporary(const Folder& folder, int file, fs::path& name) {
#if defined(__linux__) && defined(O_TMPFILE)
    const std::string self = "/proc/self/fd/" + std::to_string(file);
    return TakeFreshName(
        [&](const fs::path& candidate) {
            errno = 0;
            return ::linkat(AT_FDCWD, self.c_str(), folder.handle, candidate.c_str(),
                            AT_SYMLINK_FOLLOW) == 0
                       ? std::error_code()
                       : LastError();
        },
        name);
#else
    (void)folder;
    (void)file;
    (void)name;
    return std::make_error_code(std::errc::function_not_supported);
#endif
}

// Root may give the new file to the older one's owner; others may at most
// keep its group. The set-ID bits are kept only when both owner and group
// are, so a replaced file never gains a privilege the older one lacked.
std::error_code TakeOverFrom(int file, const OlderFile& older) {
    if (!older.exists) {
        return {};
    }
    const auto owner = static_cast<uid_t>(older.owner);
    const auto group = static_cast<gid_t>(older.group);
    if (owner != ::geteuid() || group != ::getegid()) {
        if (::fchown(file, owner, group) != 0) {
            [[maybe_unused]] const int groupOnly = ::fchown(file, static_cast<uid_t>(-1), group);
        }
    }
    struct stat now {};
    errno = 0;
    if (::fstat(file, &now) != 0) {
        return LastError();
    }
    mode_t mode = older.mode & 07777;
    if (now.st_uid != owner || now.st_gid != group) {
        mode &= ~static_cast<mode_t>(S_ISUID | S_ISGID);
    }
    errno = 0;
    if (::fchmod(file, mode) != 0) {
        return LastError();
    }
    return {};
}

int CloseFile(int file) {
    return ::close(file);
}

// Listed through the folder that was opened, never by its path again; each
// entry looked at without following links.
std::vector<fs::path> OwnStaleTemporaries(const Folder& folder, std::chrono::seconds age) {
    std::vector<fs::path> names;
    const int handle = ::openat(folder.handle, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (handle < 0) {
        return names;
    }
    DIR* const listing = ::fdopendir(handle);
    if (listing == nullptr) {
        ::close(handle);
        return names;
    }
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const uid_t user = ::geteuid();
    while (const dirent* entry = ::readdir(listing)) {
        if (!IsTemporaryName(entry->d_name)) {
            continue;
        }
        struct stat info {};
        if (::fstatat(handle, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(info.st_mode) && info.st_uid == user &&
            now.tv_sec - info.st_mtim.tv_sec >= age.count()) {
            names.emplace_back(entry->d_name);
        }
    }
    ::closedir(listing);  // closes the handle too
    return names;
}

void RemoveFile(const Folder& folder, const fs::path& name) {
    ::unlinkat(folder.handle, name.c_str(), 0);
}

bool IsFolder(const Folder& folder, const fs::path& name) {
    struct stat entry {};
    return ::fstatat(folder.handle, name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) == 0 &&
           S_ISDIR(entry.st_mode);
}

std::error_code WriteAll(int file, std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        errno = 0;
        const ssize_t written = ::write(file, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return LastError();
        }
        bytes = bytes.subspan(static_cast<std::size_t>(written));
    }
    return {};
}

std::error_code SyncFile(int file) {
    errno = 0;
    return ::fsync(file) == 0 ? std::error_code() : LastError();
}

std::error_code Rename(const Folder& folder, const fs::path& from, const fs::path& to) {
    errno = 0;
    return ::renameat(folder.handle, from.c_str(), folder.handle, to.c_str()) == 0
               ? std::error_code()
               : LastError();
}

// Flushing needs the folder open for reading, which a folder the user may
// write to but not list (mode 0300) does not allow: then the files are in
// place, but the caller learns that the folder is not on the disk yet.
std::error_code SyncFolder(const Folder& folder) {
    errno = 0;
    const int handle = ::openat(folder.handle, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (handle < 0) {
        return LastError();
    }
    std::error_code error;
    errno = 0;
    // Some file systems cannot flush a folder and say so; they have nothing
    // more to flush.
    if (::fsync(handle) != 0 && errno != EINVAL && errno != ENOTSUP) {
        error = LastError();
    }
    ::close(handle);
    return error;
}

}  // namespace saving::files

namespace saving {

bool IsFullDisk(std::error_code error) {
    return error == std::errc::no_space_on_device ||
           error == std::error_condition(EDQUOT, std::generic_category());
}

}  // namespace saving
