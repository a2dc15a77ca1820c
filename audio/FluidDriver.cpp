#include "audio/FluidDriver.h"

#include <exception>
#include <string_view>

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

}  // namespace

AudioStart FluidDriver::Open(Fill fill, void* data, std::unique_ptr<FluidDriver>& driver) {
    const fluid::Library* library = nullptr;
    try {
        library = &fluid::Load();
    } catch (const std::exception&) {
        return AudioStart::Failed;
    }
    std::unique_ptr<FluidDriver> opened(new FluidDriver);
    opened->settings_ = library->new_fluid_settings();
    if (opened->settings_ == nullptr) {
        return AudioStart::Failed;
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
        opened->driver_ = library->new_fluid_audio_driver2(settings, fill, data);
        if (opened->driver_ != nullptr) {
            driver = std::move(opened);
            return AudioStart::Playing;
        }
    }
    return AudioStart::NoDevice;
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
