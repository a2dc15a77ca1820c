// The audio output of the program: rendered riffs played through the first
// kind of output that opens (OutputKinds: on Linux a PulseAudio stream of
// its own, else FluidSynth's drivers). Every playback opens an output of its
// own, on a thread of its own that pulls the samples, so a busy window never
// makes the sound stop short, and a sound server that was restarted, even
// under another address, is simply used by the next playback. The window's
// thread never waits for an output: outputs are opened and closed beside
// it, and one that does not open within a bound is given up (and told as no
// output) rather than waited for. Made on the first play only, so a run
// without listening never opens the audio system.
#pragma once

#include <QElapsedTimer>
#include <QObject>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <thread>
#include <vector>

#include "audio/AudioModule.h"
#include "audio/FluidDriver.h"
#include "audio/OutputStream.h"

class QTimer;

// How long the window's side gives an output.
struct OutputTimings {
    // A play waits this long for its output to open, so that one that opens
    // or fails at once is told at once; then it goes on, and the output opens
    // in the background.
    int openWaitMilliseconds = 100;
    // An output that has not opened by then is given up: the play ends as
    // without output, and the next play tries again.
    int openLimitMilliseconds = 3000;
    // Outputs being closed are waited for this long at exit, and watched for
    // this long meanwhile; then an output that never lets go is left to
    // itself.
    int closeLimitMilliseconds = 2500;
};

class StreamAudioOutput {
public:
    explicit StreamAudioOutput(std::span<const OutputKind> kinds = OutputKinds(),
                               OutputTimings timings = {});
    // Lets a fade that is under way finish, briefly, then ends every playback.
    ~StreamAudioOutput();
    StreamAudioOutput(const StreamAudioOutput&) = delete;
    StreamAudioOutput& operator=(const StreamAudioOutput&) = delete;

    // See AudioPlayer.
    AudioStart Play(const sound::Audio& audio, const AudioLoop& loop,
                    std::function<void(AudioEnd)> ended);
    AudioStart PlayStream(AudioSupply supply, std::function<void(AudioEnd)> ended);
    std::uint64_t HeardFrame();
    void SetLooping(bool looping);
    void Stop();

    // FluidSynth's drivers' buffer, in frames: what a stream holds ahead of
    // what is heard. Their largest; the PulseAudio stream keeps more (see
    // PulseStream).
    static constexpr int kBufferFrames = FluidDriver::kBufferFrames;
    // A stream asks for its next piece once what it has taken comes this
    // close to where the piece starts: the period one write takes, and a
    // margin for a window thread that is late to ask.
    static constexpr std::uint64_t kStreamLeadFrames = 3 * kBufferFrames;
    // What FluidSynth's drivers hold ahead of what is heard.
    static constexpr std::uint64_t kHeldFrames = FluidDriver::kHeldFrames;

    // Playbacks whose output is being opened or closed beside the window,
    // for tests.
    int OutputsBeingClosed() const { return static_cast<int>(closing_.size()); }

private:
    struct Playback;
    struct Opening;
    // Opens the output for the playback and makes it the current one.
    AudioStart Open(std::unique_ptr<Playback> playback);
    // The output of the current playback, once its opening has ended: false
    // when it could not be opened (the playback then ends as without output).
    bool TakeOpened(Playback& playback);
    // Gives a stream the pieces it is soon to reach, and frees those it has
    // passed.
    void TopUp(Playback& playback);
    void Poll();
    // Ends a playback's output away from the window's thread: closing it
    // waits for the output's last write.
    void Close(std::unique_ptr<Playback> playback);

    std::span<const OutputKind> kinds_;
    OutputTimings timings_;
    std::unique_ptr<Playback> current_;
    // Stopped playbacks still sounding their fade, and finished ones whose
    // output still plays what it holds.
    std::vector<std::unique_ptr<Playback>> fading_;
    struct Closing {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
        QElapsedTimer since;
    };
    std::vector<Closing> closing_;
    // Receiver of the clean-up timers; gone with this object, so no late
    // call reaches it.
    QObject context_;
    QTimer* poll_ = nullptr;
};
