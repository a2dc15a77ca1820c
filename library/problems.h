// What can go wrong with the library file, as values a front end turns into
// its own words: the window into Russian messages, toks-cli into English ones
// (the category's message()) and an exit status. Every problem leaves the
// file as it was: the library never overwrites, truncates or deletes a file
// it cannot use.
//
// A sensible exit status for a command-line front end: 2 when the file is
// not a library this program may use (NotAFile, Folder, ForeignFile,
// NotADatabase, ForeignDatabase, Corrupt, NewerVersion) or the input was
// refused (BadInput, NoSuchRiff); 1 when the library is fine but could not be
// written or read just now (CannotCreate, ReadOnly, Busy, DiskFull,
// InputOutput).
#pragma once

#include <string>
#include <system_error>
#include <type_traits>

namespace library {

enum class Problem {
    // At the path (or beside it, where the database keeps its write-ahead
    // log) is a pipe, a device or a socket: never opened, so nothing blocks.
    NotAFile = 1,
    // At the path is a folder.
    Folder,
    // The file, or the file a link at the path leads to, belongs to another
    // user.
    ForeignFile,
    // There is no library file yet and none can be made: the folder is
    // missing and cannot be made, or may not be written, or no data folder
    // is known (no HOME, no APPDATA).
    CannotCreate,
    // The file is not an SQLite database (a song, a text, ...).
    NotADatabase,
    // The file is another program's SQLite database.
    ForeignDatabase,
    // The library file is damaged.
    Corrupt,
    // The library was written by a newer TOKS, whose tables this one does
    // not know: it is left alone.
    NewerVersion,
    // The library may be read but not written (a read-only file or folder);
    // reading goes on.
    ReadOnly,
    // Another program was writing the library for longer than the wait.
    Busy,
    // The disk is full.
    DiskFull,
    // The system failed to read or write the file.
    InputOutput,
    // No kept riff has that id (it was removed meanwhile, here or by another
    // program).
    NoSuchRiff,
    // A text the library does not take: empty notes or name, a line break in
    // a line or a tag, a text longer than the limits below.
    BadInput,
};

const std::error_category& ProblemCategory();
std::error_code make_error_code(Problem problem);

// The outcome of an operation: an empty error on success, else the problem
// and, for people and logs, the system's or the database's own words and
// the file in question.
struct Status {
    std::error_code error;
    std::string detail;

    bool ok() const { return !error; }
};

// An outcome with a value, which is meaningful only when ok().
template <typename T>
struct Result : Status {
    T value{};
};

}  // namespace library

template <>
struct std::is_error_code_enum<library::Problem> : std::true_type {};
