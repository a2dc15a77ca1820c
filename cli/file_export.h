// What the commands that write a file per riff (export, render) share: their
// options (where to, and the riffs generated or read from --lines) and the
// writing of the files in groups, each path printed as it is written.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <CLI/CLI.hpp>

#include "cli/command_line.h"
#include "saving/safe_writer.h"

namespace cli {

// What the export needs of a kind of file: its file name extension and the
// bytes of the file of a riff line.
struct FileMaker {
    std::string_view extension;
    std::function<std::vector<std::uint8_t>(const std::string&)> bytesOf;
    // Called once the command line and the riff lines are found good and
    // before the first file is written, for what is dear to make ready (a
    // SoundFont); false ends the run with kExitUsage, its message given.
    std::function<bool()> prepare;
    // Instead of bytesOf, for files too large to hold (audio): what writes
    // the file's bytes a piece at a time, and the memory that holds meanwhile.
    struct Producer {
        saving::ProduceBytes produce;
        std::size_t heldBytes = 0;
    };
    std::function<Producer(const std::string&)> producerOf = {};
};

// The options of a command that writes a file per riff: where to, and the
// riffs generated as by the riffs command or read from --lines.
struct FileCommand {
    CLI::App* command = nullptr;
    std::string outPath;
    BatchOptions options;
    std::string linesSource;
    CLI::Option* lines = nullptr;

    // Adds the command and these options to `app`; the command's own options
    // are added to `command` after them.
    void AddTo(CLI::App& app, const std::string& name, const std::string& description);

    // Checks the options, then writes a file per riff as `maker` makes it.
    int Run(const FileMaker& maker, const Invocation& io) const;
};

}  // namespace cli
