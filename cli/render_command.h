// toks-cli render: a WAV file per riff, played through a SoundFont.
#pragma once

#include <string>

#include <CLI/CLI.hpp>

#include "cli/command_line.h"
#include "cli/file_export.h"
#include "sound/synthesizer.h"

namespace cli {

struct RenderCommand {
    FileCommand files;
    std::string soundFontOption;
    sound::PracticeOptions practice;
    std::string tuningName = "e-standard";

    // Adds the command and its options to `app`.
    CLI::App* AddTo(CLI::App& app);
    // Runs the parsed command.
    int Run(const Invocation& io) const;
};

}  // namespace cli
