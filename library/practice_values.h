// The Practice window's settings as the library keeps them: one text per
// name, so a later setting is one more name and no change of the file. The
// names:
//
//   tempo           30..300 quarter notes a minute
//   loop            "1" or "0", as the other switches
//   count-in, metronome, trainer
//   trainer-start, trainer-step, trainer-passes, trainer-target
//   count-in-bars   1 or 2
//   clicks-per-beat the metronome's clicks a quarter: 1, 2 (eighths) or 4
//   drums           "off", or the id of a drum feel (riffs::kDrumFeels)
//   bass            a switch
//   guitar-volume, bass-volume, drums-volume, click-volume   0..100
//   guitar-muted, bass-muted, drums-muted, click-muted       switches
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
