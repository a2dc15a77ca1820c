// The audio output of the program: rendered riffs played through a
// PulseAudio stream of its own on Linux (PipeWire's server takes it too),
// else through the audio drivers FluidSynth brings (ALSA; WASAPI or
// DirectSound on Windows). Every playback opens a stream of its own, on a
// thread of its own that pulls the samples, so a busy window never makes the
// sound stop short, and a sound server that was restarted, even under another
// address, is simply used by the next playback. Made on the first play only,
// so a run without listening never opens the audio system.
#pragma once

#include <QObject>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "audio/AudioModule.h"
#include "audio/FluidDriver.h"

class QTimer;

class StreamAudioOutput {
public:
    StreamAudioOutput();
    // Lets a fade that is under way finish, briefly, then ends every playback.
    ~StreamAudioOutput();
    StreamAudioOutput(const StreamAudioOutput&) = delete;
    StreamAudioOutput& operator=(const StreamAudioOutput&) = delete;

    AudioStart Play(const sound::Audio& audio, const AudioLoop& loop,
                    std::function<void(AudioEnd)> ended);
    // See Platform::PlayStream and HeardFrame.
    AudioStart PlayStream(AudioSupply supply, std::function<void(AudioEnd)> ended);
    std::uint64_t HeardFrame();
    // See Platform::SetAudioLooping.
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
    // What FluidSynth's drivers hold ahead of what is heard: the period being
    // written and the sound server's buffer and sink. PulseAudio reports about
    // 110 ms of buffer and 65 ms of sink for such streams, besides the 186 ms
    // period. The PulseAudio stream tells what is heard instead.
    static constexpr std::uint64_t kHeldFrames = 2 * kBufferFrames;

private:
    struct Playback;
    // Opens the output for the playback and makes it the current one.
    AudioStart Open(std::unique_ptr<Playback> playback);
    // Gives a stream the pieces it is soon to reach, and lets go of those
    // it has passed.
    void TopUp(Playback& playback);
    void Poll();
    // Ends a playback's stream away from the window's thread: closing it
    // waits for the stream's last write.
    void Close(std::unique_ptr<Playback> playback);

    std::unique_ptr<Playback> current_;
    // Stopped playbacks still sounding their fade.
    std::vector<std::unique_ptr<Playback>> fading_;
    struct Closing {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };
    std::vector<Closing> closing_;
    // Receiver of the clean-up timers; gone with this object, so no late
    // call reaches it.
    QObject context_;
    QTimer* poll_ = nullptr;
};
