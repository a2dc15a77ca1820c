// The Practice window's settings as the library keeps them: one text per
// name, so a later setting (a drum feel, a bass, a mixer) is one more name
// and no change of the file. The names:
//
//   tempo           30..300 quarter notes a minute
//   loop            "1" or "0", as the other switches
//   count-in, metronome, trainer
//   trainer-start, trainer-step, trainer-passes, trainer-target
//
// A value that is missing, not a number or out of range leaves the
// setting as the caller had it.
#pragma once

#include "library/library.h"
#include "sound/practice_plan.h"

namespace library {

SettingValues ValuesOf(const sound::PracticeSettings& settings);

// The settings with the values applied over `defaults`.
sound::PracticeSettings ApplyValues(const SettingValues& values,
                                    sound::PracticeSettings defaults = {});

}  // namespace library
