// The writer's steps that differ from system to system: finding where a
// write lands, creating, naming and removing temporary files, and the real
// disk operations. One source file per system defines them.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <span>
#include <system_error>
#include <vector>

#include "saving/safe_writer.h"

namespace saving::files {

// What the file being replaced had, to be given to the new one.
struct OlderFile {
    bool exists = false;
    std::uint32_t mode = 0;  // permission bits, with set-ID and sticky bits
    std::int64_t owner = -1;
    std::int64_t group = -1;
};

// Where a write lands: a folder (opened when the system allows) and a name in
// it, after the links at the target were followed; and what is there now.
struct Landing {
    Folder folder;
    std::filesystem::path name;
    OlderFile older;
};

// The folders a batch has found its way to, each by the path it was reached
// by, held open until the batch ends. The files of a batch bound for one
// folder walk its path once, so they all land in the folder that walk
// checked, and a batch holds one open folder per folder however many files
// it has.
class OpenFolders {
public:
    struct Opened {
        std::filesystem::path path;
        Folder folder;
        int linksFollowed = 0;  // on the way from the path to the folder
    };

    OpenFolders() = default;
    OpenFolders(const OpenFolders&) = delete;
    OpenFolders& operator=(const OpenFolders&) = delete;
    ~OpenFolders();  // closes them

    // The folder reached by exactly this path, or null.
    const Opened* Find(const std::filesystem::path& path) const;
    void Add(Opened opened);

private:
    std::vector<Opened> opened_;
};

// Finds where a write to `target` lands, and refuses what must not be
// replaced: a folder, a read-only file, a device, pipe or socket, a link
// another user made in a shared folder. A folder is found by a path of
// `folders` when it has it; else its path is walked and the folder added
// there. On success `landing.folder` is one of `folders`, open while they
// are.
std::error_code Resolve(const std::filesystem::path& target, Landing& landing,
                        OpenFolders& folders);
void CloseFolder(Folder& folder);

// Creates the temporary file for a landing: an unnamed one where the system
// offers it (`name` stays empty), else one under a fresh name that no file
// has yet.
std::error_code CreateTemporary(const Landing& landing, int& file, std::filesystem::path& name);
// Gives an unnamed temporary file a fresh name in its folder.
std::error_code NameTemporary(const Folder& folder, int file, std::filesystem::path& name);
// Gives the new file the owner, group and mode of the older one, as far as
// the program may.
std::error_code TakeOverFrom(int file, const OlderFile& older);
int CloseFile(int file);
// The names of the temporary files (IsTemporaryName) in the folder that are
// regular files of the user running, last written at least `age` ago. A
// folder that may not be listed gives none.
std::vector<std::filesystem::path> OwnStaleTemporaries(const Folder& folder,
                                                       std::chrono::seconds age);
void RemoveFile(const Folder& folder, const std::filesystem::path& name);
bool IsFolder(const Folder& folder, const std::filesystem::path& name);

std::error_code WriteAll(int file, std::span<const std::uint8_t> bytes);
std::error_code SyncFile(int file);
std::error_code Rename(const Folder& folder, const std::filesystem::path& from,
                       const std::filesystem::path& to);
std::error_code SyncFolder(const Folder& folder);

// A fresh temporary name: ".toks-", digits, ".tmp".
std::filesystem::path TemporaryName();

// Tries fresh temporary names with `attempt` until one is taken (no error),
// or the attempt fails for another reason than the name being in use, so a
// leftover of another run is never overwritten. The name taken is in `name`.
template <typename Attempt>
std::error_code TakeFreshName(Attempt attempt, std::filesystem::path& name) {
    for (int tries = 0; tries < 16; ++tries) {
        const std::filesystem::path candidate = TemporaryName();
        const std::error_code error = attempt(candidate);
        if (!error) {
            name = candidate;
            return {};
        }
        if (error != std::errc::file_exists) {
            return error;
        }
    }
    return std::make_error_code(std::errc::file_exists);
}

// An error code from errno, or an I/O error when errno says nothing.
std::error_code LastError();

}  // namespace saving::files
