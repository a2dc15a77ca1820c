#include "sound/trainer.h"

#include <algorithm>

namespace sound {

SpeedTrainer::SpeedTrainer(const TrainerSettings& settings) : settings_(settings) {
    const auto tempo = [](int bpm) {
        return std::clamp(bpm, riffs::kSlowestTempo, riffs::kFastestTempo);
    };
    settings_.startTempo = tempo(settings.startTempo);
    settings_.targetTempo = tempo(settings.targetTempo);
    settings_.step = std::clamp(settings.step, kSmallestStep, kLargestStep);
    settings_.passesPerStep = std::clamp(settings.passesPerStep, 1, kMostPassesPerStep);
    tempo_ = settings_.startTempo;
}

int SpeedTrainer::PassPlayed() {
    if (ReachedTarget()) {
        ++pass_;
        return tempo_;
    }
    if (pass_ < settings_.passesPerStep) {
        ++pass_;
        return tempo_;
    }
    pass_ = 1;
    if (settings_.targetTempo > tempo_) {
        tempo_ = std::min(tempo_ + settings_.step, settings_.targetTempo);
    } else {
        tempo_ = std::max(tempo_ - settings_.step, settings_.targetTempo);
    }
    return tempo_;
}

}  // namespace sound
