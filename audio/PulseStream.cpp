#include "audio/PulseStream.h"

#include <pulse/context.h>
#include <pulse/proplist.h>
#include <pulse/stream.h>
#include <pulse/thread-mainloop.h>
#include <pulse/timeval.h>

#include <algorithm>

#include "sound/synthesizer.h"

namespace {

// The server's samples: what the renderer gives, as floats.
constexpr pa_sample_spec kSpec{PA_SAMPLE_FLOAT32NE, sound::kSampleRate, sound::kChannels};
constexpr std::size_t kFrameBytes = sizeof(float) * sound::kChannels;
// The server asks for more whenever this much has been played.
constexpr pa_usec_t kRequestUsec = 20'000;
// What one fill gives at most.
constexpr int kChunkFrames = 4096;
// What a rewrite writes at once: the fade and some silence after it, so the
// fade is there before the server comes to it.
constexpr int kRewriteFrames = sound::kSampleRate / 10;

// Holds the loop's lock for a scope.
class Locked {
public:
    explicit Locked(pa_threaded_mainloop* loop) : loop_(loop) { pa_threaded_mainloop_lock(loop_); }
    ~Locked() { pa_threaded_mainloop_unlock(loop_); }
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;

private:
    pa_threaded_mainloop* loop_;
};

}  // namespace

PulseStream::PulseStream(OutputFill fill, void* data)
    : fill_(fill),
      data_(data),
      left_(kChunkFrames),
      right_(kChunkFrames),
      interleaved_(static_cast<std::size_t>(kChunkFrames) * sound::kChannels) {}

std::unique_ptr<OutputStream> PulseStream::Open(OutputFill fill, void* data, AudioStart& refusal) {
    std::unique_ptr<PulseStream> stream(new PulseStream(fill, data));
    refusal = AudioStart::NoDevice;
    stream->loop_ = pa_threaded_mainloop_new();
    if (stream->loop_ == nullptr || pa_threaded_mainloop_start(stream->loop_) < 0) {
        return nullptr;
    }
    if (!stream->Connect()) {
        return nullptr;  // the destructor takes down what was made
    }
    return stream;
}

bool PulseStream::Connect() {
    const Locked lock(loop_);
    // How mixers show the program and its sound.
    pa_proplist* properties = pa_proplist_new();
    pa_proplist_sets(properties, PA_PROP_APPLICATION_NAME, "ТОКС");
    pa_proplist_sets(properties, PA_PROP_APPLICATION_ICON_NAME, "org.toks.toks");
    pa_proplist_sets(properties, PA_PROP_MEDIA_ROLE, "music");
    pa_mainloop_api* api = pa_threaded_mainloop_get_api(loop_);
    context_ = pa_context_new_with_proplist(api, "ТОКС", properties);
    pa_proplist_free(properties);
    if (context_ == nullptr) {
        return false;
    }
    pa_context_set_state_callback(context_, OnContextState, this);
    if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOFLAGS, nullptr) < 0) {
        return false;
    }
    // The stream must be playing within the start limit, or it has failed.
    timeval deadline{};
    pa_timeval_add(pa_gettimeofday(&deadline), pa_usec_t{kStartLimitMs} * 1000);
    startLimit_ = api->time_new(api, &deadline, OnStartLimit, this);
    // A server that is not there says so at once, and the caller tries
    // another output; one that is there but slow to answer (or stopped) is
    // not waited for beyond a moment: the window goes on, and the stream
    // starts once the server is ready.
    timeval briefly{};
    pa_timeval_add(pa_gettimeofday(&briefly), pa_usec_t{kConnectWaitMs} * 1000);
    pa_time_event* waited = api->time_new(api, &briefly, OnWaitOver, this);
    waitOver_ = false;
    bool connected = true;
    while (!waitOver_) {
        const pa_context_state_t state = pa_context_get_state(context_);
        if (state == PA_CONTEXT_READY) {
            break;
        }
        if (!PA_CONTEXT_IS_GOOD(state)) {
            connected = false;
            break;
        }
        pa_threaded_mainloop_wait(loop_);
    }
    api->time_free(waited);
    return connected && !failed_.load();
}

// Called on the loop's thread, with the loop locked, once the server has
// answered: the stream is made and connected; it asks for its sound when
// the server is ready for it.
void PulseStream::StartStream() {
    stream_ = pa_stream_new(context_, "Рифф", &kSpec, nullptr);
    if (stream_ == nullptr) {
        failed_.store(true);
        return;
    }
    pa_stream_set_state_callback(stream_, OnStreamState, this);
    pa_stream_set_write_callback(stream_, OnWritable, this);
    pa_buffer_attr buffer{};
    buffer.maxlength = static_cast<std::uint32_t>(-1);
    buffer.tlength =
        static_cast<std::uint32_t>(pa_usec_to_bytes(pa_usec_t{kLatencyMs} * 1000, &kSpec));
    buffer.prebuf = static_cast<std::uint32_t>(-1);
    buffer.minreq = static_cast<std::uint32_t>(pa_usec_to_bytes(kRequestUsec, &kSpec));
    buffer.fragsize = static_cast<std::uint32_t>(-1);
    // The latency asked for is the whole path's: the server splits it
    // between the sink and the stream's buffer.
    const auto flags = static_cast<pa_stream_flags_t>(
        PA_STREAM_ADJUST_LATENCY | PA_STREAM_INTERPOLATE_TIMING | PA_STREAM_AUTO_TIMING_UPDATE);
    if (pa_stream_connect_playback(stream_, nullptr, &buffer, flags, nullptr, nullptr) < 0) {
        failed_.store(true);
    }
}

void PulseStream::OnWaitOver(pa_mainloop_api*, pa_time_event*, const timeval*, void* self) {
    auto& own = *static_cast<PulseStream*>(self);
    own.waitOver_ = true;
    pa_threaded_mainloop_signal(own.loop_, 0);
}

void PulseStream::OnStartLimit(pa_mainloop_api* api, pa_time_event* event, const timeval*,
                               void* self) {
    auto& own = *static_cast<PulseStream*>(self);
    api->time_free(event);
    own.startLimit_ = nullptr;
    if (!own.ready_.load()) {
        own.failed_.store(true);
        pa_threaded_mainloop_signal(own.loop_, 0);
    }
}

PulseStream::~PulseStream() {
    if (loop_ == nullptr) {
        return;
    }
    {
        const Locked lock(loop_);
        if (startLimit_ != nullptr) {
            pa_threaded_mainloop_get_api(loop_)->time_free(startLimit_);
        }
        if (stream_ != nullptr) {
            pa_stream_set_state_callback(stream_, nullptr, nullptr);
            pa_stream_set_write_callback(stream_, nullptr, nullptr);
            pa_stream_disconnect(stream_);
            pa_stream_unref(stream_);
        }
        if (context_ != nullptr) {
            pa_context_set_state_callback(context_, nullptr, nullptr);
            pa_context_disconnect(context_);
            pa_context_unref(context_);
        }
    }
    pa_threaded_mainloop_stop(loop_);
    pa_threaded_mainloop_free(loop_);
}

void PulseStream::OnContextState(pa_context* context, void* self) {
    auto& stream = *static_cast<PulseStream*>(self);
    const pa_context_state_t state = pa_context_get_state(context);
    if (!PA_CONTEXT_IS_GOOD(state)) {
        stream.failed_.store(true);
    } else if (state == PA_CONTEXT_READY && stream.stream_ == nullptr) {
        stream.StartStream();
    }
    pa_threaded_mainloop_signal(stream.loop_, 0);
}

void PulseStream::OnStreamState(pa_stream* stream, void* self) {
    auto& own = *static_cast<PulseStream*>(self);
    const pa_stream_state_t state = pa_stream_get_state(stream);
    if (!PA_STREAM_IS_GOOD(state)) {
        own.failed_.store(true);
    } else if (state == PA_STREAM_READY) {
        own.ready_.store(true);
    }
    pa_threaded_mainloop_signal(own.loop_, 0);
}

void PulseStream::OnWritable(pa_stream*, std::size_t bytes, void* self) {
    static_cast<PulseStream*>(self)->Write(bytes);
}

// Called with the loop locked: by the server's requests on the loop's
// thread, and by a rewrite.
void PulseStream::Write(std::size_t bytes) {
    if (stream_ == nullptr || !ready_.load()) {
        return;  // the server has not taken the stream yet: it asks when it has
    }
    std::size_t frames = bytes / kFrameBytes;
    while (frames > 0 && !failed_.load()) {
        const int chunk = static_cast<int>(std::min<std::size_t>(frames, kChunkFrames));
        fill_(data_, chunk, left_.data(), right_.data());
        for (int i = 0; i < chunk; ++i) {
            interleaved_[2 * static_cast<std::size_t>(i)] = left_[static_cast<std::size_t>(i)];
            interleaved_[2 * static_cast<std::size_t>(i) + 1] = right_[static_cast<std::size_t>(i)];
        }
        // Frames go where the count says: after a rewrite, over what the
        // server held there.
        if (pa_stream_write(
                stream_, interleaved_.data(), static_cast<std::size_t>(chunk) * kFrameBytes,
                nullptr, static_cast<std::int64_t>(written_ * kFrameBytes), PA_SEEK_ABSOLUTE) < 0) {
            failed_.store(true);
            return;
        }
        written_ += static_cast<std::uint64_t>(chunk);
        frames -= static_cast<std::size_t>(chunk);
    }
}

std::uint64_t PulseStream::HeardFrameLocked() {
    pa_usec_t time = 0;
    if (stream_ == nullptr || !ready_.load() || pa_stream_get_time(stream_, &time) < 0) {
        return 0;
    }
    std::uint64_t heard = time * sound::kSampleRate / 1'000'000;
    // The server's clock runs on while the stream waits for its sink (a
    // sink that holds a second or more takes the stream's sound only once
    // what it holds has played) or has run dry; the ear is then no further
    // than what the server has taken from the stream.
    const pa_timing_info* timing = pa_stream_get_timing_info(stream_);
    if (timing != nullptr && !timing->playing && !timing->read_index_corrupt &&
        timing->read_index >= 0) {
        heard = std::min<std::uint64_t>(
            heard, static_cast<std::uint64_t>(timing->read_index) / kFrameBytes);
    }
    return std::min(heard, written_);
}

std::uint64_t PulseStream::HeardFrame() {
    const Locked lock(loop_);
    // What was written twice the latency ago has been heard, should the
    // server's timing stall: the latency asked for, or the server's own when
    // its output holds more.
    const std::uint64_t surelyHeard =
        2 * std::max<std::uint64_t>(sound::kSampleRate * kLatencyMs / 1000, LatencyFramesLocked());
    heard_ =
        std::max({heard_, HeardFrameLocked(), written_ > surelyHeard ? written_ - surelyHeard : 0});
    return heard_;
}

std::uint64_t PulseStream::SinkLatencyFramesLocked() {
    const pa_timing_info* timing =
        stream_ != nullptr ? pa_stream_get_timing_info(stream_) : nullptr;
    if (timing == nullptr || timing->sink_usec == 0) {
        return 0;
    }
    return timing->sink_usec * sound::kSampleRate / 1'000'000;
}

std::uint64_t PulseStream::LatencyFrames() {
    const Locked lock(loop_);
    return LatencyFramesLocked();
}

std::uint64_t PulseStream::LatencyFramesLocked() {
    const std::uint64_t heard = HeardFrameLocked();
    return (written_ > heard ? written_ - heard : 0) + SinkLatencyFramesLocked();
}

std::optional<std::uint64_t> PulseStream::Rewrite(
    const std::function<void(std::uint64_t)>& restartAt) {
    const Locked lock(loop_);
    constexpr std::uint64_t kMargin = sound::kSampleRate * kRewriteMarginMs / 1000;
    const std::uint64_t heard = HeardFrameLocked();
    const std::uint64_t from =
        std::min(written_, heard + std::max(kMargin, SinkLatencyFramesLocked()));
    restartAt(from);
    written_ = from;
    Write(static_cast<std::size_t>(kRewriteFrames) * kFrameBytes);
    return from;
}
