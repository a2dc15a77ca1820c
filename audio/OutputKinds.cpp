// The one place the output is chosen: on Linux a PulseAudio stream of the
// program's own (PipeWire's server takes it too), then FluidSynth's drivers;
// elsewhere FluidSynth's drivers alone.
#include "audio/FluidDriver.h"
#include "audio/OutputStream.h"

#ifdef TOKS_PULSE_STREAM
#include "audio/PulseStream.h"
#endif

namespace {

constexpr OutputKind kOutputKinds[] = {
#ifdef TOKS_PULSE_STREAM
    {"pulseaudio-stream", &PulseStream::Open},
#endif
    {"fluidsynth", &FluidDriver::Open},
};

}  // namespace

std::span<const OutputKind> OutputKinds() {
    return kOutputKinds;
}
