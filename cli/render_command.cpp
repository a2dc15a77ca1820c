/*
 * Adds the options of a command that plays riffs into WAV files, and makes one such take from each
 * riff line. Options that map straight to a practice setting are bound to it while parsing; the
 * others stay as text until Apply turns them into settings on a copy. Run then hands files.Run a
 * maker with two callbacks that share one synthesizer local to Run: the first loads it and checks
 * that it can play what was asked for, the second prepares a take with it. The second dereferences
 * the synthesizer, so it may run only after the first has returned true.
 */
#include "cli/render_command.h"

#include <array>
#include <charconv>
#include <memory>
#include <optional>
#include <ostream>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/cli.h"
#include "riffs/backing.h"
#include "riffs/beats.h"
#include "riffs/line_check.h"

namespace cli {
namespace {

// The SoundFont render plays with, loaded, or a message and nothing when
// there is none or it does not load. Loading it here, before any file is
// written, means a bad SoundFont never leaves some riffs written.
std::unique_ptr<sound::Synthesizer> LoadedSynthesizer(const std::string& soundFontOption,
                                                      std::ostream& err) {
    // The option wins over the environment. An empty string can only mean that the option was not
    // given, since its check in AddTo refuses an empty value.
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
    // Rendering nothing gives no sound to use; it is there to bring out a SoundFontError now,
    // where it becomes a message and a null result, rather than at the first riff.
    auto synthesizer = std::make_unique<sound::Synthesizer>(*found);
    try {
        synthesizer->Render({});
    } catch (const sound::SoundFontError& error) {
        message(err) << error.what() << '\n';
        return nullptr;
    }
    return synthesizer;
}

// The take's parts as --volume and --mute name them.
constexpr std::array<std::pair<std::string_view, sound::Part>, 4> kPartNames = {{
    {"guitar", sound::Part::kGuitar},
    {"bass", sound::Part::kBass},
    {"drums", sound::Part::kDrums},
    {"click", sound::Part::kClick},
}};

// The match is exact, so "Bass" or an empty name finds nothing. The option checks and Apply both
// look names up here, which is why Apply can count on every name the checks let through.
std::optional<sound::Part> FindPart(std::string_view name) {
    for (const auto& [partName, part] : kPartNames) {
        if (partName == name) {
            return part;
        }
    }
    return std::nullopt;
}

// Written by hand for the help and error texts, so it has to change together with kPartNames.
const std::string kPartIds = "guitar, bass, drums, click";

}  // namespace

// Both flags must already be on the command, because --count-in-bars and --clicks are refused
// without them. Parsing writes into `practice` and into this object later, so both must stay where
// they are until then.
void TakeOptions::AddTo(CLI::App& command, sound::PracticeOptions& practice, CLI::Option* countIn,
                        CLI::Option* metronome) {
    AddDrumsOption(command, drums, "Drums under the riff, on its bars and at its tempo,");
    command.add_flag("--bass", practice.backing.bass,
                     "A bass under the riff, each root an octave below, silent in rests, "
                     "short under palm mutes");
    command
        .add_option("--count-in-bars", practice.countInBars,
                    "Bars of the --count-in, 1 or 2 (default 1)")
        ->type_name("N")
        ->transform(WholeNumber(1, sound::kMostCountInBars))
        ->needs(countIn);
    command
        .add_option("--clicks", clicks,
                    "The metronome's clicks: quarters (the default), or softer eighths or "
                    "sixteenths between them")
        ->type_name("KIND")
        ->check(CLI::IsMember({"quarters", "eighths", "sixteenths"}))
        ->needs(metronome);
    command
        .add_option("--volume", volumes,
                    "PART=N: the volume of a part of the take, 0 to 100 (default 100), "
                    "PART one of " +
                        kPartIds + " (the metronome and count-in); once for each part")
        ->type_name("PART=N")
        ->check(
            [](const std::string& text) -> std::string {
                // The first equals sign splits the text. Without one, substr gives the whole text,
                // so "bass" alone would pass as a part name; the test for npos is what refuses it.
                const std::size_t equals = text.find('=');
                const std::string name = text.substr(0, equals);
                if (equals == std::string::npos || !FindPart(name)) {
                    return "must be PART=N, PART one of " + kPartIds + ", not " +
                           riffs::QuotedExcerpt(text);
                }
                const std::string number = text.substr(equals + 1);
                // The whole rest must be a number: "80x" stops before its end, while "", "+5" and
                // " 5" do not parse at all. A minus sign does parse, so "-5" is refused by the
                // range test instead.
                int volume = -1;
                const auto [end, error] =
                    std::from_chars(number.data(), number.data() + number.size(), volume);
                if (error != std::errc() || end != number.data() + number.size() || volume < 0 ||
                    volume > sound::kFullVolume) {
                    return "the volume of " + name + " must be a whole number from 0 to " +
                           std::to_string(sound::kFullVolume) + ", not " +
                           riffs::QuotedExcerpt(number);
                }
                return {};
            },
            "", "PART=N");
    command
        .add_option("--mute", mutes,
                    "PART: leaves a part out of the take, PART one of " + kPartIds +
                        " (--mute guitar plays the band and the clicks for you to play the riff "
                        "over)")
        ->type_name("PART")
        ->check(OneOf([](const std::string& name) { return FindPart(name).has_value(); }, kPartIds,
                      "part"));
}

// Call this only after parsing succeeded: it dereferences FindPart and calls std::stoi without
// testing, relying on the checks set in AddTo. For "bass=80" the equals sign is at 4, so the part
// is "bass" and its volume 80. When a part is given twice, the later volume stands.
void TakeOptions::Apply(sound::PracticeOptions& practice) const {
    practice.backing.drums = drums.empty() ? nullptr : riffs::FindDrumFeel(drums);
    // Text left empty because --clicks was not given counts as quarters, one click a beat.
    practice.clicksPerBeat = clicks == "sixteenths" ? 4 : clicks == "eighths" ? 2 : 1;
    for (const std::string& volume : volumes) {
        const std::size_t equals = volume.find('=');
        practice.mix.Of(*FindPart(volume.substr(0, equals))).volume =
            std::stoi(volume.substr(equals + 1));
    }
    // Muting is a setting of its own beside the volume, so a part may have both and their order on
    // the command line does not matter.
    for (const std::string& mute : mutes) {
        practice.mix.Of(*FindPart(mute)).muted = true;
    }
}

// files.AddTo has to come first, as it makes the command that the options below are added to.
CLI::App* RenderCommand::AddTo(CLI::App& app) {
    files.AddTo(
        app, "render",
        "Write each riff as the WAV file PATH(RiffK).wav (44.1 kHz, 16-bit, stereo): the "
        "chords of its song file played by the General MIDI overdriven guitar, at the song's "
        "tempo or --tempo, once or --repeat times, with --count-in and --metronome clicks, "
        "drums (--drums) and a bass (--bass) under it, each part at its --volume or "
        "--mute'd: the Practice window's take. The riffs are generated as by the riffs command, "
        "or read from --lines.");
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
    CLI::Option* countIn = command.add_flag(
        "--count-in", practice.countIn,
        "One 4/4 bar of clicks before the first chord (or --count-in-bars), on the drums' "
        "sticks when --drums play");
    CLI::Option* metronome = command.add_flag(
        "--metronome", practice.metronome, "A click on every quarter note, accented at each bar");
    takeOptions.AddTo(command, practice, countIn, metronome);
    AddTuningOption(command, tuningName,
                    "that plays the riffs, and the riffs of a style are made for");
    // The shared options keep a pointer to this object's own field, so a RenderCommand must not be
    // moved or copied between AddTo and Run.
    files.options.tuningName = &tuningName;
    return files.command;
}

int RenderCommand::Run(const Invocation& io) const {
    // The take's options as parsed, the band and the mixer among them.
    sound::PracticeOptions chosen = practice;
    takeOptions.Apply(chosen);
    // Declared outside the callbacks so that it outlives the first and is there for the second;
    // both hold it by reference, so they are usable only while Run is running.
    std::unique_ptr<sound::Synthesizer> synthesizer;
    // A take is mixed and written a piece at a time as its file is written:
    // memory holds the riff rendered once and its clicks, never the whole
    // take (a slow tempo repeated 64 times is hundreds of MB).
    const FileMaker waveFile{
        sound::kWavFileExtension, nullptr,
        [&] {
            synthesizer = LoadedSynthesizer(soundFontOption, io.err);
            if (synthesizer && (chosen.countIn || chosen.metronome) && !synthesizer->HasDrumKit()) {
                message(io.err) << "the SoundFont " << Shown(synthesizer->SoundFont())
                                << " has no General MIDI drum kit (bank 128) for the clicks of "
                                   "--count-in and --metronome\n";
                synthesizer.reset();
            }
            if (synthesizer) {
                // Tested anew because the drum kit check above may have dropped the synthesizer.
                // An empty answer means that nothing is lacking.
                if (const std::string lacks = synthesizer->WhatTheBandLacks(chosen);
                    !lacks.empty()) {
                    message(io.err) << "the SoundFont " << Shown(synthesizer->SoundFont())
                                    << " lacks what --drums and --bass play: " << lacks << '\n';
                    synthesizer.reset();
                }
            }
            return synthesizer != nullptr;
        },
        [&chosen, &synthesizer, &tuning = *riffs::FindTuning(tuningName)](const std::string& line) {
            const std::vector<riffs::Beat> beats = riffs::ReadBeats(line, tuning);
            const auto chords = riffs::TimedChordsOf(beats, tuning);
            // Repeated every riff length, rests included.
            sound::PracticeOptions options = chosen;
            // Taken from the beats, since a rest at the end has no chord to show it. Each line
            // sets this on its own copy, because riffs can differ in length.
            options.riffTicks = riffs::TicksOfBeats(beats);
            // Shared with the producer below, which keeps the take alive after this callback has
            // returned.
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
