#include "audio/AudioModuleImpl.h"

#include "audio/AudioOutput.h"

#include <mutex>

namespace {

class SynthesizerRenderer final : public RiffRenderer {
public:
    explicit SynthesizerRenderer(const std::filesystem::path& soundFont)
        : synthesizer_(soundFont) {}

    Outcome RenderPractice(std::span<const riffs::TimedChord> chords,
                           const sound::PracticeOptions& options, sound::Audio& audio) override {
        const std::lock_guard<std::mutex> lock(mutex_);
        try {
            if ((options.countIn || options.metronome) && !synthesizer_.HasDrumKit()) {
                return Outcome::NoDrumKit;
            }
            if (!synthesizer_.WhatTheBandLacks(options).empty()) {
                return Outcome::NoBand;
            }
            audio = synthesizer_.RenderPractice(chords, options);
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
    std::mutex mutex_;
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
    AudioStart PlayStream(AudioSupply supply, std::function<void(AudioEnd)> ended) override {
        return output_.PlayStream(std::move(supply), std::move(ended));
    }
    std::uint64_t HeardFrame() override { return output_.HeardFrame(); }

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
    std::unique_ptr<AudioPlayer> NewPlayer() override {
        return std::make_unique<StreamAudioPlayer>();
    }
};

}  // namespace

AudioModule& AudioModuleInstance() {
    static BuiltInAudioModule module;
    return module;
}
