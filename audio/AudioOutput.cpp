#include "audio/AudioOutput.h"

#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <limits>
#include <mutex>

#include "audio/FluidDriver.h"

#ifdef TOKS_PULSE_STREAM
#include "audio/PulseStream.h"
#endif

namespace {

// A stop fades the sound out over this many frames instead of cutting it.
constexpr std::uint64_t kFadeFrames = sound::kSampleRate * 15 / 1000;
// After the audio, the stream plays silence until what it holds has been
// heard: the buffer, and the period being written.
constexpr std::uint64_t kDrainFrames = 2 * FluidDriver::kBufferFrames;
// A stream that takes nothing for this long has lost its output (the sound
// server went away).
constexpr qint64 kStallMilliseconds = 1500;
constexpr int kPollMilliseconds = 20;
// How long the program waits at exit for a fade under way.
constexpr int kExitFadeMilliseconds = 300;
// How long a stream through FluidSynth's drivers goes on giving silence once
// its sound has been taken: an output may hold more than the driver knows of
// (a Bluetooth or network sink behind the system's mixer, or behind Wine's
// PulseAudio driver, holds a second or more), and closing the stream drops
// what it still holds.
constexpr qint64 kLingerMilliseconds = 2500;

// A stream keeps the pieces it has passed this long: a stop may write the
// sound again from shortly after the frame being heard.
constexpr std::uint64_t kKeptFrames = sound::kSampleRate;

constexpr std::uint64_t kForever = std::numeric_limits<std::uint64_t>::max();

struct Piece {
    std::shared_ptr<const sound::Audio> audio;
    std::uint64_t start = 0;
};

// What the stream's thread reads: the samples, the repeats, and how far it
// got. Only the stream's thread writes `delivered` and the fade's start
// (and a PulseAudio stream's rewrite after a stop, which holds that thread
// off meanwhile); the window's thread asks for the fade and moves the
// repeats' bounds.
struct Feed {
    std::vector<std::int16_t> samples;
    std::uint64_t frames = 0;
    // Repeat k (from 0) starts at frame k * period: the first always, the
    // others when they start at or after `repeatsFrom` and before
    // `repeatsUntil`. Each sounds in full, over the release of the ones
    // before.
    std::uint64_t period = 0;
    std::atomic<std::uint64_t> repeatsFrom{0};
    std::atomic<std::uint64_t> repeatsUntil{0};
    std::atomic<std::uint64_t> delivered{0};
    std::atomic<bool> stopping{false};
    bool fading = false;  // the stream's thread's own
    std::uint64_t fadeStart = 0;

    // A stream of pieces instead of the samples above. The window's thread
    // adds and drops pieces under the mutex; the stream's thread copies them
    // once per period, and notes when it took what.
    bool streamed = false;
    std::mutex piecesMutex;
    std::vector<Piece> pieces;
    std::vector<Piece> mixing;  // the stream's thread's own copy
    std::uint64_t takenFrames = 0;
    std::chrono::steady_clock::time_point takenAt;

    // The start of the last repeat that will sound, while no more are due.
    std::uint64_t LastStart() const {
        const std::uint64_t until = repeatsUntil.load();
        if (period == 0 || until <= repeatsFrom.load() || until <= period) {
            return 0;
        }
        const std::uint64_t last = (until - 1) / period * period;
        return last >= repeatsFrom.load() ? last : 0;
    }
};

// Called by the stream's thread for every period: the next frames of the
// audio, or silence after it, as floats.
int FillPeriod(void* data, int length, int /*nfx*/, float* /*fx*/[], int nout, float* out[]) {
    Feed& feed = *static_cast<Feed*>(data);
    const std::uint64_t position = feed.delivered.load(std::memory_order_relaxed);
    if (!feed.fading && feed.stopping.load(std::memory_order_acquire)) {
        feed.fading = true;
        feed.fadeStart = position;
    }
    constexpr float kScale = 1.0f / 32768.0f;
    const std::uint64_t period = feed.period;
    const std::uint64_t from = std::max(feed.repeatsFrom.load(std::memory_order_acquire), period);
    const std::uint64_t until = feed.repeatsUntil.load(std::memory_order_acquire);
    // Adds to the frame's sound the samples that started at `start`: a
    // piece of a stream, or a repeat of the one audio.
    const auto addFrom = [](const std::vector<std::int16_t>& samples, std::uint64_t frame,
                            std::uint64_t start, int& left, int& right) {
        const std::uint64_t at = (frame - start) * sound::kChannels;
        if (frame >= start && at + 1 < samples.size()) {
            left += samples[at];
            right += samples[at + 1];
        }
    };
    const auto add = [&feed, &addFrom](std::uint64_t frame, std::uint64_t start, int& left,
                                       int& right) {
        addFrom(feed.samples, frame, start, left, right);
    };
    if (feed.streamed) {
        const std::lock_guard<std::mutex> lock(feed.piecesMutex);
        feed.mixing.assign(feed.pieces.begin(), feed.pieces.end());
    }
    for (int i = 0; i < length; ++i) {
        const std::uint64_t frame = position + static_cast<std::uint64_t>(i);
        float gain = 1.0f;
        if (feed.fading) {
            const std::uint64_t into = frame - feed.fadeStart + 1;
            gain = into >= kFadeFrames
                       ? 0.0f
                       : 1.0f - static_cast<float>(into) / static_cast<float>(kFadeFrames);
        }
        float left = 0.0f;
        float right = 0.0f;
        if (gain > 0.0f) {
            int sumLeft = 0;
            int sumRight = 0;
            if (feed.streamed) {
                for (const Piece& piece : feed.mixing) {
                    addFrom(piece.audio->samples, frame, piece.start, sumLeft, sumRight);
                }
            } else {
                add(frame, 0, sumLeft, sumRight);
            }
            if (period > 0 && frame >= from && until > from) {
                // The repeats whose sound reaches this frame.
                const std::uint64_t newest = std::min(frame, until - 1) / period * period;
                const std::uint64_t reach = frame >= feed.frames ? frame - feed.frames + 1 : 0;
                for (std::uint64_t start = newest; start >= from && start >= reach;
                     start -= period) {
                    add(frame, start, sumLeft, sumRight);
                    if (start < period) {
                        break;
                    }
                }
            }
            left = std::clamp(sumLeft * kScale * gain, -1.0f, 1.0f);
            right = std::clamp(sumRight * kScale * gain, -1.0f, 1.0f);
        }
        if (nout >= 2) {
            out[0][i] = left;
            out[1][i] = right;
        }
    }
    feed.delivered.store(position + static_cast<std::uint64_t>(length), std::memory_order_release);
    if (feed.streamed) {
        feed.mixing.clear();  // the pieces' audio is not held beyond their end
        const std::lock_guard<std::mutex> lock(feed.piecesMutex);
        feed.takenFrames = position + static_cast<std::uint64_t>(length);
        feed.takenAt = std::chrono::steady_clock::now();
    }
    return FLUID_OK;
}

}  // namespace

struct StreamAudioOutput::Playback {
    std::shared_ptr<Feed> feed = std::make_shared<Feed>();
#ifdef TOKS_PULSE_STREAM
    std::unique_ptr<PulseStream> pulse;
#endif
    std::unique_ptr<FluidDriver> driver;
    std::function<void(AudioEnd)> ended;
    // Where a stop was asked, and the progress the stall watch goes by.
    std::uint64_t stoppedAt = 0;
    std::uint64_t lastSeen = 0;
    // A finished playback's stream kept open for what the output holds.
    bool lingering = false;
    QElapsedTimer sinceFinished;
    QElapsedTimer sinceProgress;
    // A stream's: where it gets its pieces, where the next one starts, where
    // the sound of those given ends, and the frame last said to be heard.
    AudioSupply supply;
    std::uint64_t nextStart = 0;
    std::uint64_t end = 0;
    std::uint64_t heard = 0;

    // The frame being heard: the server's own word where the stream is ours,
    // otherwise what the driver has taken less what the output holds.
    std::uint64_t Heard() const {
        const std::uint64_t taken = feed->delivered.load();
#ifdef TOKS_PULSE_STREAM
        if (pulse) {
            // What was written twice the latency ago has been heard, should
            // the server's timing stall: the latency asked for, or the
            // server's own when its output holds more.
            const std::uint64_t surelyHeard =
                2 * std::max<std::uint64_t>(sound::kSampleRate * PulseStream::kLatencyMs / 1000,
                                            pulse->LatencyFrames());
            return std::max(pulse->HeardFrame(), taken > surelyHeard ? taken - surelyHeard : 0);
        }
#endif
        return taken > kDrainFrames ? taken - kDrainFrames : 0;
    }
    // How long the stream may take nothing before its output counts as
    // lost: an output that holds a lot takes its sound in large pieces, a
    // while apart.
    // A stream the server has not yet taken is not stalled: it has a limit
    // of its own to start within (PulseStream::kStartLimitMs).
    bool Stalled() const {
#ifdef TOKS_PULSE_STREAM
        if (pulse) {
            return pulse->Ready() &&
                   sinceProgress.elapsed() >
                       kStallMilliseconds + static_cast<qint64>(2 * pulse->LatencyFrames() * 1000 /
                                                                sound::kSampleRate);
        }
#endif
        return sinceProgress.elapsed() > kStallMilliseconds;
    }
    // The output never took the playback: a server that did not answer,
    // told as a missing output is.
    bool NeverStarted() const {
#ifdef TOKS_PULSE_STREAM
        return pulse && !pulse->Ready();
#else
        return false;
#endif
    }
    // The server said the stream has failed.
    bool Lost() const {
#ifdef TOKS_PULSE_STREAM
        return pulse && pulse->Failed();
#else
        return false;
#endif
    }
    // A stopped playback's fade has been heard (at exit, where FluidSynth's
    // drivers cannot wait for that: written).
    bool FadeHeard(bool exiting) const {
#ifdef TOKS_PULSE_STREAM
        exiting = exiting && !pulse;
#endif
        return exiting ? feed->delivered.load() >= stoppedAt + 2 * kFadeFrames
                       : Heard() >= stoppedAt + kFadeFrames;
    }
};

StreamAudioOutput::StreamAudioOutput() : poll_(new QTimer(&context_)) {
    poll_->setInterval(kPollMilliseconds);
    QObject::connect(poll_, &QTimer::timeout, &context_, [this] { Poll(); });
}

StreamAudioOutput::~StreamAudioOutput() {
    // A riff stopped as the window closed fades out instead of being cut.
    Stop();
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < kExitFadeMilliseconds &&
           std::any_of(fading_.begin(), fading_.end(), [](const auto& playback) {
               return !playback->lingering && !playback->FadeHeard(true);
           })) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    for (auto& playback : fading_) {
        Close(std::move(playback));
    }
    fading_.clear();
    for (Closing& closing : closing_) {
        closing.thread.join();
    }
}

AudioStart StreamAudioOutput::Play(const sound::Audio& audio, const AudioLoop& loop,
                                   std::function<void(AudioEnd)> ended) {
    Stop();
    auto playback = std::make_unique<Playback>();
    playback->feed->samples = audio.samples;
    playback->feed->frames = audio.Frames();
    playback->feed->period = loop.period;
    playback->feed->repeatsFrom = loop.period;
    playback->feed->repeatsUntil = loop.looping ? kForever : loop.period;
    playback->ended = std::move(ended);
    return Open(std::move(playback));
}

AudioStart StreamAudioOutput::PlayStream(AudioSupply supply, std::function<void(AudioEnd)> ended) {
    Stop();
    auto playback = std::make_unique<Playback>();
    playback->feed->streamed = true;
    playback->supply = std::move(supply);
    playback->ended = std::move(ended);
    TopUp(*playback);
    return Open(std::move(playback));
}

void StreamAudioOutput::TopUp(Playback& playback) {
    Feed& feed = *playback.feed;
    const std::uint64_t taken = feed.delivered.load();
    std::vector<Piece> added;
    while (playback.supply && playback.nextStart < taken + kStreamLeadFrames) {
        std::optional<AudioPiece> piece = playback.supply();
        if (!piece || !piece->audio) {
            playback.supply = nullptr;  // the stream ends after what it has
            break;
        }
        playback.nextStart = piece->next;
        playback.end = std::max({playback.end, piece->next, piece->start + piece->audio->Frames()});
        added.push_back({std::move(piece->audio), piece->start});
    }
    const std::lock_guard<std::mutex> lock(feed.piecesMutex);
    std::erase_if(feed.pieces, [taken](const Piece& piece) {
        return piece.start + piece.audio->Frames() + kKeptFrames <= taken;
    });
    feed.pieces.insert(feed.pieces.end(), std::make_move_iterator(added.begin()),
                       std::make_move_iterator(added.end()));
}

std::uint64_t StreamAudioOutput::HeardFrame() {
    if (!current_ || !current_->feed->streamed) {
        return 0;
    }
    Playback& playback = *current_;
#ifdef TOKS_PULSE_STREAM
    if (playback.pulse) {
        playback.heard = std::max(playback.heard, playback.Heard());
        return playback.heard;
    }
#endif
    std::uint64_t taken = 0;
    std::chrono::steady_clock::time_point takenAt;
    {
        const std::lock_guard<std::mutex> lock(playback.feed->piecesMutex);
        taken = playback.feed->takenFrames;
        takenAt = playback.feed->takenAt;
    }
    if (taken == 0) {
        return 0;
    }
    // Between two periods taken, the ear moves on at the sample rate.
    const auto since = std::chrono::duration_cast<std::chrono::microseconds>(
                           std::chrono::steady_clock::now() - takenAt)
                           .count();
    const std::uint64_t moved = static_cast<std::uint64_t>(std::max<std::int64_t>(since, 0)) *
                                sound::kSampleRate / 1'000'000;
    const std::uint64_t heard =
        std::min(taken, (taken > kHeldFrames ? taken - kHeldFrames : 0) + moved);
    playback.heard = std::max(playback.heard, heard);
    return playback.heard;
}

AudioStart StreamAudioOutput::Open(std::unique_ptr<Playback> playback) {
#ifdef TOKS_PULSE_STREAM
    playback->pulse =
        PulseStream::Open([feed = playback->feed](int frames, float* left, float* right) {
            float* out[] = {left, right};
            FillPeriod(feed.get(), frames, 0, nullptr, 2, out);
        });
    const AudioStart start =
        playback->pulse ? AudioStart::Playing
                        : FluidDriver::Open(FillPeriod, playback->feed.get(), playback->driver);
#else
    const AudioStart start = FluidDriver::Open(FillPeriod, playback->feed.get(), playback->driver);
#endif
    if (start == AudioStart::Playing) {
        playback->sinceProgress.start();
        current_ = std::move(playback);
        poll_->start();
    }
    return start;
}

void StreamAudioOutput::SetLooping(bool looping) {
    if (!current_ || current_->feed->period == 0) {
        return;
    }
    Feed& feed = *current_->feed;
    // The next repeat's start after what the stream has taken so far.
    const std::uint64_t next =
        std::max<std::uint64_t>(1, (feed.delivered.load() + feed.period - 1) / feed.period) *
        feed.period;
    if (looping) {
        // Repeats go on from where they stopped, if the stream has not
        // passed that point; past it, the playback ends and its owner starts
        // it again.
        if (next <= feed.repeatsUntil.load()) {
            feed.repeatsUntil.store(kForever);
        }
    } else if (feed.repeatsUntil.load() == kForever) {
        feed.repeatsUntil.store(next);
    }
}

void StreamAudioOutput::Stop() {
    if (!current_) {
        return;
    }
    // The owner learns that the output worked, later, as from the loop:
    // it may be stopping this very playback now.
    if (current_->ended && current_->Heard() > 0) {
        QTimer::singleShot(0, &context_,
                           [ended = std::move(current_->ended)] { ended(AudioEnd::Stopped); });
    }
    current_->ended = nullptr;
    current_->stoppedAt = current_->feed->delivered.load();
    current_->feed->stopping.store(true, std::memory_order_release);
#ifdef TOKS_PULSE_STREAM
    if (current_->pulse) {
        // What the stream holds is written again, fading, from shortly after
        // what is being heard.
        Feed& feed = *current_->feed;
        current_->stoppedAt = current_->pulse->Rewrite([&feed](std::uint64_t from) {
            feed.delivered.store(from);
            feed.fading = false;  // the fade starts where the sound is written again
        });
    }
#endif
    fading_.push_back(std::move(current_));
}

void StreamAudioOutput::Poll() {
    const auto stalled = [](Playback& playback) {
        const std::uint64_t delivered = playback.feed->delivered.load();
        if (delivered != playback.lastSeen) {
            playback.lastSeen = delivered;
            playback.sinceProgress.restart();
            return false;
        }
        return playback.Lost() || playback.Stalled();
    };
    // Stopped ones end once their fade has been heard, finished ones once
    // their output has had time to play what it held, either once their
    // output is gone.
    for (auto it = fading_.begin(); it != fading_.end();) {
        Playback& playback = **it;
        const bool over = playback.lingering
                              ? playback.sinceFinished.elapsed() >= kLingerMilliseconds
                              : playback.FadeHeard(false);
        if (over || stalled(playback)) {
            std::unique_ptr<Playback> done = std::move(*it);
            it = fading_.erase(it);
            Close(std::move(done));
        } else {
            ++it;
        }
    }
    if (current_ && current_->feed->streamed) {
        TopUp(*current_);
    }
    if (current_) {
        Playback& playback = *current_;
        const bool heard =
            playback.feed->streamed
                ? !playback.supply && playback.Heard() >= playback.end
                : playback.feed->repeatsUntil.load() != kForever &&
                      playback.Heard() >= playback.feed->LastStart() + playback.feed->frames;
        const bool failed = !heard && stalled(playback);
        if (heard || failed) {
            std::unique_ptr<Playback> done = std::move(current_);
            const std::function<void(AudioEnd)> ended = std::move(done->ended);
            const AudioEnd end = !failed                ? AudioEnd::Finished
                                 : done->NeverStarted() ? AudioEnd::NoOutput
                                                        : AudioEnd::Failed;
            if (end == AudioEnd::Finished && done->driver) {
                done->lingering = true;
                done->sinceFinished.start();
                fading_.push_back(std::move(done));
            } else {
                Close(std::move(done));
            }
            if (ended) {
                ended(end);  // may start the next playback
            }
        }
    }
    if (!current_ && fading_.empty()) {
        poll_->stop();
    }
    // Threads that have closed their stream are done with.
    for (auto it = closing_.begin(); it != closing_.end();) {
        if (it->done->load()) {
            it->thread.join();
            it = closing_.erase(it);
        } else {
            ++it;
        }
    }
    if (!closing_.empty()) {
        poll_->start();
    }
}

void StreamAudioOutput::Close(std::unique_ptr<Playback> playback) {
    if (!playback) {
        return;
    }
    auto done = std::make_shared<std::atomic<bool>>(false);
#ifdef TOKS_PULSE_STREAM
    if (playback->pulse) {
        closing_.push_back({std::thread([pulse = std::move(playback->pulse), done]() mutable {
                                pulse.reset();
                                done->store(true);
                            }),
                            done});
        return;
    }
#endif
    if (!playback->driver) {
        return;
    }
    closing_.push_back(
        {std::thread([driver = std::move(playback->driver), feed = playback->feed, done]() mutable {
             driver.reset();
             done->store(true);
         }),
         done});
}
