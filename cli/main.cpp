#include <chrono>
#include <cstdint>
#include <iostream>

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>

#include <csignal>

#include <cerrno>
#endif

#include "cli/cli.h"

namespace {

// A standard stream the caller closed would be taken by the next file the
// program opens, and text meant for the terminal could land in a song file.
// Each closed one is held by /dev/null opened for reading: reading gives
// nothing, and writing fails and is reported.
void HoldClosedStandardStreams() {
#ifndef _WIN32
    for (int stream = STDIN_FILENO; stream <= STDERR_FILENO; ++stream) {
        if (::fcntl(stream, F_GETFD) == -1 && errno == EBADF) {
            // The lowest free descriptor is taken, and that is this one.
            [[maybe_unused]] const int held = ::open("/dev/null", O_RDONLY);
        }
    }
#endif
}

}  // namespace

int main(int argc, char** argv) {
    HoldClosedStandardStreams();
#ifndef _WIN32
    // A reader that closes the pipe early makes writing fail with EPIPE, so
    // the run ends with status 1, as any failed output does, rather than
    // killed by the signal.
    std::signal(SIGPIPE, [](int) { cli::NoteReaderGone(); });
#endif
    std::ios::sync_with_stdio(false);
    // Unix time in whole seconds, wrapped to 32 bits the way the windowed
    // program seeds from its clock.
    const auto clockSeconds = [] {
        const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
        return static_cast<std::uint32_t>(
            std::chrono::duration_cast<std::chrono::seconds>(sinceEpoch).count());
    };
    return cli::RunCli(argc, argv, std::cin, std::cout, std::cerr, clockSeconds);
}
