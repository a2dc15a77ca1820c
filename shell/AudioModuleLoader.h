// Hearing riffs needs FluidSynth, which brings some fifty libraries (audio
// servers, codecs, GLib). They live in a module of their own, toks-audio
// (audio/), loaded on the first play, so that starting the program and a run
// without listening cost what they did before.
#pragma once

#include <QString>

#include <memory>

#include "audio/AudioModule.h"

// The module, loaded on the first call from beside the executable or from
// the installed library folder; nothing when it cannot be loaded, with the
// reason in `problem`.
AudioModule* LoadedAudioModule(QString* problem = nullptr);

// Where to load the module from instead, for test programs that do not sit
// beside it.
void SetAudioModuleFile(const QString& file);

// The module's player, made on the first play, so that a run without
// listening never loads the module nor starts the audio system. Without the
// module nothing plays: a play says Failed.
class ModuleAudioPlayer final : public AudioPlayer {
public:
    ModuleAudioPlayer();
    ~ModuleAudioPlayer() override;
    ModuleAudioPlayer(const ModuleAudioPlayer&) = delete;
    ModuleAudioPlayer& operator=(const ModuleAudioPlayer&) = delete;

    AudioStart Play(const sound::Audio& audio, const AudioLoop& loop,
                    std::function<void(AudioEnd)> ended) override;
    void SetLooping(bool looping) override;
    void Stop() override;
    AudioStart PlayStream(AudioSupply supply, std::function<void(AudioEnd)> ended) override;
    std::uint64_t HeardFrame() override;

private:
    AudioPlayer* Made();
    std::unique_ptr<AudioPlayer> player_;
};
