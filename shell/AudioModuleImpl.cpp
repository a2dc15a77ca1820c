#include "shell/AudioModuleImpl.h"

#include "shell/AudioOutput.h"

namespace {

class SynthesizerRenderer final : public RiffRenderer {
public:
    explicit SynthesizerRenderer(const std::filesystem::path& soundFont)
        : synthesizer_(soundFont) {}

    Outcome Render(std::span<const riffs::TimedChord> chords, sound::Audio& audio) override {
        try {
            audio = synthesizer_.Render(chords);
            return Outcome::Rendered;
        } catch (const sound::SoundFontError& error) {
            switch (error.problem()) {
                case sound::SoundFontError::Problem::kNoFluidSynth:
                    return Outcome::NoSynthesizer;
                case sound::SoundFontError::Problem::kMissing:
                    return Outcome::SoundFontMissing;
                case sound::SoundFontError::Problem::kSilent:
                    return Outcome::SoundFontSilent;
                default:
                    return Outcome::SoundFontNotLoaded;
            }
        }
    }

private:
    sound::Synthesizer synthesizer_;
};

class StreamAudioPlayer final : public AudioPlayer {
public:
    AudioStart Play(const sound::Audio& audio, const AudioLoop& loop,
                    std::function<void(AudioEnd)> ended) override {
        return output_.Play(audio, loop, std::move(ended));
    }
    void SetLooping(bool looping) override { output_.SetLooping(looping); }
    void Stop() override { output_.Stop(); }

private:
    StreamAudioOutput output_;
};

class BuiltInAudioModule final : public AudioModule {
public:
    std::optional<std::filesystem::path> FindSoundFont() override {
        return sound::FindSoundFont(sound::SoundFontFromEnvironment());
    }
    std::unique_ptr<RiffRenderer> NewRenderer(const std::filesystem::path& soundFont) override {
        return std::make_unique<SynthesizerRenderer>(soundFont);
    }
    std::unique_ptr<AudioPlayer> NewPlayer() override { return std::make_unique<StreamAudioPlayer>(); }
};

}  // namespace

AudioModule& AudioModuleInstance() {
    static BuiltInAudioModule module;
    return module;
}
