/*
 * Works out on Windows where the library file is and whether a path may be opened as one.
 * CheckLibraryPath makes the path absolute, asks KindAt what is there, and then goes one of two
 * ways: an existing file is resolved and its attributes read, while a missing one gets its folder
 * made. Both ways pass through CompanionRefusal, which puts the same question to the names beside
 * the file. The first refusal ends the check and goes back as a Result built by Refused.
 */
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "library/location.h"

namespace fs = std::filesystem;

namespace library {
namespace {

constexpr const wchar_t* kCompanionSuffixes[] = {L"-wal", L"-shm", L"-journal"};

std::wstring EnvironmentValue(const wchar_t* name) {
    // An unset variable gives null, from which no string may be built; it becomes empty, so
    // callers treat unset and empty alike.
    const wchar_t* value = ::_wgetenv(name);
    return value ? value : L"";
}

Result<PathCheck> Refused(Problem problem, const fs::path& path, const std::string& why = {}) {
    Result<PathCheck> result;
    result.error = problem;
    // UTF-8 can hold any name, where path.string() would go through the code page and may fail on
    // a letter it lacks. The bytes are copied one by one because a u8string does not convert to a
    // string.
    const std::u8string name = path.u8string();
    result.detail.assign(name.begin(), name.end());
    if (!why.empty()) {
        result.detail += ": " + why;
    }
    return result;
}

// What is at a path, asked of the file itself, so a device name ("NUL",
// "CON") or a pipe ("\\.\pipe\...") is told apart from a file: opened for
// no access at all, which neither waits nor changes anything.
enum class Kind { None, File, Folder, Other };
Kind KindAt(const fs::path& path) {
    // Without FILE_FLAG_BACKUP_SEMANTICS a folder cannot be opened and would come out as Other.
    // Sharing everything lets the open succeed beside programs that have the file open.
    const HANDLE handle =
        ::CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        // Only these two errors mean that nothing is there. Another failure, such as access
        // denied, counts as Other, so the path is refused and not taken for a new library.
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? Kind::None
                                                                              : Kind::Other;
    }
    Kind kind = Kind::Other;
    if (::GetFileType(handle) == FILE_TYPE_DISK) {
        BY_HANDLE_FILE_INFORMATION information{};
        if (::GetFileInformationByHandle(handle, &information)) {
            kind = (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? Kind::Folder
                                                                             : Kind::File;
        }
    }
    ::CloseHandle(handle);
    return kind;
}

std::optional<Result<PathCheck>> CompanionRefusal(const fs::path& file) {
    for (const wchar_t* suffix : kCompanionSuffixes) {
        // The suffix is joined to the text of the name, as in library.sqlite3-wal; the path
        // operator / would look for a child of the file.
        const fs::path companion = file.wstring() + suffix;
        switch (KindAt(companion)) {
            case Kind::None:
            case Kind::File:
                break;
            case Kind::Folder:
                return Refused(Problem::Folder, companion);
            case Kind::Other:
                return Refused(Problem::NotAFile, companion);
        }
    }
    return std::nullopt;
}

}  // namespace

fs::path DefaultLibraryPath() {
    if (const std::wstring chosen = EnvironmentValue(L"TOKS_LIBRARY"); !chosen.empty()) {
        return chosen;
    }
    const std::wstring data = EnvironmentValue(L"APPDATA");
    if (data.empty()) {
        return {};
    }
    return fs::path(data) / L"TOKS" / L"library.sqlite3";
}

// Windows gives every user a profile of their own that others may not
// read, so files are not asked who owns them; the read-only attribute makes
// the library read-only.
Result<PathCheck> CheckLibraryPath(const fs::path& path) {
    if (path.empty()) {
        return Refused(Problem::CannotCreate, path, "no data folder is known (APPDATA is not set)");
    }
    std::error_code error;
    const fs::path absolute = fs::absolute(path, error);
    if (error) {
        return Refused(Problem::InputOutput, path, error.message());
    }
    switch (KindAt(absolute)) {
        case Kind::Folder:
            return Refused(Problem::Folder, absolute);
        case Kind::Other:
            return Refused(Problem::NotAFile, absolute);
        case Kind::None: {
            const fs::path folder = absolute.parent_path();
            fs::create_directories(folder, error);
            // The folder is asked for its kind again, since create_directories may report no error
            // without having made anything.
            if (error || KindAt(folder) != Kind::Folder) {
                return Refused(Problem::CannotCreate, folder,
                               error ? error.message() : "not a folder");
            }
            if (auto refusal = CompanionRefusal(absolute)) {
                return *refusal;
            }
            Result<PathCheck> result;
            result.value = {absolute, false, true};
            return result;
        }
        case Kind::File:
            break;
    }
    // Links are resolved before the companions are checked, so they are looked for beside the real
    // file.
    const fs::path file = fs::canonical(absolute, error);
    if (error) {
        return Refused(Problem::InputOutput, absolute, error.message());
    }
    if (auto refusal = CompanionRefusal(file)) {
        return *refusal;
    }
    // When the attributes cannot be read the library counts as read-only.
    const DWORD attributes = ::GetFileAttributesW(file.c_str());
    Result<PathCheck> result;
    result.value = {
        file, true,
        attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_READONLY)};
    return result;
}

int UtcOffsetAt(std::int64_t secondsSince1970) {
    const __time64_t moment = secondsSince1970;
    std::tm local{};
    if (::_localtime64_s(&local, &moment) != 0) {
        return 0;
    }
    // The local clock reading is turned back into seconds as if it were UTC, so the difference is
    // the offset. One hour east, moment 1000000 reads as 1003600, which gives 3600.
    return static_cast<int>(::_mkgmtime64(&local) - moment);
}

}  // namespace library
