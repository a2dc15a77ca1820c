// What the Practice window keeps between runs: its settings (the tempo, the
// loop, the count-in, the metronome, the trainer, the band and the mixer),
// in the settings file's section [practice] by the names the riff library
// keeps a riff's own settings by (library/practice_values.h), and the drum
// feel the player chose, offered again while the drums are off.
#pragma once

#include <QString>

#include "riffs/backing.h"
#include "sound/practice_plan.h"

struct PracticeChoice {
    sound::PracticeSettings settings;
    // The feel the player last chose, or none before the first choice:
    // the riff's style's is offered then.
    const riffs::DrumFeel* drumFeel = nullptr;

    friend bool operator==(const PracticeChoice&, const PracticeChoice&) = default;
};

// The choice kept in the user's settings file; the defaults for anything
// missing, unknown or out of range, and for everything when the file cannot
// be read (which the Main window tells as it starts).
PracticeChoice LoadPracticeChoice();
// Keeps the choice in the settings file, with the other settings there;
// false and, in `problem`, the message that says why when it could not.
bool StorePracticeChoice(const PracticeChoice& choice, QString* problem = nullptr);
