#include "sound/practice_plan.h"

#include <algorithm>

namespace sound {
namespace {

// Passes kept for At: the one heard lags the newest given by at most a
// couple of passes (the output's buffer ahead of the ear).
constexpr std::size_t kPassesKept = 16;

int TempoIn(int tempo) {
    return std::clamp(tempo, riffs::kSlowestTempo, riffs::kFastestTempo);
}

}  // namespace

PracticePlan::PracticePlan(std::span<const riffs::TimedChord> chords,
                           const PracticeSettings& settings, std::int64_t riffTicks)
    : chords_(chords.begin(), chords.end()),
      riffTicks_(LengthOfRiff(chords, riffTicks)),
      settings_(settings) {
    settings_.tempo = TempoIn(settings.tempo);
    if (settings_.trainer) {
        trainer_.emplace(settings_.trainerSettings);
        settings_.trainerSettings = trainer_->Settings();
        settings_.tempo = trainer_->Tempo();
    }
}

std::optional<PracticePass> PracticePlan::Next() {
    if (chords_.empty() || (passes_ > 0 && !settings_.loop && !trainer_)) {
        return std::nullopt;
    }
    if (trainer_ && passes_ > 0) {
        settings_.tempo = trainer_->PassPlayed();
    }
    PracticePass pass;
    pass.options.tempo = settings_.tempo;
    pass.options.repeats = 1;
    pass.options.countIn = settings_.countIn && passes_ == 0;
    pass.options.metronome = settings_.metronome;
    // The metronome's grid runs on through the whole take, in beats: a pass
    // takes it up where the one before left it, at the pass's own tempo.
    pass.options.beatTick = riffTicks_ * passes_;
    pass.options.riffTicks = riffTicks_;
    const PracticeSchedule schedule = ScheduleOf(chords_, pass.options);
    pass.start = nextStart_;
    pass.riffStart = nextStart_ + schedule.riffStart;
    pass.next = pass.riffStart + schedule.period;
    pass.number = ++passes_;
    pass.trainerPass = trainer_ ? trainer_->Pass() : 0;
    nextStart_ = pass.next;
    given_.push_back(pass);
    if (given_.size() > kPassesKept) {
        given_.pop_front();
    }
    return pass;
}

void PracticePlan::SetTempo(int tempo) {
    if (!trainer_) {
        settings_.tempo = TempoIn(tempo);
    }
}

void PracticePlan::SetLoop(bool loop) {
    settings_.loop = loop;
}

void PracticePlan::SetMetronome(bool metronome) {
    settings_.metronome = metronome;
}

PracticePosition PracticePlan::At(std::size_t frame) const {
    for (auto it = given_.rbegin(); it != given_.rend(); ++it) {
        if (frame < it->start) {
            continue;
        }
        if (frame >= it->next) {
            return {};  // past the last pass given
        }
        PracticePosition position;
        position.pass = &*it;
        position.countingIn = frame < it->riffStart;
        if (!position.countingIn) {
            // Frames to ticks at the pass's tempo, rounded down.
            const auto frames = static_cast<std::int64_t>(frame - it->riffStart);
            position.tick = frames * riffs::kTicksPerQuarter * it->options.tempo /
                            (static_cast<std::int64_t>(kPracticeSampleRate) * 60);
        }
        return position;
    }
    return {};
}

}  // namespace sound
