// The speed trainer of the practice loop: the riff starts at one tempo and
// rises by a step after every few passes until it reaches the target. A
// target below the start counts down the same way. No Qt, no clock: the
// loop tells it when a pass is over.
#pragma once

#include "riffs/beats.h"

namespace sound {

struct TrainerSettings {
    int startTempo = 80;
    int step = 5;           // BPM, 1 to 50
    int passesPerStep = 2;  // 1 to 99
    int targetTempo = 120;

    friend bool operator==(const TrainerSettings&, const TrainerSettings&) = default;
};

inline constexpr int kSmallestStep = 1;
inline constexpr int kLargestStep = 50;
inline constexpr int kMostPassesPerStep = 99;

class SpeedTrainer {
public:
    // Values out of range are brought into it: tempi to 30..300, the step to
    // 1..50, passes to 1..99.
    explicit SpeedTrainer(const TrainerSettings& settings);

    int Tempo() const { return tempo_; }
    // The pass at this tempo, from 1.
    int Pass() const { return pass_; }
    bool ReachedTarget() const { return tempo_ == settings_.targetTempo; }
    const TrainerSettings& Settings() const { return settings_; }

    // A pass is over: the next one's tempo. At the target it stays there.
    int PassPlayed();

private:
    TrainerSettings settings_;
    int tempo_ = 0;
    int pass_ = 1;
};

}  // namespace sound
