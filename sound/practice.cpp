#include "sound/practice.h"

#include <algorithm>
#include <optional>

namespace sound {
namespace {

int TempoIn(int tempo) {
    return std::clamp(tempo, riffs::kSlowestTempo, riffs::kFastestTempo);
}

int ClicksPerBeatIn(int clicks) {
    return clicks >= 4 ? 4 : clicks >= 2 ? 2 : 1;
}

// In time order; at the same frame, notes end before others start.
void SortEvents(std::vector<NoteEvent>& events) {
    std::stable_sort(events.begin(), events.end(), [](const NoteEvent& a, const NoteEvent& b) {
        return a.frame != b.frame ? a.frame < b.frame : !a.on && b.on;
    });
}

}  // namespace

bool IsHeard(const PracticeOptions& options, Part part) {
    if (GainOf(options.mix.Of(part)) > 0) {
        return true;
    }
    return std::any_of(
        options.changes.begin(), options.changes.end(),
        [part](const PracticeChange& change) { return GainOf(change.mix.Of(part)) > 0; });
}

const PartLevel& PracticeMix::Of(Part part) const {
    switch (part) {
        case Part::kGuitar:
            return guitar;
        case Part::kBass:
            return bass;
        case Part::kDrums:
            return drums;
        case Part::kClick:
            break;
    }
    return click;
}

PartLevel& PracticeMix::Of(Part part) {
    return const_cast<PartLevel&>(static_cast<const PracticeMix&>(*this).Of(part));
}

int GainOf(const PartLevel& level) {
    if (level.muted) {
        return 0;
    }
    const std::int64_t volume = std::clamp(level.volume, 0, kFullVolume);
    return static_cast<int>((volume * volume * kUnityGain + kFullVolume * kFullVolume / 2) /
                            (kFullVolume * kFullVolume));
}

bool PlaysABand(const riffs::Backing& backing) {
    return backing.drums != nullptr || backing.bass;
}

int GainOf(const PracticeMix& mix, Part part, bool band) {
    const int gain = GainOf(mix.Of(part));
    if (!band) {
        return gain;
    }
    const std::int64_t level = kBandLevels[static_cast<std::size_t>(part)];
    return static_cast<int>((gain * level + kUnityGain / 2) / kUnityGain);
}

std::int64_t LengthOfRiff(std::span<const riffs::TimedChord> chords, std::int64_t riffTicks) {
    return std::max(riffTicks, riffs::TicksOfChords(chords));
}

TakeTiming::TakeTiming(const PracticeOptions& options, std::int64_t riffTicks)
    : riffTicks_(std::max<std::int64_t>(riffTicks, 0)) {
    const int repeats = std::clamp(options.repeats, 1, kMostRepeats);
    countInTicks_ = options.countIn
                        ? std::clamp(options.countInBars, 1, kMostCountInBars) * riffs::kTicksPerBar
                        : 0;
    anchors_.push_back({-countInTicks_, 0, TempoIn(options.tempo)});
    // Where the ticks start afresh: the riff after its count-in, every
    // repeat, and every change of tempo.
    struct Mark {
        std::int64_t tick;
        std::optional<int> tempo;
    };
    std::vector<Mark> marks;
    if (countInTicks_ > 0) {
        marks.push_back({0, std::nullopt});
    }
    for (int repeat = 1; repeat < repeats; ++repeat) {
        marks.push_back({riffTicks_ * repeat, std::nullopt});
    }
    const std::int64_t end = riffTicks_ * repeats;
    for (const PracticeChange& change : options.changes) {
        if (change.tick < end) {
            marks.push_back({std::max(change.tick, -countInTicks_), TempoIn(change.tempo)});
        }
    }
    std::stable_sort(marks.begin(), marks.end(), [](const Mark& a, const Mark& b) {
        return a.tick != b.tick ? a.tick < b.tick : !a.tempo && b.tempo;
    });
    for (const Mark& mark : marks) {
        Anchor& last = anchors_.back();
        const int tempo = mark.tempo.value_or(last.tempo);
        if (mark.tick == last.tick) {
            last.tempo = tempo;
        } else if (!mark.tempo || tempo != last.tempo) {
            anchors_.push_back(
                {mark.tick, last.frame + FrameOfTick(mark.tick - last.tick, last.tempo), tempo});
        }
    }
}

const TakeTiming::Anchor& TakeTiming::AnchorOfTick(std::int64_t tick) const {
    auto after = std::upper_bound(anchors_.begin(), anchors_.end(), tick,
                                  [](std::int64_t t, const Anchor& a) { return t < a.tick; });
    return after == anchors_.begin() ? anchors_.front() : *(after - 1);
}

std::size_t TakeTiming::FrameOf(std::int64_t tick) const {
    const Anchor& anchor = AnchorOfTick(tick);
    return anchor.frame + FrameOfTick(std::max<std::int64_t>(tick - anchor.tick, 0), anchor.tempo);
}

int TakeTiming::TempoAt(std::int64_t tick) const {
    return AnchorOfTick(tick).tempo;
}

std::int64_t TakeTiming::TickAt(std::size_t frame) const {
    auto after = std::upper_bound(anchors_.begin(), anchors_.end(), frame,
                                  [](std::size_t f, const Anchor& a) { return f < a.frame; });
    const Anchor& anchor = after == anchors_.begin() ? anchors_.front() : *(after - 1);
    // Frames to ticks at the anchor's tempo, rounded down.
    const auto frames = static_cast<std::int64_t>(frame - std::min(frame, anchor.frame));
    return anchor.tick + frames * riffs::kTicksPerQuarter * anchor.tempo /
                             (static_cast<std::int64_t>(kPracticeSampleRate) * 60);
}

PracticeLayout LayoutOf(std::span<const riffs::TimedChord> chords, const PracticeOptions& options) {
    PracticeLayout layout;
    const std::int64_t riffTicks = LengthOfRiff(chords, options.riffTicks);
    const TakeTiming timing(options, riffTicks);
    const int repeats = std::clamp(options.repeats, 1, kMostRepeats);
    layout.riffStart = timing.FrameOf(0);
    layout.period = timing.FrameOf(riffTicks) - layout.riffStart;
    layout.end = timing.FrameOf(riffTicks * repeats);

    std::vector<PracticeChange> changes = options.changes;
    std::stable_sort(
        changes.begin(), changes.end(),
        [](const PracticeChange& a, const PracticeChange& b) { return a.tick < b.tick; });
    // Each repeat's mixes: the one in force at its first tick, then its changes.
    const auto mixesOf = [&](int repeat) {
        const std::int64_t first = repeat == 0 ? -timing.CountInTicks() : riffTicks * repeat;
        const std::int64_t last = riffTicks * (repeat + 1);
        std::vector<MixFrom> mixes = {{repeat == 0 ? 0 : timing.FrameOf(first), options.mix}};
        for (const PracticeChange& change : changes) {
            if (change.tick <= first) {
                mixes.front().mix = change.mix;
            } else if (change.tick < last) {
                const std::size_t frame = timing.FrameOf(change.tick);
                if (frame == mixes.back().frame) {
                    mixes.back().mix = change.mix;
                } else if (change.mix != mixes.back().mix) {
                    mixes.push_back({frame, change.mix});
                }
            }
        }
        return mixes;
    };

    const bool guitar = IsHeard(options, Part::kGuitar);
    const riffs::DrumFeel* drums = IsHeard(options, Part::kDrums) ? options.backing.drums : nullptr;
    const std::vector<riffs::BassNote> bass = options.backing.bass && IsHeard(options, Part::kBass)
                                                  ? riffs::BassLineOf(chords)
                                                  : std::vector<riffs::BassNote>{};
    const auto add = [](std::vector<NoteEvent>& events, Part part, int channel, int key,
                        int velocity, std::size_t on, std::size_t off) {
        events.push_back({on, channel, key, velocity, true, part});
        events.push_back({off, channel, key, 0, false, part});
    };
    for (int repeat = 0; repeat < repeats; ++repeat) {
        const std::int64_t first = riffTicks * repeat;
        RepeatNotes notes;
        notes.start = timing.FrameOf(first);
        const auto frameOf = [&](std::int64_t tick) {
            return timing.FrameOf(first + tick) - notes.start;
        };
        std::vector<NoteEvent>& guitarNotes = notes.parts[0];
        std::vector<NoteEvent>& bassNotes = notes.parts[1];
        if (guitar) {
            for (const riffs::TimedChord& chord : chords) {
                const int channel = chord.palmMute ? kMutedGuitarChannel : kGuitarChannel;
                const int velocity = riffs::general_midi::VelocityOf(chord.accent, chord.palmMute);
                for (const int key : chord.keys) {
                    add(guitarNotes, Part::kGuitar, channel, key, velocity,
                        frameOf(chord.startTick), frameOf(chord.startTick + chord.lengthTicks));
                }
            }
        }
        for (const riffs::BassNote& note : bass) {
            add(bassNotes, Part::kBass, kBassChannel, note.key, note.velocity,
                frameOf(note.startTick), frameOf(note.startTick + note.lengthTicks));
        }
        if (drums != nullptr) {
            for (const riffs::DrumHit& hit :
                 riffs::DrumHitsOf(*drums, chords, riffTicks,
                                   std::max<std::int64_t>(options.beatTick, 0) + first)) {
                layout.strokes.push_back({timing.FrameOf(first + hit.tick), kPercussionChannel,
                                          hit.key, hit.velocity, true, Part::kDrums});
            }
        }
        for (std::vector<NoteEvent>& events : notes.parts) {
            SortEvents(events);
        }
        notes.mixes = mixesOf(repeat);
        layout.repeats.push_back(std::move(notes));
    }

    const bool clicks = IsHeard(options, Part::kClick);
    // On the sticks when the drums are heard as the take starts.
    const bool sticks =
        drums != nullptr && GainOf(layout.repeats.front().mixes.front().mix.drums) > 0;
    if (options.countIn && (sticks || clicks)) {
        for (std::int64_t beat = 0; beat * riffs::kTicksPerQuarter < timing.CountInTicks();
             ++beat) {
            const bool accent = beat % kQuartersPerBar == 0;
            const std::size_t frame =
                timing.FrameOf(beat * riffs::kTicksPerQuarter - timing.CountInTicks());
            if (sticks) {
                layout.strokes.push_back({frame, kPercussionChannel, riffs::general_midi::kSticks,
                                          accent ? riffs::general_midi::kDrumAccentVelocity
                                                 : riffs::general_midi::kDrumVelocity,
                                          true, Part::kDrums});
            } else {
                layout.strokes.push_back(
                    {frame, kPercussionChannel, accent ? kAccentClickKey : kClickKey,
                     accent ? kAccentClickVelocity : kClickVelocity, true, Part::kClick});
            }
        }
    }
    if (options.metronome && clicks) {
        // The grid is counted in ticks, not frames: a click belongs to the
        // repeat whose ticks hold it, at its tick from that repeat's start.
        const std::int64_t beatTick = std::max<std::int64_t>(options.beatTick, 0);
        const std::int64_t step = riffs::kTicksPerQuarter / ClicksPerBeatIn(options.clicksPerBeat);
        for (int repeat = 0; repeat < repeats; ++repeat) {
            const std::int64_t first = beatTick + riffTicks * repeat;  // the take's tick here
            const std::int64_t intoStep = first % step;
            for (std::int64_t tick = intoStep == 0 ? 0 : step - intoStep; tick < riffTicks;
                 tick += step) {
                const std::int64_t onGrid = first + tick;
                const std::size_t frame = timing.FrameOf(riffTicks * repeat + tick);
                if (onGrid % riffs::kTicksPerQuarter != 0) {
                    layout.strokes.push_back({frame, kPercussionChannel, kClickKey,
                                              kSubdivisionClickVelocity, true, Part::kClick});
                    continue;
                }
                const bool accent = onGrid / riffs::kTicksPerQuarter % kQuartersPerBar == 0;
                layout.strokes.push_back(
                    {frame, kPercussionChannel, accent ? kAccentClickKey : kClickKey,
                     accent ? kAccentClickVelocity : kClickVelocity, true, Part::kClick});
            }
        }
    }
    std::stable_sort(layout.strokes.begin(), layout.strokes.end(),
                     [](const NoteEvent& a, const NoteEvent& b) { return a.frame < b.frame; });
    return layout;
}

PracticeSchedule ScheduleOf(std::span<const riffs::TimedChord> chords,
                            const PracticeOptions& options) {
    PracticeLayout layout = LayoutOf(chords, options);
    PracticeSchedule schedule;
    schedule.riffStart = layout.riffStart;
    schedule.period = layout.period;
    schedule.end = layout.end;
    for (const RepeatNotes& notes : layout.repeats) {
        schedule.repeatStarts.push_back(notes.start);
        for (const std::vector<NoteEvent>& events : notes.parts) {
            for (NoteEvent event : events) {
                event.frame += notes.start;
                schedule.events.push_back(event);
            }
        }
    }
    for (const NoteEvent& stroke : layout.strokes) {
        schedule.events.push_back(stroke);
        NoteEvent off = stroke;
        off.frame += HoldOf(stroke.part);
        off.velocity = 0;
        off.on = false;
        schedule.events.push_back(off);
    }
    SortEvents(schedule.events);
    return schedule;
}

}  // namespace sound
