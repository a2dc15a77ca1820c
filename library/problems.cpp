/*
 * Gives each Problem its English message and lets it travel as a std::error_code. make_error_code
 * pairs the enumerator's number with the one category object, and the category's message() turns
 * that number back into a Problem to choose the words.
 */
#include "library/problems.h"

namespace library {
namespace {

class Problems final : public std::error_category {
public:
    const char* name() const noexcept override { return "toks-library"; }
    std::string message(int value) const override {
        // There is no default label, so a compiler can warn when a new Problem has no message
        // here.
        switch (static_cast<Problem>(value)) {
            case Problem::NotAFile:
                return "it is not a regular file (a pipe, a device or a socket), so it is not "
                       "opened";
            case Problem::Folder:
                return "it is a folder, not a library file";
            case Problem::ForeignFile:
                return "the file belongs to another user, so it is not opened";
            case Problem::CannotCreate:
                return "the library file cannot be created there";
            case Problem::NotADatabase:
                return "the file is not a TOKS library (not an SQLite database); it is left as "
                       "it is";
            case Problem::ForeignDatabase:
                return "the file is another program's database, not a TOKS library; it is left "
                       "as it is";
            case Problem::Corrupt:
                return "the library file is damaged; it is left as it is";
            case Problem::NewerVersion:
                return "the library was written by a newer TOKS; it is left as it is";
            case Problem::ReadOnly:
                return "the library is read-only: it can be read but not changed";
            case Problem::Busy:
                return "another program is writing the library; try again in a moment";
            case Problem::DiskFull:
                return "the disk is full";
            case Problem::InputOutput:
                return "the library file could not be read or written";
            case Problem::NoSuchRiff:
                return "no such riff in the library";
            case Problem::BadInput:
                return "the library does not take that text";
        }
        // An error_code can carry any int with this category, 0 included, so numbers that match no
        // Problem end here.
        return "unknown library problem";
    }
};

}  // namespace

const std::error_category& ProblemCategory() {
    // Categories are compared by address, so there must be just one object; a second would make
    // equal problems compare unequal.
    static const Problems category;
    return category;
}

// Called when a Problem is assigned to an error_code. Problem starts at 1, so Folder becomes 2,
// and no enumerator becomes 0, which would read as success.
std::error_code make_error_code(Problem problem) {
    return {static_cast<int>(problem), ProblemCategory()};
}

}  // namespace library
