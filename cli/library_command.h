// toks-cli library: the riff library the window keeps riffs in (the file
// library::DefaultLibraryPath() names: TOKS_LIBRARY, or the user's data
// folder), from scripts: list its riffs (as text or JSON), add riff lines,
// export kept riffs as files, remove them. Exit statuses as the library's
// problems suggest (library/problems.h): 2 for a file that is no library this
// program may use and for bad input, 1 when the library could not be
// written or read just now.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "cli/command_line.h"

namespace cli {

struct LibraryCommand {
    CLI::App* command = nullptr;

    CLI::App* list = nullptr;
    bool json = false;

    CLI::App* add = nullptr;
    std::string linesSource;
    std::string tuningName = "e-standard";
    std::string scaleName = "all";
    std::string keyName = "E";
    std::string styleName = "classic";
    int bars = 0;
    CLI::Option* barsOption = nullptr;
    std::string note;
    std::vector<std::string> tags;

    CLI::App* exporting = nullptr;
    std::string formatName;
    std::string outPath;
    std::vector<std::int64_t> exportIds;

    CLI::App* remove = nullptr;
    std::vector<std::int64_t> removeIds;

    // Adds the command, its commands and their options to `app`.
    CLI::App* AddTo(CLI::App& app);
    // Runs the parsed command.
    int Run(const Invocation& io) const;

private:
    int RunList(const Invocation& io) const;
    int RunAdd(const Invocation& io) const;
    int RunExport(const Invocation& io) const;
    int RunRemove(const Invocation& io) const;
};

}  // namespace cli
