// The generator's riffs of many seeds, of every length, in several tunings
// and scales: what the digests of the classic files are taken over (the
// scale's notes in the order they were drawn in when the digests were
// taken).
#pragma once

#include <algorithm>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "riffs/generator.h"
#include "riffs/tunings.h"

namespace toks_test {

// A scale's notes in their upward order, as the generator drew them before
// each scale's notes were ordered for the draw (key note, fifth, ...): the
// pool that makes the riffs the digests of older builds were taken over.
inline riffs::NotePool UpwardPool(std::string_view scaleId, int key) {
    const riffs::Scale& scale = *riffs::FindScale(scaleId);
    std::vector<int> steps(scale.steps.begin(), scale.steps.end());
    std::sort(steps.begin(), steps.end());
    return riffs::NotePool(riffs::Scale{scale.id, scale.caption, steps}, key);
}

inline void ForEachClassicRiff(
    const std::function<void(const std::string& line, const riffs::Tuning& tuning)>& take) {
    const riffs::NotePool pools[] = {riffs::NotePool(), UpwardPool("natural-minor", 0)};
    for (const std::string_view tuningId : {"e-standard", "drop-d", "c-standard"}) {
        const riffs::Tuning& tuning = *riffs::FindTuning(tuningId);
        for (const riffs::NotePool& pool : pools) {
            for (int notes = riffs::kMinNotes; notes <= riffs::kMaxNotes; ++notes) {
                const auto seed = static_cast<std::uint32_t>(2000 + 100 * notes);
                for (const std::string& line : riffs::GenerateRiffLines(seed, notes, 25, 1, pool)) {
                    take(line, tuning);
                }
            }
        }
    }
}

}  // namespace toks_test
