#include <chrono>
#include <cstdint>
#include <iostream>

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>

#include <csignal>

#include <cerrno>
#else
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>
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

#ifdef _WIN32
// The arguments as UTF-8, as the rest of the program takes text: Windows
// gives main() the arguments in the local code page, which has no room for
// most names.
std::vector<std::string> Utf8Arguments() {
    int count = 0;
    LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> arguments;
    for (int i = 0; i < count; ++i) {
        const int size = WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, nullptr, 0, nullptr, nullptr);
        std::string argument(static_cast<std::size_t>(size > 0 ? size - 1 : 0), '\0');
        if (size > 1) {
            WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, argument.data(), size, nullptr, nullptr);
        }
        arguments.push_back(std::move(argument));
    }
    LocalFree(wide);
    return arguments;
}
#endif

}  // namespace

int main([[maybe_unused]] int argc, [[maybe_unused]] char** argv) {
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
#ifdef _WIN32
    // Output as on every system: UTF-8, lines ending in a line feed alone,
    // so a script gets the same bytes everywhere; the console shows UTF-8.
    SetConsoleOutputCP(CP_UTF8);
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stdin), _O_BINARY);
    const std::vector<std::string> arguments = Utf8Arguments();
    std::vector<const char*> pointers;
    for (const std::string& argument : arguments) {
        pointers.push_back(argument.c_str());
    }
    return cli::RunCli(static_cast<int>(pointers.size()), pointers.data(), std::cin, std::cout,
                       std::cerr, clockSeconds);
#else
    return cli::RunCli(argc, argv, std::cin, std::cout, std::cerr, clockSeconds);
#endif
}
