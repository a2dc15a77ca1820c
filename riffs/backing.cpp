/*
 * Turns a riff's timed chords into drum strokes and bass notes, both measured in ticks from the
 * start of the pass. The drums start from a feel's step rows, read at the position the pass has on
 * the bar grid, then add the loop's opening crash and kick and, in some feels, kicks on accented
 * chords. Every stroke goes through one helper that merges doubles. The bass is worked out from
 * the chords alone. Nothing is kept between calls, so the caller supplies the grid position of
 * each pass.
 */
#include "riffs/backing.h"

#include <algorithm>

namespace riffs {
namespace {

constexpr std::int64_t kStepTicks = kTicksPerSixteenth;
// Sixteen steps fill the bar exactly, which keeps the step index in DrumHitsOf within 0 to 15.
static_assert(kDrumSteps * kStepTicks == kTicksPerBar);

int VelocityOfStep(char step) {
    return step == 'X'   ? general_midi::kDrumAccentVelocity
           : step == 'x' ? general_midi::kDrumVelocity
                         : 0;
}

// Adds a stroke, or makes one already there at that tick the stronger.
void Strike(std::vector<DrumHit>& hits, std::int64_t tick, int key, int velocity) {
    if (velocity <= 0) {
        return;
    }
    // Keeping one hit per tick and key also leaves no ties for the final sort, so its order is
    // fully determined.
    for (DrumHit& hit : hits) {
        if (hit.tick == tick && hit.key == key) {
            hit.velocity = std::max(hit.velocity, velocity);
            return;
        }
    }
    hits.push_back({tick, key, velocity});
}

}  // namespace

const DrumFeel* FindDrumFeel(std::string_view id) {
    for (const DrumFeel& feel : kDrumFeels) {
        if (feel.id == id) {
            // Points into the constant table, so it stays valid, and equal ids give equal
            // pointers, which Backing's comparison relies on.
            return &feel;
        }
    }
    return nullptr;
}

std::string DrumFeelIds() {
    std::string ids;
    for (const DrumFeel& feel : kDrumFeels) {
        ids += (ids.empty() ? "" : ", ") + std::string(feel.id);
    }
    return ids;
}

const DrumFeel& DrumFeelForStyle(std::string_view styleId) {
    const std::string_view feel = styleId == "gallop"   ? "gallop"
                                  : styleId == "punk"   ? "d-beat"
                                  : styleId == "thrash" ? "skank"
                                  : styleId == "doom"   ? "half-time"
                                                        : "rock";
    // The ids named above must stay in kDrumFeels, since the result is dereferenced directly.
    return *FindDrumFeel(feel);
}

std::vector<DrumHit> DrumHitsOf(const DrumFeel& feel, std::span<const TimedChord> chords,
                                std::int64_t riffTicks, std::int64_t gridTick) {
    std::vector<DrumHit> hits;
    if (riffTicks <= 0) {
        return hits;
    }
    gridTick = std::max<std::int64_t>(gridTick, 0);
    const std::int64_t intoStep = gridTick % kStepTicks;
    // Starts at the first step boundary in the pass. After a riff of 14 steps, the second pass
    // begins at step 14 and reaches step 0 two steps later.
    for (std::int64_t tick = intoStep == 0 ? 0 : kStepTicks - intoStep; tick < riffTicks;
         tick += kStepTicks) {
        const auto step = static_cast<std::size_t>((gridTick + tick) % kTicksPerBar / kStepTicks);
        if (tick > 0) {
            Strike(hits, tick, feel.cymbalKey, VelocityOfStep(feel.cymbal[step]));
        }
        Strike(hits, tick, general_midi::kSnareDrum, VelocityOfStep(feel.snare[step]));
        Strike(hits, tick, general_midi::kBassDrum, VelocityOfStep(feel.kick[step]));
    }
    // The loop's first beat, wherever it falls in the bar.
    Strike(hits, 0, general_midi::kCrashCymbal, general_midi::kDrumAccentVelocity);
    Strike(hits, 0, general_midi::kBassDrum, general_midi::kDrumAccentVelocity);
    if (feel.kickOnAccents) {
        for (const TimedChord& chord : chords) {
            if (chord.accent && chord.startTick < riffTicks) {
                Strike(hits, chord.startTick, general_midi::kBassDrum,
                       general_midi::kDrumAccentVelocity);
            }
        }
    }
    std::sort(hits.begin(), hits.end(), [](const DrumHit& a, const DrumHit& b) {
        return a.tick != b.tick ? a.tick < b.tick : a.key < b.key;
    });
    return hits;
}

std::vector<int> DrumKeysOfBacking() {
    std::vector<int> keys = {general_midi::kSticks, general_midi::kBassDrum,
                             general_midi::kSnareDrum, general_midi::kCrashCymbal};
    for (const DrumFeel& feel : kDrumFeels) {
        keys.push_back(feel.cymbalKey);
    }
    // Feels share cymbals, and unique drops only neighbouring repeats, so the sort must come
    // first.
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    return keys;
}

std::vector<BassNote> BassLineOf(std::span<const TimedChord> chords) {
    constexpr int kOctave = 12;
    std::vector<BassNote> notes;
    notes.reserve(chords.size());
    for (const TimedChord& chord : chords) {
        BassNote note{chord.startTick, chord.lengthTicks, chord.keys[0] - kOctave,
                      chord.accent ? kBassAccentVelocity : kBassVelocity};
        if (chord.palmMute) {
            // An eighth gives a sixteenth, a sixteenth gives half of one, and a one-tick chord
            // still gets one tick.
            note.lengthTicks =
                std::min(kTicksPerSixteenth, std::max<std::int64_t>(chord.lengthTicks / 2, 1));
            note.velocity = chord.accent ? kBassAccentVelocity : kBassPalmMuteVelocity;
        }
        notes.push_back(note);
    }
    return notes;
}

}  // namespace riffs
