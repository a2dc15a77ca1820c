// The practice loop as it unfolds: one pass of the riff after another, each
// at the tempo it is due at (the player's, or the speed trainer's), the first
// after a bar of count-in. The window asks for the next pass shortly before
// the stream needs it, so a change of tempo or metronome is heard from the
// next pass on, and finds out from the frame being heard which pass and
// which tick of the riff that is. No Qt and no clock, so tables test it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <vector>

#include "riffs/beats.h"
#include "sound/practice.h"
#include "sound/trainer.h"

namespace sound {

struct PracticeSettings {
    int tempo = riffs::kQuartersPerMinute;
    bool loop = true;
    bool countIn = false;
    bool metronome = false;
    // With the trainer the loop goes on, at the trainer's tempo.
    bool trainer = false;
    TrainerSettings trainerSettings;
};

// One pass of the riff in the take, the first with its count-in.
struct PracticePass {
    PracticeOptions options;    // what to render: one repeat, at its tempo
    std::size_t start = 0;      // the frame of the take the rendered audio starts at
    std::size_t riffStart = 0;  // the frame its first chord falls on
    std::size_t next = 0;       // the frame the next pass starts at
    int number = 1;             // passes from 1
    int trainerPass = 0;        // the pass at this tempo, with the trainer
};

// Where the take is at a frame.
struct PracticePosition {
    const PracticePass* pass = nullptr;  // none before the take or after it
    bool countingIn = false;
    std::int64_t tick = 0;  // into the riff, at the pass's tempo
};

class PracticePlan {
public:
    // `riffTicks` is the riff's length, rests included (see
    // PracticeOptions::riffTicks): each pass lasts that long.
    PracticePlan(std::span<const riffs::TimedChord> chords, const PracticeSettings& settings,
                 std::int64_t riffTicks = 0);

    // The pass after those given; nothing once the take is over: after the
    // first pass when not looping.
    std::optional<PracticePass> Next();

    // For the passes not yet given. The tempo is brought into 30..300 and is
    // the trainer's own while it leads.
    void SetTempo(int tempo);
    void SetLoop(bool loop);
    void SetMetronome(bool metronome);
    const PracticeSettings& Settings() const { return settings_; }

    // The pass sounding at a frame of the take, among the recent ones.
    PracticePosition At(std::size_t frame) const;

private:
    std::vector<riffs::TimedChord> chords_;
    std::int64_t riffTicks_ = 0;
    PracticeSettings settings_;
    std::optional<SpeedTrainer> trainer_;
    // The passes given, the oldest dropped once a few newer ones follow.
    std::deque<PracticePass> given_;
    int passes_ = 0;
    std::size_t nextStart_ = 0;
};

}  // namespace sound
