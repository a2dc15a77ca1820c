#include "audio/LeadIn.h"

// FluidSynth's drivers here (PulseAudio, PipeWire, ALSA) keep a stream's
// start.
std::uint64_t LeadInFrames() {
    return 0;
}
