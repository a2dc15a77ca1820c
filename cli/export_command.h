// toks-cli export: a file per riff in one of the formats of the table
// (formats/formats.h), which gives --format its values and the help its
// words.
#pragma once

#include <string>

#include <CLI/CLI.hpp>

#include "cli/command_line.h"
#include "cli/file_export.h"
#include "riffs/beats.h"

namespace cli {

struct ExportCommand {
    FileCommand files;
    std::string formatName;
    int tempo = riffs::kQuartersPerMinute;
    CLI::Option* tempoOption = nullptr;  // none when no format takes a tempo
    std::string tuningName = "e-standard";
    CLI::Option* tuningOption = nullptr;  // none when no format takes a tuning
    // The band under the riff, on tracks of its own: the drums in a feel
    // (rock unless --drums names one) and the bass.
    bool backing = false;
    CLI::Option* backingOption = nullptr;  // none when no format takes a backing
    std::string drumsName;

    // Adds the command and its options to `app`.
    CLI::App* AddTo(CLI::App& app);
    // Runs the parsed command.
    int Run(const Invocation& io) const;
};

// The formats' names as the program's description lists them: "Guitar Pro
// 4, MIDI or MusicXML".
std::string ExportFormatNames();

}  // namespace cli
