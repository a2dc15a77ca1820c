// What the commands that write a file per riff (export, render) share: their
// options (where to, and the riffs generated or read from --lines) and the
// writing of the files in groups, each path printed as it is written.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <iosfwd>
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

// What is wrong with a --out path, or nothing: it must end in a name for the
// files and hold no control character.
std::string OutPathProblem(const std::string& text);

// Gives each riff to write, its line and the name its file takes, to `take`,
// until `take` returns false.
using ForEachNamedRiff = std::function<void(
    const std::function<bool(const std::string& line, const std::string& name)>& take)>;
// Writes a file per riff next to `chosen` as export writes them (in groups,
// each path printed, a full disk ending it), named PATH(NAME) and the
// extension; `total` riffs are given. The exit status.
int WriteNamedRiffFiles(const std::filesystem::path& chosen, const FileMaker& maker,
                        std::uint64_t total, const ForEachNamedRiff& riffs, std::ostream& out,
                        std::ostream& err);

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
