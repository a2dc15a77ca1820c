#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "library/location.h"

namespace fs = std::filesystem;

namespace library {
namespace {

// The files the database keeps beside the library while it is open, which
// it opens as it opens the library itself.
constexpr const char* kCompanionSuffixes[] = {"-wal", "-shm", "-journal"};

std::string EnvironmentValue(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

Result<PathCheck> Refused(Problem problem, const fs::path& path, const std::string& why = {}) {
    Result<PathCheck> result;
    result.error = problem;
    result.detail = path.string();
    if (!why.empty()) {
        result.detail += ": " + why;
    }
    return result;
}

// What a file at the path must be for the library to open it: a regular
// file of the user running.
std::optional<Result<PathCheck>> RefusalOf(const fs::path& path, const struct stat& status) {
    if (S_ISDIR(status.st_mode)) {
        return Refused(Problem::Folder, path);
    }
    if (!S_ISREG(status.st_mode)) {
        return Refused(Problem::NotAFile, path);
    }
    if (status.st_uid != ::geteuid()) {
        return Refused(Problem::ForeignFile, path,
                       "owned by user " + std::to_string(status.st_uid));
    }
    return std::nullopt;
}

// The companion files are opened by name beside the library, so a link
// there is refused like a pipe.
std::optional<Result<PathCheck>> CompanionRefusal(const fs::path& file) {
    for (const char* suffix : kCompanionSuffixes) {
        const fs::path companion = file.string() + suffix;
        struct stat status {};
        if (::lstat(companion.c_str(), &status) != 0) {
            continue;  // none there, or none visible: the database will say
        }
        if (S_ISLNK(status.st_mode)) {
            return Refused(Problem::NotAFile, companion, "a link");
        }
        if (auto refusal = RefusalOf(companion, status)) {
            return refusal;
        }
    }
    return std::nullopt;
}

bool FolderWritable(const fs::path& folder) {
    return ::access(folder.c_str(), W_OK | X_OK) == 0;
}

}  // namespace

fs::path DefaultLibraryPath() {
    if (const std::string chosen = EnvironmentValue("TOKS_LIBRARY"); !chosen.empty()) {
        return chosen;
    }
    fs::path data = EnvironmentValue("XDG_DATA_HOME");
    if (!data.is_absolute()) {
        const std::string home = EnvironmentValue("HOME");
        if (home.empty()) {
            return {};
        }
        data = fs::path(home) / ".local" / "share";
    }
    return data / "TOKS" / "library.sqlite3";
}

Result<PathCheck> CheckLibraryPath(const fs::path& path) {
    if (path.empty()) {
        return Refused(Problem::CannotCreate, path, "no data folder is known (HOME is not set)");
    }
    std::error_code error;
    const fs::path absolute = fs::absolute(path, error);
    if (error) {
        return Refused(Problem::InputOutput, path, error.message());
    }
    struct stat entry {};
    if (::lstat(absolute.c_str(), &entry) != 0) {
        if (errno != ENOENT) {
            return Refused(Problem::InputOutput, absolute, std::strerror(errno));
        }
        // A new library: its folder is made when missing, and must be
        // writable.
        const fs::path folder = absolute.parent_path();
        fs::create_directories(folder, error);
        if (error || !fs::is_directory(folder, error)) {
            return Refused(Problem::CannotCreate, folder, error ? error.message() : "not a folder");
        }
        if (!FolderWritable(folder)) {
            return Refused(Problem::CannotCreate, folder, "the folder may not be written");
        }
        const fs::path file = fs::canonical(folder, error) / absolute.filename();
        if (error) {
            return Refused(Problem::CannotCreate, folder, error.message());
        }
        if (auto refusal = CompanionRefusal(file)) {
            return *refusal;
        }
        Result<PathCheck> result;
        result.value = {file, false, true};
        return result;
    }
    // Links are followed to the file they lead to, which is checked; the
    // database is then given that file, so it meets no link.
    const fs::path file = fs::canonical(absolute, error);
    if (error) {
        return Refused(Problem::CannotCreate, absolute, "a link that leads to no file");
    }
    struct stat status {};
    if (::stat(file.c_str(), &status) != 0) {
        return Refused(Problem::InputOutput, file, std::strerror(errno));
    }
    if (auto refusal = RefusalOf(file, status)) {
        return *refusal;
    }
    if (auto refusal = CompanionRefusal(file)) {
        return *refusal;
    }
    Result<PathCheck> result;
    // As the song writer does, a file without its owner's write bit is
    // read-only whoever runs, root too.
    const bool fileWritable = (status.st_mode & S_IWUSR) != 0 && ::access(file.c_str(), W_OK) == 0;
    result.value = {file, true, fileWritable && FolderWritable(file.parent_path())};
    return result;
}

int UtcOffsetAt(std::int64_t secondsSince1970) {
    const std::time_t moment = static_cast<std::time_t>(secondsSince1970);
    std::tm local{};
    if (::localtime_r(&moment, &local) == nullptr) {
        return 0;
    }
    return static_cast<int>(local.tm_gmtoff);
}

}  // namespace library
