// Rendering a riff to audio with a General MIDI SoundFont, offline: the whole
// riff goes into a buffer, which a player or a WAV file then takes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "riffs/beats.h"
#include "riffs/general_midi.h"
#include "sound/practice.h"

namespace sound {

inline constexpr int kSampleRate = 44100;
inline constexpr int kChannels = 2;
// The overdriven guitar the song file's channel names.
inline constexpr int kGuitarProgram = riffs::general_midi::kOverdrivenGuitar;
inline constexpr int kVelocity = riffs::general_midi::kVelocity;

// Signed 16-bit samples, the channels of each frame interleaved.
struct Audio {
    std::vector<std::int16_t> samples;

    std::size_t Frames() const { return samples.size() / kChannels; }
};

// The General MIDI font the Windows build ships beside its programs: what
// TOKS plays of FluidR3_GM, cut by toks-soundfont-subset (tools/,
// ShippedPresets).
inline constexpr const char* kShippedSoundFontName = "toks-gm.sf2";

// The places a General MIDI SoundFont is looked for, in order: Debian's
// fonts, and on Windows the one shipped beside the program.
std::vector<std::filesystem::path> StandardSoundFontPaths();

// The SoundFont to use: the chosen one when given (the TOKS_SOUNDFONT
// variable or a command-line option), whether or not it exists, else the
// first standard one that exists; nothing when there is none.
std::optional<std::filesystem::path> FindSoundFont(
    const std::optional<std::filesystem::path>& chosen);

// The chosen SoundFont from the TOKS_SOUNDFONT variable, when it is set and
// not empty.
std::optional<std::filesystem::path> SoundFontFromEnvironment();

// A SoundFont that cannot be read or is no SoundFont. what() is an English
// sentence naming the file; problem() lets a caller word its own message.
class SoundFontError : public std::runtime_error {
public:
    enum class Problem {
        kMissing,        // no such file
        kNotASoundFont,  // the file is something else
        kNotLoaded,      // FluidSynth could not load it
        kNoGuitar,       // it has no preset for the guitar program
        kSilent,         // its guitar makes no sound
        kNoFluidSynth,   // the synthesizer library itself is missing
        kNoBand,         // it lacks the bass or a drum the backing plays
    };

    using std::runtime_error::runtime_error;
    SoundFontError(Problem problem, const std::string& message)
        : std::runtime_error(message), problem_(problem) {}

    Problem problem() const { return problem_; }

private:
    Problem problem_ = Problem::kNotLoaded;
};

// A practice take ready to be mixed: the guitar's and the bass's repeats
// rendered (once for all the repeats that play the same notes), every drum
// stroke and click, and where each sounds, at the mix's level there. Mixing any stretch of it gives
// exactly the samples RenderPractice gives there, so a long take (a slow tempo repeated 64 times)
// can be written a piece at a time in little memory.
struct PracticeTake {
    // A part's gain over a repeat and what rings on after it: from each
    // step's frame, moving from `from` to `gain` over kMixRampFrames.
    struct GainStep {
        std::size_t frame = 0;
        int from = kUnityGain;
        int gain = kUnityGain;
    };
    struct Placement {
        std::size_t frame = 0;  // of the take
        std::size_t sound = 0;  // in `sounds`
        std::size_t gains = 0;  // in `gains`
        Part part = Part::kGuitar;
    };
    std::vector<std::shared_ptr<const Audio>> sounds;
    std::vector<std::vector<GainStep>> gains;
    // The guitar's repeats, the bass's, then the strokes of the drums, the
    // count-in and the clicks, each in time order: they are added in this
    // order, clipping at full scale after each.
    std::vector<Placement> placements;
    std::size_t frames = 0;  // the whole take, release included

    // The samples of the frames from `from` on, as many as `out` holds. A
    // part's level moves to a change's over 10 ms from its frame, so a part
    // muted while it rings fades instead of breaking off with a click.
    void Mix(std::size_t from, std::span<std::int16_t> out) const;
    // What the take holds in memory, in bytes.
    std::size_t HeldBytes() const;
};

inline constexpr std::size_t kMixRampFrames = kSampleRate / 100;

class Synthesizer {
public:
    // Cheap: the SoundFont is loaded on the first Render, never before.
    explicit Synthesizer(std::filesystem::path soundFont);
    ~Synthesizer();
    Synthesizer(const Synthesizer&) = delete;
    Synthesizer& operator=(const Synthesizer&) = delete;

    // The chords played by the guitar program at the song's tempo, followed by
    // the natural release of the last chord: palm-muted chords on the muted
    // guitar (the overdriven one in a font without it), accented ones harder. The same chords and
    // SoundFont always give the same samples. Throws SoundFontError when the SoundFont cannot be
    // loaded. No chords give no audio, after loading the SoundFont, so a caller can check the
    // SoundFont before its first real render. One thread at a time.
    Audio Render(std::span<const riffs::TimedChord> chords);

    // The riff as practised (see ScheduleOf): at a tempo, repeated in time,
    // with a count-in and a metronome from the font's drum kit, the drums
    // and bass of the backing, each part at its level in the mix, lasting at
    // least the riff's length with its rests. Render is this with the
    // default options. Throws SoundFontError as Render does, when clicks are
    // asked of a font without a drum kit, and (kNoBand) when the font lacks
    // what the backing plays (see WhatTheBandLacks).
    Audio RenderPractice(std::span<const riffs::TimedChord> chords, const PracticeOptions& options);
    // The same take, to be mixed a piece at a time.
    PracticeTake PrepareTake(std::span<const riffs::TimedChord> chords,
                             const PracticeOptions& options);

    // Whether the SoundFont has the drum kit the clicks come from; loads it.
    bool HasDrumKit();
    // What of the backing the options ask for the SoundFont cannot play,
    // listed in English ("the crash cymbal (drum key 49), the picked bass
    // (General MIDI program 35)"), or nothing; loads it. Only what is heard
    // counts: a muted part asks for nothing.
    std::string WhatTheBandLacks(const PracticeOptions& options);

    const std::filesystem::path& SoundFont() const { return soundFont_; }

private:
    struct Engine;
    Engine& LoadedEngine();
    std::filesystem::path soundFont_;
    std::unique_ptr<Engine> engine_;
};

inline constexpr std::string_view kWavFileExtension = ".wav";

// A RIFF/WAVE file of the audio: PCM, 16 bits, kChannels channels at
// kSampleRate.
std::vector<std::uint8_t> WavFileBytes(const Audio& audio);
// The same file of a take, handed to `write` a piece at a time: the same
// bytes as WavFileBytes of RenderPractice, in a few hundred kilobytes.
// Returns the first error `write` gives.
std::error_code WriteWavFile(
    const PracticeTake& take,
    const std::function<std::error_code(std::span<const std::uint8_t>)>& write);

}  // namespace sound
