// Hearing riffs needs FluidSynth, which brings some fifty libraries (audio
// servers, codecs, GLib). They live in a module of their own, toks-audio, loaded on
// the first play, so that starting the program and a run without listening
// cost what they did before.
#pragma once

#include <QString>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>

#include "riffs/beats.h"
#include "shell/Platform.h"
#include "sound/synthesizer.h"

// Renders riffs with one SoundFont, loaded on the first Render.
class RiffRenderer {
public:
    enum class Outcome {
        Rendered,
        SoundFontNotLoaded,  // the SoundFont is unreadable, no SoundFont, or has no guitar
        SoundFontMissing,    // there is no such file
        SoundFontSilent,     // its guitar makes no sound
        NoSynthesizer,       // the FluidSynth library is not installed
        NoDrumKit,           // clicks were asked of a SoundFont without drums
    };
    virtual ~RiffRenderer() = default;
    // The riff once at the song's tempo.
    Outcome Render(std::span<const riffs::TimedChord> chords, sound::Audio& audio) {
        return RenderPractice(chords, sound::PracticeOptions{}, audio);
    }
    // The riff as practised (see sound::Synthesizer::RenderPractice).
    // Renderings may be asked for from two threads; they take turns.
    virtual Outcome RenderPractice(std::span<const riffs::TimedChord> chords,
                                   const sound::PracticeOptions& options, sound::Audio& audio) = 0;
};

// Plays audio on the system's default output; see Platform::PlayAudio.
class AudioPlayer {
public:
    virtual ~AudioPlayer() = default;
    virtual AudioStart Play(const sound::Audio& audio, const AudioLoop& loop,
                            std::function<void(AudioEnd)> ended) = 0;
    virtual void SetLooping(bool looping) = 0;
    virtual void Stop() = 0;
    virtual AudioStart PlayStream(AudioSupply supply, std::function<void(AudioEnd)> ended) = 0;
    virtual std::uint64_t HeardFrame() = 0;
};

class AudioModule {
public:
    virtual ~AudioModule() = default;
    // The SoundFont to use: TOKS_SOUNDFONT, else the first standard one there.
    virtual std::optional<std::filesystem::path> FindSoundFont() = 0;
    virtual std::unique_ptr<RiffRenderer> NewRenderer(const std::filesystem::path& soundFont) = 0;
    // To be destroyed before the application object.
    virtual std::unique_ptr<AudioPlayer> NewPlayer() = 0;
};

// The module, loaded on the first call from beside the executable or from
// the installed library folder; nothing when it cannot be loaded, with the
// reason in `problem`.
AudioModule* LoadedAudioModule(QString* problem = nullptr);

// Where to load the module from instead, for test programs that do not sit
// beside it.
void SetAudioModuleFile(const QString& file);

// The module's one entry point.
extern "C" {
using AudioModuleEntry = AudioModule* (*)();
}
inline constexpr const char* kAudioModuleEntry = "toks_audio_module";
inline constexpr const char* kAudioModuleName = "toks-audio";
