// The audio module's contents: rendering with FluidSynth and playing with Qt
// Multimedia. The program reaches them through the loaded module only; test
// programs may link them in.
#pragma once

#include "shell/AudioModule.h"

AudioModule& AudioModuleInstance();
