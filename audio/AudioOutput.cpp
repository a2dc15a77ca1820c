#include "audio/AudioOutput.h"

#include <QTimer>

#include <algorithm>
#include <array>
#include <chrono>
#include <condition_variable>
#include <limits>
#include <mutex>

#include "audio/Handover.h"
#include "audio/Mix.h"

namespace {

// A stream that takes nothing for this long (beyond what its output holds)
// has lost its output (the sound server went away).
constexpr qint64 kStallMilliseconds = 1500;
constexpr int kPollMilliseconds = 20;
// How long the program waits at exit for a fade under way.
constexpr int kExitFadeMilliseconds = 300;

// A stream keeps the pieces it has passed this long: a stop may write the
// sound again from shortly after the frame being heard.
constexpr std::uint64_t kKeptFrames = sound::kSampleRate;
// The most pieces a stream holds at once: passes of a riff a tenth of a
// second long, with a release of two seconds, hold some thirty.
constexpr std::size_t kMostPieces = 64;

constexpr std::uint64_t kForever = std::numeric_limits<std::uint64_t>::max();

struct Piece {
    std::shared_ptr<const sound::Audio> audio;
    std::uint64_t start = 0;
};

// What the output's thread reads: the samples, the repeats, the pieces of a
// stream, and how far it got. Only that thread writes `delivered` and the
// fade's start (and a PulseAudio stream's rewrite after a stop, which holds
// that thread off meanwhile); the window's thread asks for the fade, moves
// the repeats' bounds and hands the pieces over.
struct Feed {
    std::vector<std::int16_t> samples;
    std::uint64_t frames = 0;
    // See MixInput.
    std::uint64_t period = 0;
    std::atomic<std::uint64_t> repeatsFrom{0};
    std::atomic<std::uint64_t> repeatsUntil{0};
    std::atomic<std::uint64_t> delivered{0};
    std::atomic<bool> stopping{false};
    bool fading = false;  // the output's thread's own
    std::uint64_t fadeStart = 0;

    // A stream of pieces instead of the samples above. The window's thread
    // makes the pieces and hands them over; the output's thread keeps them
    // while they sound and hands them back once passed, to be freed on the
    // window's thread: it neither waits nor frees.
    bool streamed = false;
    Handover<Piece*, kMostPieces> incoming;
    Handover<Piece*, kMostPieces> passed;
    std::array<Piece*, kMostPieces> live{};  // the output's thread's own
    std::size_t liveCount = 0;
    std::array<MixPiece, kMostPieces> mixing{};
    std::size_t given = 0;  // the window's: handed over and not yet freed

    Feed() = default;
    Feed(const Feed&) = delete;
    Feed& operator=(const Feed&) = delete;
    // Once no output pulls from it.
    ~Feed() {
        Piece* piece = nullptr;
        while (incoming.Take(piece) || passed.Take(piece)) {
            delete piece;
        }
        for (std::size_t i = 0; i < liveCount; ++i) {
            delete live[i];
        }
    }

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

// Called by the output's thread for every period: the next frames of the
// audio, or silence after it.
void FillPeriod(void* data, int frames, float* left, float* right) {
    Feed& feed = *static_cast<Feed*>(data);
    const std::uint64_t position = feed.delivered.load(std::memory_order_relaxed);
    if (!feed.fading && feed.stopping.load(std::memory_order_acquire)) {
        feed.fading = true;
        feed.fadeStart = position;
    }
    if (feed.streamed) {
        Piece* piece = nullptr;
        while (feed.liveCount < feed.live.size() && feed.incoming.Take(piece)) {
            feed.live[feed.liveCount++] = piece;
        }
        for (std::size_t i = 0; i < feed.liveCount; ++i) {
            feed.mixing[i] = {feed.live[i]->audio->samples, feed.live[i]->start};
        }
    }
    MixInput input;
    input.samples = feed.samples;
    input.period = feed.period;
    input.repeatsFrom = feed.repeatsFrom.load(std::memory_order_acquire);
    input.repeatsUntil = feed.repeatsUntil.load(std::memory_order_acquire);
    input.pieces =
        std::span<const MixPiece>(feed.mixing.data(), feed.streamed ? feed.liveCount : 0);
    if (feed.fading) {
        input.fadeStart = feed.fadeStart;
    }
    MixPeriod(input, position, frames, left, right);
    const std::uint64_t end = position + static_cast<std::uint64_t>(frames);
    feed.delivered.store(end, std::memory_order_release);
    // The pieces passed long enough go back to be freed.
    for (std::size_t i = 0; i < feed.liveCount;) {
        Piece* piece = feed.live[i];
        if (piece->start + piece->audio->Frames() + kKeptFrames <= end && feed.passed.Put(piece)) {
            feed.live[i] = feed.live[--feed.liveCount];
        } else {
            ++i;
        }
    }
}

}  // namespace

// An output being opened beside the window's thread, and what came of it.
struct StreamAudioOutput::Opening {
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    // Given up by the window: what opens after all is closed at once.
    bool abandoned = false;
    std::unique_ptr<OutputStream> output;
    AudioStart refusal = AudioStart::NoDevice;
};

struct StreamAudioOutput::Playback {
    std::shared_ptr<Feed> feed = std::make_shared<Feed>();
    std::unique_ptr<OutputStream> output;
    // While the output is being opened.
    std::shared_ptr<Opening> opening;
    QElapsedTimer sinceOpening;
    std::function<void(AudioEnd)> ended;
    // Where a stop was asked, and the progress the stall watch goes by.
    std::uint64_t stoppedAt = 0;
    std::uint64_t lastSeen = 0;
    // A finished playback's output kept open for what it holds.
    bool lingering = false;
    QElapsedTimer sinceFinished;
    QElapsedTimer sinceProgress;
    // A stream's: where it gets its pieces, where the next one starts, and
    // where the sound of those given ends.
    AudioSupply supply;
    std::uint64_t nextStart = 0;
    std::uint64_t end = 0;

    std::uint64_t Heard() const { return output ? output->HeardFrame() : 0; }
    // How long the stream may take nothing before its output counts as
    // lost: an output that holds a lot takes its sound in large pieces, a
    // while apart. An output that has not taken the stream yet is not
    // stalled: it has a limit of its own to start within.
    bool Stalled() const {
        return output->Started() &&
               sinceProgress.elapsed() >
                   kStallMilliseconds +
                       static_cast<qint64>(2 * output->LatencyFrames() * 1000 / sound::kSampleRate);
    }
    // The output never took the playback: a server that did not answer,
    // told as a missing output is.
    bool NeverStarted() const { return !output || !output->Started(); }
    bool Lost() const { return output && output->Failed(); }
    // A stopped playback's fade has been heard (at exit, where an output
    // that does not tell what is heard cannot be waited for: given).
    bool FadeHeard(bool exiting) const {
        if (!output) {
            return true;
        }
        return exiting && !output->TellsHeard()
                   ? feed->delivered.load() >= stoppedAt + 2 * kFadeFrames
                   : Heard() >= stoppedAt + kFadeFrames;
    }
};

StreamAudioOutput::StreamAudioOutput(std::span<const OutputKind> kinds, OutputTimings timings)
    : kinds_(kinds), timings_(timings), poll_(new QTimer(&context_)) {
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
    // An output that never lets go (a driver that waits for ever) is left to
    // the end of the program rather than holding its exit up.
    clock.restart();
    while (clock.elapsed() < timings_.closeLimitMilliseconds &&
           std::any_of(closing_.begin(), closing_.end(),
                       [](const Closing& closing) { return !closing.done->load(); })) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    for (Closing& closing : closing_) {
        if (closing.done->load()) {
            closing.thread.join();
        } else {
            closing.thread.detach();
        }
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
    Piece* passed = nullptr;
    while (feed.passed.Take(passed)) {
        delete passed;
        --feed.given;
    }
    const std::uint64_t taken = feed.delivered.load();
    while (playback.supply && playback.nextStart < taken + kStreamLeadFrames &&
           feed.given < kMostPieces) {
        std::optional<AudioPiece> piece = playback.supply();
        if (!piece || !piece->audio) {
            playback.supply = nullptr;  // the stream ends after what it has
            break;
        }
        playback.nextStart = piece->next;
        playback.end = std::max({playback.end, piece->next, piece->start + piece->audio->Frames()});
        // There is room: no more are given than the rings hold.
        feed.incoming.Put(new Piece{std::move(piece->audio), piece->start});
        ++feed.given;
    }
}

std::uint64_t StreamAudioOutput::HeardFrame() {
    if (!current_ || !current_->feed->streamed) {
        return 0;
    }
    return current_->Heard();
}

AudioStart StreamAudioOutput::Open(std::unique_ptr<Playback> playback) {
    // Opened on a thread of its own, which is left to itself should the
    // output never answer; it keeps the feed the output pulls from.
    auto opening = std::make_shared<Opening>();
    std::thread([kinds = kinds_, opening, feed = playback->feed] {
        std::unique_ptr<OutputStream> output;
        AudioStart refusal = AudioStart::NoDevice;
        for (const OutputKind& kind : kinds) {
            output = kind.open(FillPeriod, feed.get(), refusal);
            if (output) {
                break;
            }
        }
        std::unique_lock<std::mutex> lock(opening->mutex);
        if (opening->abandoned) {
            lock.unlock();
            output.reset();  // given up meanwhile: closed here
            return;
        }
        opening->output = std::move(output);
        opening->refusal = refusal;
        opening->done = true;
        opening->ended.notify_all();
    }).detach();

    bool done = false;
    AudioStart refusal = AudioStart::NoDevice;
    {
        std::unique_lock<std::mutex> lock(opening->mutex);
        opening->ended.wait_for(lock, std::chrono::milliseconds(timings_.openWaitMilliseconds),
                                [&opening] { return opening->done; });
        done = opening->done;
        if (done) {
            playback->output = std::move(opening->output);
            refusal = opening->refusal;
        } else {
            playback->opening = opening;
        }
    }
    if (done && !playback->output) {
        return refusal;
    }
    if (done) {
        playback->sinceProgress.start();
    } else {
        playback->sinceOpening.start();
    }
    current_ = std::move(playback);
    poll_->start();
    return AudioStart::Playing;
}

bool StreamAudioOutput::TakeOpened(Playback& playback) {
    bool over = false;
    {
        const std::lock_guard<std::mutex> lock(playback.opening->mutex);
        if (playback.opening->done) {
            playback.output = std::move(playback.opening->output);
            over = true;
        } else if (playback.sinceOpening.elapsed() >= timings_.openLimitMilliseconds) {
            playback.opening->abandoned = true;
            over = true;
        }
    }
    if (over) {
        playback.opening.reset();
        if (playback.output) {
            playback.sinceProgress.start();
        }
    }
    return !over || playback.output;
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
    if (current_->opening) {
        // Nothing was heard yet: an output still opening is given up.
        {
            const std::lock_guard<std::mutex> lock(current_->opening->mutex);
            if (current_->opening->done) {
                current_->output = std::move(current_->opening->output);
            } else {
                current_->opening->abandoned = true;
            }
        }
        current_->opening.reset();
        if (!current_->output) {
            current_.reset();
            return;
        }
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
    // What the output holds is written again, fading, from shortly after
    // what is being heard, where it can take that back.
    Feed& feed = *current_->feed;
    if (const std::optional<std::uint64_t> from =
            current_->output->Rewrite([&feed](std::uint64_t restart) {
                feed.delivered.store(restart);
                feed.fading = false;  // the fade starts where the sound is written again
            })) {
        current_->stoppedAt = *from;
    }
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
        const bool over = playback.lingering ? playback.sinceFinished.elapsed() >=
                                                   playback.output->LingerMilliseconds()
                                             : playback.FadeHeard(false);
        if (over || stalled(playback)) {
            std::unique_ptr<Playback> done = std::move(*it);
            it = fading_.erase(it);
            Close(std::move(done));
        } else {
            ++it;
        }
    }
    if (current_ && current_->opening && !TakeOpened(*current_)) {
        // The output did not open, or not in time: told as a missing one.
        std::unique_ptr<Playback> done = std::move(current_);
        if (done->ended) {
            done->ended(AudioEnd::NoOutput);  // may start the next playback
        }
    }
    if (current_ && current_->feed->streamed) {
        TopUp(*current_);
    }
    if (current_ && !current_->opening) {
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
            if (end == AudioEnd::Finished && done->output->LingerMilliseconds() > 0) {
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
    // Threads that have closed their output are done with; one whose output
    // never lets go is left to itself.
    for (auto it = closing_.begin(); it != closing_.end();) {
        if (it->done->load()) {
            it->thread.join();
            it = closing_.erase(it);
        } else if (it->since.elapsed() >= timings_.closeLimitMilliseconds) {
            it->thread.detach();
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
    if (!playback || !playback->output) {
        return;
    }
    auto done = std::make_shared<std::atomic<bool>>(false);
    QElapsedTimer since;
    since.start();
    closing_.push_back(
        {std::thread([output = std::move(playback->output), feed = playback->feed, done]() mutable {
             output.reset();
             feed.reset();
             done->store(true);
         }),
         done, since});
}
