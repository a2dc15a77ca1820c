// The generator's riffs of many seeds, of every length, in several tunings
// and scales: what the digests of the classic files are taken over.
#pragma once

#include <functional>
#include <string>

#include "riffs/generator.h"
#include "riffs/tunings.h"

namespace toks_test {

inline void ForEachClassicRiff(
    const std::function<void(const std::string& line, const riffs::Tuning& tuning)>& take) {
    const riffs::NotePool pools[] = {riffs::NotePool(),
                                     riffs::NotePool(*riffs::FindScale("natural-minor"), 0)};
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
