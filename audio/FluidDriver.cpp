#include "audio/FluidDriver.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <string_view>

#include "audio/LeadIn.h"
#include "sound/fluid_library.h"
#include "sound/synthesizer.h"

namespace {

namespace fluid = sound::fluid;

// FluidSynth's drivers tried, in order, until one opens (on Linux, after a
// PulseAudio stream of our own).
#ifdef _WIN32
constexpr const char* kDrivers[] = {"wasapi", "dsound", "waveout"};
#else
constexpr const char* kDrivers[] = {"pulseaudio", "pipewire", "alsa"};
#endif

std::int64_t NowMicros() {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

std::unique_ptr<OutputStream> FluidDriver::Open(OutputFill fill, void* data, AudioStart& refusal) {
    const fluid::Library* library = nullptr;
    try {
        library = &fluid::Load();
    } catch (const std::exception&) {
        refusal = AudioStart::Failed;
        return nullptr;
    }
    std::unique_ptr<FluidDriver> opened(new FluidDriver(fill, data, LeadInFrames()));
    opened->settings_ = library->new_fluid_settings();
    if (opened->settings_ == nullptr) {
        refusal = AudioStart::Failed;
        return nullptr;
    }
    fluid_settings_t* settings = opened->settings_;
    library->fluid_settings_setnum(settings, "synth.sample-rate", sound::kSampleRate);
    library->fluid_settings_setint(settings, "audio.period-size", kBufferFrames);
    // PulseAudio keeps the whole buffer for the stream, rather than sharing
    // its length with the sink: a sound server that is itself late on a busy
    // machine then still finds the samples it needs.
    library->fluid_settings_setint(settings, "audio.pulseaudio.adjust-latency", 0);
    for (const char* name : kDrivers) {
        if (library->fluid_settings_setstr(settings, "audio.driver", name) != FLUID_OK) {
            continue;  // not built into this FluidSynth
        }
        // WASAPI shares the device at the device's own period (10 ms on most
        // systems and under Wine) and ignores period-size: two such periods
        // ran dry on a busy machine and the riff stumbled, so its buffer is
        // given kWasapiPeriods of them.
        library->fluid_settings_setint(settings, "audio.periods",
                                       std::string_view(name) == "wasapi" ? kWasapiPeriods : 2);
        fluid::ClearError();
        opened->driver_ = library->new_fluid_audio_driver2(settings, OnPeriod, opened.get());
        if (opened->driver_ != nullptr) {
            return opened;
        }
    }
    refusal = AudioStart::NoDevice;
    return nullptr;
}

FluidDriver::~FluidDriver() {
    const fluid::Library& library = fluid::Load();  // loaded, as a driver was made
    if (driver_ != nullptr) {
        library.delete_fluid_audio_driver(driver_);
    }
    if (settings_ != nullptr) {
        library.delete_fluid_settings(settings_);
    }
}

int FluidDriver::OnPeriod(void* self, int length, int /*nfx*/, float* /*fx*/[], int nout,
                          float* out[]) {
    auto& own = *static_cast<FluidDriver*>(self);
    if (nout < 2 || length <= 0) {
        return FLUID_OK;  // every driver here is stereo
    }
    const int silent = static_cast<int>(std::min<std::uint64_t>(own.leadInLeft_, length));
    std::fill(out[0], out[0] + silent, 0.0f);
    std::fill(out[1], out[1] + silent, 0.0f);
    own.leadInLeft_ -= static_cast<std::uint64_t>(silent);
    if (silent < length) {
        own.fill_(own.data_, length - silent, out[0] + silent, out[1] + silent);
    }
    own.takenAtMicros_.store(NowMicros(), std::memory_order_relaxed);
    own.taken_.fetch_add(static_cast<std::uint64_t>(length), std::memory_order_release);
    return FLUID_OK;
}

std::uint64_t FluidDriver::HeardFrame() {
    const std::uint64_t taken = taken_.load(std::memory_order_acquire);
    if (taken == 0) {
        return 0;
    }
    const std::int64_t since =
        std::max<std::int64_t>(NowMicros() - takenAtMicros_.load(std::memory_order_relaxed), 0);
    const std::uint64_t moved = static_cast<std::uint64_t>(since) * sound::kSampleRate / 1'000'000;
    // In the driver's frames, then in the fill's: the silence ahead is
    // heard first.
    const std::uint64_t heard =
        std::min(taken, (taken > kHeldFrames ? taken - kHeldFrames : 0) + moved);
    heard_ = std::max(heard_, heard > leadIn_ ? heard - leadIn_ : 0);
    return heard_;
}
