// The audio module's contents: rendering and playing with FluidSynth. The program reaches them
// through the loaded module only; test programs may link them in.
#pragma once

#include "audio/AudioModule.h"

AudioModule& AudioModuleInstance();
