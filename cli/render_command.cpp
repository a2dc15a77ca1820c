#include "cli/render_command.h"

#include <memory>
#include <optional>
#include <ostream>
#include <vector>

#include "cli/cli.h"
#include "riffs/beats.h"

namespace cli {
namespace {

// The SoundFont render plays with, loaded, or a message and nothing when
// there is none or it does not load. Loading it here, before any file is
// written, means a bad SoundFont never leaves some riffs written.
std::unique_ptr<sound::Synthesizer> LoadedSynthesizer(const std::string& soundFontOption,
                                                      std::ostream& err) {
    std::optional<std::filesystem::path> chosen = sound::SoundFontFromEnvironment();
    if (!soundFontOption.empty()) {
        chosen = PathOf(soundFontOption);
    }
    const std::optional<std::filesystem::path> found = sound::FindSoundFont(chosen);
    if (!found) {
        message(err) << "no SoundFont found: none of";
        for (const auto& path : sound::StandardSoundFontPaths()) {
            err << ' ' << Shown(path);
        }
        err << " exists. Debian's fluid-soundfont-gm package installs the first; or name a "
               "General MIDI SoundFont with --soundfont FILE or TOKS_SOUNDFONT\n";
        return nullptr;
    }
    auto synthesizer = std::make_unique<sound::Synthesizer>(*found);
    try {
        synthesizer->Render({});
    } catch (const sound::SoundFontError& error) {
        message(err) << error.what() << '\n';
        return nullptr;
    }
    return synthesizer;
}

}  // namespace

CLI::App* RenderCommand::AddTo(CLI::App& app) {
    files.AddTo(
        app, "render",
        "Write each riff as the WAV file PATH(RiffK).wav (44.1 kHz, 16-bit, stereo): the "
        "chords of its song file played by the General MIDI overdriven guitar, at the song's "
        "tempo or --tempo, once or --repeat times, with --count-in and --metronome clicks. "
        "The riffs are generated as by the riffs command, or read from --lines.");
    CLI::App& command = *files.command;
    command
        .add_option("--soundfont", soundFontOption,
                    "General MIDI SoundFont to play with (default: the TOKS_SOUNDFONT "
                    "variable, else /usr/share/sounds/sf2/FluidR3_GM.sf2, default-GM.sf2 or "
                    "TimGM6mb.sf2)")
        ->type_name("FILE")
        ->check(
            [](const std::string& text) -> std::string {
                return text.empty() ? "must not be empty" : std::string();
            },
            "", "not empty");
    command
        .add_option("--tempo", practice.tempo, "Quarter notes per minute, 30 to 300 (default 120)")
        ->type_name("BPM")
        ->transform(WholeNumber(riffs::kSlowestTempo, riffs::kFastestTempo));
    command
        .add_option("--repeat", practice.repeats,
                    "Play the riff N times in time, each one riff length after the last, as "
                    "the window's loop does (1 to 64, default 1)")
        ->type_name("N")
        ->transform(WholeNumber(1, sound::kMostRepeats));
    command.add_flag("--count-in", practice.countIn,
                     "One 4/4 bar of clicks before the first chord");
    command.add_flag("--metronome", practice.metronome,
                     "A click on every quarter note, accented at each bar");
    AddTuningOption(command, tuningName,
                    "that plays the riffs, and the riffs of a style are made for");
    files.options.tuningName = &tuningName;
    return files.command;
}

int RenderCommand::Run(const Invocation& io) const {
    std::unique_ptr<sound::Synthesizer> synthesizer;
    // A take is mixed and written a piece at a time as its file is written:
    // memory holds the riff rendered once and its clicks, never the whole
    // take (a slow tempo repeated 64 times is hundreds of MB).
    const FileMaker waveFile{
        sound::kWavFileExtension, nullptr,
        [&] {
            synthesizer = LoadedSynthesizer(soundFontOption, io.err);
            if (synthesizer && (practice.countIn || practice.metronome) &&
                !synthesizer->HasDrumKit()) {
                message(io.err) << "the SoundFont " << Shown(synthesizer->SoundFont())
                                << " has no General MIDI drum kit (bank 128) for the clicks of "
                                   "--count-in and --metronome\n";
                synthesizer.reset();
            }
            return synthesizer != nullptr;
        },
        [this, &synthesizer, &tuning = *riffs::FindTuning(tuningName)](const std::string& line) {
            const std::vector<riffs::Beat> beats = riffs::ReadBeats(line, tuning);
            const auto chords = riffs::TimedChordsOf(beats, tuning);
            // Repeated every riff length, rests included.
            sound::PracticeOptions options = practice;
            options.riffTicks = riffs::TicksOfBeats(beats);
            auto take = std::make_shared<const sound::PracticeTake>(
                synthesizer->PrepareTake(chords, options));
            const std::size_t held = take->HeldBytes();
            return FileMaker::Producer{[take](const saving::WriteBytes& write) {
                                           return sound::WriteWavFile(*take, write);
                                       },
                                       held};
        }};
    return files.Run(waveFile, io);
}

}  // namespace cli
