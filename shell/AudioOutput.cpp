#include "shell/AudioOutput.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QIODevice>
#include <QMediaDevices>
#include <QTimer>

#include <algorithm>
#include <cstring>

namespace {

constexpr qint64 kBytesPerFrame = sound::kChannels * sizeof(std::int16_t);
constexpr qint64 kBytesPerSecond = sound::kSampleRate * kBytesPerFrame;
// A stop fades the sound out over this time instead of cutting it.
constexpr int kFadeMilliseconds = 15;
// After the audio the output gets at least this much silence: it reports
// itself idle when it has taken the last bytes, not when they have been heard,
// so the audio's tail has to be pushed through its buffers.
constexpr int kTrailingSilenceMilliseconds = 300;
// How long a stopped playback may take to fade before it is ended anyway, and
// how long the program waits at exit for a fade under way.
constexpr int kFadeLimitMilliseconds = 1000;
constexpr int kExitFadeMilliseconds = 300;

qint64 BytesOfMilliseconds(int milliseconds) {
    return kBytesPerSecond * milliseconds / 1000 / kBytesPerFrame * kBytesPerFrame;
}

// The audio as the output pulls it: the samples, then silence, then the end.
// A fade shortens the samples still to come to a short ramp down to silence.
class AudioFeed final : public QIODevice {
public:
    explicit AudioFeed(const sound::Audio& audio)
        : pcm_(reinterpret_cast<const char*>(audio.samples.data()),
               static_cast<qsizetype>(audio.samples.size() * sizeof(std::int16_t))),
          audioEnd_(pcm_.size()) {}

    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override { return Remaining() + QIODevice::bytesAvailable(); }
    bool atEnd() const override { return Remaining() == 0; }

    void SetTrailingSilence(qint64 bytes) { silence_ = bytes; }

    void FadeOut() {
        if (position_ >= audioEnd_) {
            return;
        }
        const qint64 fadeEnd =
            std::min(audioEnd_, position_ + BytesOfMilliseconds(kFadeMilliseconds));
        const qint64 frames = (fadeEnd - position_) / kBytesPerFrame;
        auto* samples = reinterpret_cast<std::int16_t*>(pcm_.data() + position_);
        for (qint64 frame = 0; frame < frames; ++frame) {
            const double gain = 1.0 - static_cast<double>(frame + 1) / static_cast<double>(frames);
            for (int channel = 0; channel < sound::kChannels; ++channel) {
                std::int16_t& sample = samples[frame * sound::kChannels + channel];
                sample = static_cast<std::int16_t>(sample * gain);
            }
        }
        audioEnd_ = fadeEnd;
    }

protected:
    qint64 readData(char* data, qint64 maxSize) override {
        qint64 done = 0;
        if (position_ < audioEnd_) {
            done = std::min(maxSize, audioEnd_ - position_);
            std::memcpy(data, pcm_.constData() + position_, static_cast<std::size_t>(done));
            position_ += done;
        }
        const qint64 quiet = std::min(maxSize - done, silence_);
        std::memset(data + done, 0, static_cast<std::size_t>(quiet));
        silence_ -= quiet;
        return done + quiet;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    qint64 Remaining() const { return (audioEnd_ - position_) + silence_; }

    QByteArray pcm_;
    qint64 audioEnd_ = 0;
    qint64 position_ = 0;
    qint64 silence_ = 0;
};

}  // namespace

struct QtAudioOutput::Playback {
    explicit Playback(const sound::Audio& audio) : feed(audio) {}
    ~Playback() {
        if (sink) {
            // No signal of a playback on its way out reaches the output.
            QObject::disconnect(sink.get(), nullptr, nullptr, nullptr);
            sink->stop();
        }
    }

    // Declared first, so it outlives the sink that reads it.
    AudioFeed feed;
    std::unique_ptr<QAudioSink> sink;
    std::function<void(AudioEnd)> ended;
};

QtAudioOutput::QtAudioOutput() = default;

QtAudioOutput::~QtAudioOutput() {
    // A riff stopped as the window closed fades out instead of being cut; the
    // output needs the event loop to pull the fade through.
    QElapsedTimer clock;
    clock.start();
    while (!fading_.empty() && clock.elapsed() < kExitFadeMilliseconds) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 10);
    }
    current_.reset();
    fading_.clear();
    retired_.clear();
}

AudioStart QtAudioOutput::Play(const sound::Audio& audio, std::function<void(AudioEnd)> ended) {
    Stop();
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull()) {
        return AudioStart::NoDevice;
    }
    QAudioFormat format;
    format.setSampleRate(sound::kSampleRate);
    format.setChannelCount(sound::kChannels);
    format.setSampleFormat(QAudioFormat::Int16);
    if (!device.isFormatSupported(format)) {
        return AudioStart::Failed;
    }

    auto playback = std::make_unique<Playback>(audio);
    playback->ended = std::move(ended);
    playback->sink = std::make_unique<QAudioSink>(device, format);
    Playback* const raw = playback.get();
    QObject::connect(playback->sink.get(), &QAudioSink::stateChanged, &context_,
                     [this, raw](QAudio::State) { OnStateChanged(raw); });
    playback->feed.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    playback->sink->start(&playback->feed);
    if (playback->sink->error() == QAudio::OpenError ||
        playback->sink->error() == QAudio::FatalError ||
        playback->sink->state() == QAudio::StoppedState) {
        return AudioStart::Failed;
    }
    playback->feed.SetTrailingSilence(std::max<qint64>(
        2 * playback->sink->bufferSize(), BytesOfMilliseconds(kTrailingSilenceMilliseconds)));
    current_ = std::move(playback);
    return AudioStart::Playing;
}

void QtAudioOutput::Stop() {
    if (!current_) {
        return;
    }
    current_->ended = nullptr;
    current_->feed.FadeOut();
    Playback* const raw = current_.get();
    fading_.push_back(std::move(current_));
    // An output that never takes the rest is ended anyway.
    QTimer::singleShot(kFadeLimitMilliseconds, &context_, [this, raw] { Retire(raw); });
}

void QtAudioOutput::OnStateChanged(Playback* playback) {
    QAudioSink& sink = *playback->sink;
    const bool failed = sink.error() == QAudio::FatalError || sink.error() == QAudio::IOError ||
                        sink.error() == QAudio::OpenError;
    // Idle with bytes still to come is an underrun: the output catches up.
    const bool drained = sink.state() == QAudio::IdleState && playback->feed.atEnd();
    if (!failed && !drained) {
        return;
    }
    std::unique_ptr<Playback> done = Retire(playback);
    if (done && done->ended) {
        const auto ended = std::move(done->ended);
        retired_.push_back(std::move(done));
        ended(failed ? AudioEnd::Failed : AudioEnd::Finished);
        return;
    }
    if (done) {
        retired_.push_back(std::move(done));
    }
}

std::unique_ptr<QtAudioOutput::Playback> QtAudioOutput::Retire(Playback* playback) {
    std::unique_ptr<Playback> taken;
    if (current_.get() == playback) {
        taken = std::move(current_);
    } else {
        const auto found = std::find_if(fading_.begin(), fading_.end(),
                                        [playback](const auto& p) { return p.get() == playback; });
        if (found == fading_.end()) {
            return nullptr;
        }
        taken = std::move(*found);
        fading_.erase(found);
    }
    QObject::disconnect(taken->sink.get(), nullptr, &context_, nullptr);
    // The sink may be inside the signal that brought us here; it is
    // destroyed from the event loop.
    QTimer::singleShot(0, &context_, [this] { retired_.clear(); });
    return taken;
}
