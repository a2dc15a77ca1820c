// toks-cli riffs: riff lines, or their tab, on standard output.
#pragma once

#include <string>

#include <CLI/CLI.hpp>

#include "cli/command_line.h"

namespace cli {

struct RiffsCommand {
    CLI::App* command = nullptr;
    BatchOptions options;
    std::string format = "lines";
    std::string tuningName = "e-standard";
    CLI::Option* tuning = nullptr;

    // Adds the command and its options to `app`.
    CLI::App* AddTo(CLI::App& app);
    // Runs the parsed command.
    int Run(const Invocation& io) const;
};

}  // namespace cli
