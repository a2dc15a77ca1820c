// What the windows and the audio output say to each other: the words of
// playing (how a playback starts, ends and repeats, the pieces of a stream),
// the renderer and the player, and the toks-audio module that makes them.
// Plain C++ over sound/'s audio, so the module needs nothing of the windows
// and the windows nothing of FluidSynth.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>

#include "riffs/beats.h"
#include "sound/practice.h"
#include "sound/synthesizer.h"

// Whether a playback could begin.
enum class AudioStart {
    Playing,
    NoDevice,  // the system has no audio output
    Failed,    // the output refused the audio
};

// How a playback that began came to its end.
enum class AudioEnd {
    Finished,  // all of it has been heard
    Failed,    // the output broke off, such as when the audio server went away
    NoOutput,  // the output never took it: a sound server or driver that does not answer
    Stopped,   // stopped before its end, once its sound had been heard: the output works
};

// How a playback repeats: every `period` frames exactly (the riff's length),
// each repeat laid over the release of the one before, for as long as it is
// looping. A period of 0 plays the audio once.
struct AudioLoop {
    std::size_t period = 0;
    bool looping = false;
};

// A piece of an endless stream: audio that sounds from a frame of the
// stream on, over whatever still rings from the pieces before, and the frame
// the next piece starts at.
struct AudioPiece {
    std::shared_ptr<const sound::Audio> audio;
    std::uint64_t start = 0;
    std::uint64_t next = 0;
};

// Gives a stream its next piece, on the window's thread, shortly before the
// stream reaches it; nothing ends the stream once what it was given has been
// heard.
using AudioSupply = std::function<std::optional<AudioPiece>()>;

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
        NoBand,              // the SoundFont lacks the bass or a drum the backing plays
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

// Plays audio on the system's default output, one playback at a time. Used
// from the window's thread only, and never blocks it, whatever the output
// does: opening, failing and closing an output happen beside it.
class AudioPlayer {
public:
    virtual ~AudioPlayer() = default;

    // Plays the audio, ending any playback before, and returns at once. When
    // the playback began, `ended` is called once on this thread as it ends
    // by itself (a looping one only once it stops looping), and never after
    // Stop.
    virtual AudioStart Play(const sound::Audio& audio, const AudioLoop& loop,
                            std::function<void(AudioEnd)> ended) = 0;

    // Whether the playback goes on repeating. Turned off, it ends with the
    // repeat under way; turned on, the next repeat starts in time.
    virtual void SetLooping(bool looping) = 0;

    // Ends the playback, if any, with a short fade instead of a click.
    virtual void Stop() = 0;

    // Plays a stream made of the pieces `supply` gives, ending any playback
    // before; the first pieces are asked for before this returns. `ended` as
    // for Play; Stop ends it.
    virtual AudioStart PlayStream(AudioSupply supply, std::function<void(AudioEnd)> ended) = 0;

    // The frame of the playing stream that is being heard now: what the
    // output has taken, less what it holds ahead of the ear. Never goes back
    // during a playback; 0 when nothing plays.
    virtual std::uint64_t HeardFrame() = 0;
};

// What the toks-audio module gives: the SoundFont lookup, renderers and the
// player.
class AudioModule {
public:
    virtual ~AudioModule() = default;
    // The SoundFont to use: TOKS_SOUNDFONT, else the first standard one there.
    virtual std::optional<std::filesystem::path> FindSoundFont() = 0;
    virtual std::unique_ptr<RiffRenderer> NewRenderer(const std::filesystem::path& soundFont) = 0;
    // To be destroyed before the application object.
    virtual std::unique_ptr<AudioPlayer> NewPlayer() = 0;
};

// The module's one entry point, and its file's name without its system's
// suffix.
extern "C" {
using AudioModuleEntry = AudioModule* (*)();
}
inline constexpr const char* kAudioModuleEntry = "toks_audio_module";
inline constexpr const char* kAudioModuleName = "toks-audio";
