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

// Lines no generator wrote, read as the song file's reader has always taken
// them: tokens it does not know, two blanks in a row, no blank at the end,
// no name, no token.
inline constexpr std::string_view kOddClassicLines[] = {
    "Riff1: X(1/4) E(1/4) Gb(1/8) ",
    "Riff2: E(1/4)  E(1/8) ",
    "Riff3: E(1/4) E(1/8)",
    "NoColon E(1/4) ",
    "Riff4: E G A ",
    "Riff5: ",
    "",
    "Riff6: E(1/3) H(1) e(1/4) E(1/4)x ",
    "Riff7: A(1) A(1) A(1) A(1) A(1) A(1) A(1) A(1) A(1) A(1) ",
};

}  // namespace toks_test
