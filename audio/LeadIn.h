// The silence a stream through FluidSynth's drivers starts with, ahead of
// the riff; what is heard is counted from after it. Under Wine a stream
// through its PulseAudio driver into a sink that holds over a second (as a
// Bluetooth or network output does) lost its first 0.8 s, whatever it
// carried: the riff's first chord came short. Its native clients lose
// nothing there, and neither do the drivers on a fast sink, so the silence
// is given under Wine only, where a play then starts a second later; on
// Windows itself the first sound keeps its 0.06-0.17 s. One file per system
// says which.
#pragma once

#include <cstdint>

std::uint64_t LeadInFrames();
