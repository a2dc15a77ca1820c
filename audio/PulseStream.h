// A playback stream of its own on the PulseAudio server (which PipeWire also
// serves). FluidSynth's driver gives a stream one period of at most 186 ms
// and half of that goes to the sink, so a machine that stops the program for
// 100 ms, as a loaded virtual machine does, runs it dry: an audible gap. This
// stream keeps 400 ms, and a stop still sounds at once: what the stream
// holds beyond what is being heard is written anew, so the fade-out starts
// some 40 ms after the stop instead of behind the whole buffer. It also tells
// which frame is being heard, from the server's own timing.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "audio/OutputStream.h"

struct pa_threaded_mainloop;
struct pa_context;
struct pa_stream;
struct pa_mainloop_api;
struct pa_time_event;
struct timeval;

class PulseStream final : public OutputStream {
public:
    // The stream's total latency: the sink's part, the stream's buffer on the
    // server, and its requests.
    static constexpr int kLatencyMs = 400;
    // What is heard after a stop before the rewritten sound: the server's
    // round trip and the part of the sink it cannot take back.
    static constexpr int kRewriteMarginMs = 40;

    // Connects to the default server (PULSE_SERVER, or the session's) and
    // starts playing; empty, with NoDevice, when there is no server. The connection is the
    // stream's own, so a server that has restarted since, even at another
    // address, is the one used. A server that is there but does not answer
    // (stopped, or hung) is waited for kConnectWaitMs at most: the stream
    // is given at once and starts when the server is ready, or has Failed
    // once kStartLimitMs have passed without that.
    static std::unique_ptr<OutputStream> Open(OutputFill fill, void* data, AudioStart& refusal);
    static constexpr int kConnectWaitMs = 100;
    static constexpr int kStartLimitMs = 3000;
    // Ends the stream at once: what it holds is dropped.
    ~PulseStream() override;
    PulseStream(const PulseStream&) = delete;
    PulseStream& operator=(const PulseStream&) = delete;

    // The frame being heard now, counted from the stream's start: the
    // server's word, and at least what was written twice the latency ago,
    // should the server's timing stall.
    std::uint64_t HeardFrame() override;
    // What the server holds between what was written and what is heard: the
    // stream's buffer and the sink's, as it last told. An output such as
    // Bluetooth or a network sink holds a second or more, whatever the
    // stream asked for.
    std::uint64_t LatencyFrames() override;
    // The connection or the stream has failed: nothing more will be heard.
    bool Failed() override { return failed_.load(); }
    // The server has taken the stream: it is playing or about to.
    bool Started() override { return ready_.load(); }
    bool TellsHeard() const override { return true; }
    // Takes back what the stream holds beyond a margin after the frame being
    // heard, or beyond what the sink already holds, whichever is later (a
    // sink may not give back what it holds: a Bluetooth or network sink
    // plays it out): `restartAt` is called with the frame from which the
    // sound is written anew (it moves the fill there), and the fill goes on
    // from it at once. Returns that frame.
    std::optional<std::uint64_t> Rewrite(
        const std::function<void(std::uint64_t)>& restartAt) override;

private:
    PulseStream(OutputFill fill, void* data);
    bool Connect();
    void StartStream();
    void Write(std::size_t bytes);
    // The server's word on the frame being heard; 0 until it has told its
    // timing.
    std::uint64_t HeardFrameLocked();
    std::uint64_t LatencyFramesLocked();
    // The sink's own part of the latency, in frames.
    std::uint64_t SinkLatencyFramesLocked();

    static void OnContextState(pa_context* context, void* self);
    static void OnStreamState(pa_stream* stream, void* self);
    static void OnWritable(pa_stream* stream, std::size_t bytes, void* self);
    static void OnWaitOver(pa_mainloop_api* api, pa_time_event* event, const timeval* time,
                           void* self);
    static void OnStartLimit(pa_mainloop_api* api, pa_time_event* event, const timeval* time,
                             void* self);

    OutputFill fill_;
    void* data_;
    pa_threaded_mainloop* loop_ = nullptr;
    pa_context* context_ = nullptr;
    pa_stream* stream_ = nullptr;
    std::atomic<bool> failed_{false};
    std::atomic<bool> ready_{false};
    // Only touched with the loop locked.
    pa_time_event* startLimit_ = nullptr;
    bool waitOver_ = false;
    // Frames written so far, in the stream's own count (the server's write
    // index): only touched with the loop locked.
    std::uint64_t written_ = 0;
    std::uint64_t heard_ = 0;  // what HeardFrame said last: never goes back
    std::vector<float> left_;
    std::vector<float> right_;
    std::vector<float> interleaved_;
};
