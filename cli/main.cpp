#include <chrono>
#include <cstdint>
#include <iostream>

#include "cli/cli.h"

int main(int argc, char** argv) {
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
