// Running toks-cli in process: the command line, standard input as a string,
// and a clock that reads a fixed second unless the test gives another.
#pragma once

#include <cstdint>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli.h"

namespace toks_test {

inline constexpr std::uint32_t kClockSeconds = 1234;

struct Result {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs the program in process on "toks-cli" followed by `args`.
inline Result RunToks(
    const std::vector<std::string>& args, const std::string& input = {},
    const std::function<std::uint32_t()>& clock = [] { return kClockSeconds; }) {
    std::vector<const char*> argv{"toks-cli"};
    for (const std::string& arg : args) {
        argv.push_back(arg.c_str());
    }
    std::istringstream in(input);
    std::ostringstream out;
    std::ostringstream err;
    Result result;
    result.status = cli::RunCli(static_cast<int>(argv.size()), argv.data(), in, out, err, clock);
    result.out = out.str();
    result.err = err.str();
    return result;
}

// The lines of a text, without their line ends.
inline std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) {
        lines.push_back(line);
    }
    return lines;
}

}  // namespace toks_test
