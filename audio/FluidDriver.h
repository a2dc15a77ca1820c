// Sound through the audio drivers FluidSynth brings: WASAPI, DirectSound or
// WaveOut on Windows; on Linux the fallback when no PulseAudio server takes
// our own stream (FluidSynth's PulseAudio, PipeWire or ALSA driver). The
// driver's thread calls the fill for every period; what is heard is reckoned
// from what it took and when.
#pragma once

#include <fluidsynth.h>

#include <atomic>
#include <cstdint>
#include <memory>

#include "audio/OutputStream.h"

class FluidDriver final : public OutputStream {
public:
    // FluidSynth's buffer, in frames: what a driver holds ahead of what is
    // heard. Their largest.
    static constexpr int kBufferFrames = 8192;
    // Periods of WASAPI's buffer: at a 10 ms device period, 0.4 s. Under Wine
    // with 2 the riff stumbled on every play, with 16 on one play in three,
    // with 40 on the first play after a cold start only; the first sound
    // still comes 0.06-0.17 s after the key.
    static constexpr int kWasapiPeriods = 40;
    // What the drivers hold ahead of what is heard: the period being written
    // and the sound server's buffer and sink. PulseAudio reports about 110 ms
    // of buffer and 65 ms of sink for such streams, besides the 186 ms period.
    static constexpr std::uint64_t kHeldFrames = 2 * kBufferFrames;
    // How long a finished stream goes on giving silence: an output may hold
    // more than the driver knows of (a Bluetooth or network sink behind the
    // system's mixer, or behind Wine's PulseAudio driver, holds a second or
    // more), and closing the stream drops what it still holds.
    static constexpr int kLingerMilliseconds = 2500;

    // Opens the first driver that opens and starts it; Failed without
    // FluidSynth, NoDevice when no driver opens. A driver may never come
    // back from opening or failing (FluidSynth's WaveOut driver, cleaning up
    // after a device that did not open, can wait for ever): not to be called
    // on the window's thread.
    static std::unique_ptr<OutputStream> Open(OutputFill fill, void* data, AudioStart& refusal);
    // Stops the driver's thread, which waits for its last period.
    ~FluidDriver() override;
    FluidDriver(const FluidDriver&) = delete;
    FluidDriver& operator=(const FluidDriver&) = delete;

    // Between two periods taken, the ear moves on at the sample rate.
    std::uint64_t HeardFrame() override;
    std::uint64_t LatencyFrames() override { return kHeldFrames; }
    bool Failed() override { return false; }
    bool Started() override { return true; }
    bool TellsHeard() const override { return false; }
    int LingerMilliseconds() const override { return kLingerMilliseconds; }

private:
    FluidDriver(OutputFill fill, void* data, std::uint64_t leadIn)
        : fill_(fill), data_(data), leadIn_(leadIn), leadInLeft_(leadIn) {}
    // FluidSynth's fluid_audio_func_t.
    static int OnPeriod(void* self, int length, int nfx, float* fx[], int nout, float* out[]);

    OutputFill fill_;
    void* data_;
    fluid_settings_t* settings_ = nullptr;
    fluid_audio_driver_t* driver_ = nullptr;
    // Silence given ahead of the fill's sound, and what is left to give.
    std::uint64_t leadIn_;
    std::uint64_t leadInLeft_;  // the driver's thread's own
    // What the driver has taken, silence ahead included, and when (steady
    // clock, microseconds); only the driver's thread writes them.
    std::atomic<std::uint64_t> taken_{0};
    std::atomic<std::int64_t> takenAtMicros_{0};
    std::uint64_t heard_ = 0;  // never goes back
};
