#include "sound/practice.h"

#include <algorithm>

#include "sound/synthesizer.h"

namespace sound {
namespace {

constexpr std::size_t kClickFrames = kSampleRate / 20;

void AddClick(std::vector<NoteEvent>& events, std::size_t frame, bool accent) {
    const int key = accent ? kAccentClickKey : kClickKey;
    events.push_back(
        {frame, kPercussionChannel, key, accent ? kAccentClickVelocity : kClickVelocity, true});
    events.push_back({frame + kClickFrames, kPercussionChannel, key, 0, false});
}

}  // namespace

static_assert(kPracticeSampleRate == kSampleRate);

std::int64_t LengthOfRiff(std::span<const riffs::TimedChord> chords, std::int64_t riffTicks) {
    return std::max(riffTicks, riffs::TicksOfChords(chords));
}

PracticeSchedule ScheduleOf(std::span<const riffs::TimedChord> chords,
                            const PracticeOptions& options) {
    PracticeSchedule schedule;
    const int tempo = std::clamp(options.tempo, riffs::kSlowestTempo, riffs::kFastestTempo);
    const int repeats = std::clamp(options.repeats, 1, kMostRepeats);
    const auto quarter = [tempo](std::int64_t quarters) {
        return FrameOfTick(quarters * riffs::kTicksPerQuarter, tempo);
    };
    if (options.countIn) {
        for (int beat = 0; beat < kQuartersPerBar; ++beat) {
            AddClick(schedule.events, quarter(beat), beat == 0);
        }
        schedule.riffStart = quarter(kQuartersPerBar);
    }
    const std::int64_t riffTicks = LengthOfRiff(chords, options.riffTicks);
    schedule.period = FrameOfTick(riffTicks, tempo);
    schedule.end = schedule.riffStart + schedule.period * static_cast<std::size_t>(repeats);
    for (int repeat = 0; repeat < repeats; ++repeat) {
        const std::size_t start =
            schedule.riffStart + schedule.period * static_cast<std::size_t>(repeat);
        for (const riffs::TimedChord& chord : chords) {
            const std::int64_t endTick = chord.startTick + chord.lengthTicks;
            const std::size_t on = start + FrameOfTick(chord.startTick, tempo);
            // A chord that ends with the riff lasts to the next repeat exactly.
            const std::size_t off = endTick == riffTicks ? start + schedule.period
                                                         : start + FrameOfTick(endTick, tempo);
            const int channel = chord.palmMute ? kMutedGuitarChannel : kGuitarChannel;
            const int velocity = riffs::general_midi::VelocityOf(chord.accent, chord.palmMute);
            for (const int key : chord.keys) {
                schedule.events.push_back({on, channel, key, velocity, true});
                schedule.events.push_back({off, channel, key, 0, false});
            }
        }
    }
    if (options.metronome) {
        // The grid is counted in ticks, not frames: a click belongs to the
        // repeat whose ticks hold it, at its tick from that repeat's start.
        const std::int64_t beatTick = std::max<std::int64_t>(options.beatTick, 0);
        for (int repeat = 0; repeat < repeats; ++repeat) {
            const std::size_t start =
                schedule.riffStart + schedule.period * static_cast<std::size_t>(repeat);
            const std::int64_t first = beatTick + riffTicks * repeat;  // the take's tick here
            const std::int64_t intoBeat = first % riffs::kTicksPerQuarter;
            for (std::int64_t tick = intoBeat == 0 ? 0 : riffs::kTicksPerQuarter - intoBeat;
                 tick < riffTicks; tick += riffs::kTicksPerQuarter) {
                const std::int64_t beat = (first + tick) / riffs::kTicksPerQuarter;
                AddClick(schedule.events, start + FrameOfTick(tick, tempo),
                         beat % kQuartersPerBar == 0);
            }
        }
    }
    std::stable_sort(schedule.events.begin(), schedule.events.end(),
                     [](const NoteEvent& a, const NoteEvent& b) {
                         return a.frame != b.frame ? a.frame < b.frame : !a.on && b.on;
                     });
    return schedule;
}

}  // namespace sound
