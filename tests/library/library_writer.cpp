// A second program writing the library, for the tests of durability and of
// programs writing at once: keeps riffs numbered from FIRST (COUNT of them,
// or until killed when COUNT is 0) and writes each number once its riff is
// kept.
//
//   library_writer LIBRARY FIRST COUNT BUSY_TIMEOUT_MS
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "library/library.h"

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: library_writer LIBRARY FIRST COUNT BUSY_TIMEOUT_MS\n");
        return 2;
    }
    const long first = std::strtol(argv[2], nullptr, 10);
    const long count = std::strtol(argv[3], nullptr, 10);
    library::OpenOptions options;
    options.busyTimeout = std::chrono::milliseconds(std::strtol(argv[4], nullptr, 10));
    auto opened = library::Library::Open(std::filesystem::path(argv[1]), options);
    if (!opened.ok()) {
        std::printf("error %s\n", opened.detail.c_str());
        return 1;
    }
    for (long number = first; count == 0 || number < first + count; ++number) {
        library::KeptRiff riff;
        riff.name = "Riff" + std::to_string(number);
        riff.notes = "E(1/4) G#(1/8) ";
        riff.note = std::to_string(number);
        riff.keptAt = number;
        const auto kept = opened.value->Keep(riff);
        if (!kept.ok()) {
            std::printf("error %s %s\n", kept.error.message().c_str(), kept.detail.c_str());
            return 1;
        }
        std::printf("%ld\n", number);
        std::fflush(stdout);
    }
    return 0;
}
