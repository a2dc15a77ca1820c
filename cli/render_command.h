// toks-cli render: a WAV file per riff, played through a SoundFont.
#pragma once

#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "cli/command_line.h"
#include "cli/file_export.h"
#include "sound/synthesizer.h"

namespace cli {

// The take's band, count-in bars, metronome clicks and mixer, as the
// Practice window plays them, beyond the clicks render always had.
struct TakeOptions {
    std::string drums;
    std::string clicks = "quarters";
    std::vector<std::string> volumes;
    std::vector<std::string> mutes;

    // Adds --drums, --bass, --count-in-bars (which needs `countIn`),
    // --clicks (which needs `metronome`), --volume and --mute; --bass and
    // --count-in-bars go straight into `practice`.
    void AddTo(CLI::App& command, sound::PracticeOptions& practice, CLI::Option* countIn,
               CLI::Option* metronome);
    // The parsed options' part of `practice`.
    void Apply(sound::PracticeOptions& practice) const;
};

struct RenderCommand {
    FileCommand files;
    std::string soundFontOption;
    sound::PracticeOptions practice;
    TakeOptions takeOptions;
    std::string tuningName = "e-standard";

    // Adds the command and its options to `app`.
    CLI::App* AddTo(CLI::App& app);
    // Runs the parsed command.
    int Run(const Invocation& io) const;
};

}  // namespace cli
