// Sound through the audio drivers FluidSynth brings: WASAPI, DirectSound or
// WaveOut on Windows; on Linux the fallback when no PulseAudio server takes
// our own stream (FluidSynth's PulseAudio, PipeWire or ALSA driver). The
// driver's thread calls the fill for every period.
#pragma once

#include <fluidsynth.h>

#include <memory>

#include "audio/AudioModule.h"

class FluidDriver {
public:
    // Called by the driver's thread for every period, as FluidSynth's
    // fluid_audio_func_t is.
    using Fill = int (*)(void* data, int length, int nfx, float* fx[], int nout, float* out[]);

    // FluidSynth's buffer, in frames: what a driver holds ahead of what is
    // heard. Their largest.
    static constexpr int kBufferFrames = 8192;
    // Periods of WASAPI's buffer: at a 10 ms device period, 0.4 s. Under Wine
    // with 2 the riff stumbled on every play, with 16 on one play in three,
    // with 40 on the first play after a cold start only; the first sound
    // still comes 0.06-0.17 s after the key.
    static constexpr int kWasapiPeriods = 40;

    // Opens the first driver that opens and starts it; Failed without
    // FluidSynth, NoDevice when no driver opens.
    static AudioStart Open(Fill fill, void* data, std::unique_ptr<FluidDriver>& driver);
    // Stops the driver's thread, which waits for its last period: not to be
    // called on the window's thread.
    ~FluidDriver();
    FluidDriver(const FluidDriver&) = delete;
    FluidDriver& operator=(const FluidDriver&) = delete;

private:
    FluidDriver() = default;
    fluid_settings_t* settings_ = nullptr;
    fluid_audio_driver_t* driver_ = nullptr;
};
