// toks-cli vary: variations of riff lines, as the window's "Вариация" makes
// them (riffs/variation.h): for each line of --lines, the steps 1 to --count
// of one walk from it, each one change further, numbered after the largest
// riff number of the lines.
#pragma once

#include <cstdint>
#include <string>

#include <CLI/CLI.hpp>

#include "cli/command_line.h"

namespace cli {

struct VaryCommand {
    CLI::App* command = nullptr;
    std::string linesSource;
    std::uint32_t seed = 0;
    CLI::Option* seedOption = nullptr;
    int count = 1;
    std::string tuningName = "e-standard";
    std::string scaleName = "all";
    std::string keyName = "E";
    std::string styleName = "classic";

    // Adds the command and its options to `app`.
    CLI::App* AddTo(CLI::App& app);
    // Runs the parsed command.
    int Run(const Invocation& io) const;
};

}  // namespace cli
