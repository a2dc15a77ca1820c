/*
 * Collects the passes of one practice take, keyed by number, and turns those heard whole into an
 * entry for the history. Begin clears what the last take left, PassGiven fills the map, and End
 * closes the take and reads the map in pass order.
 */
#include "shell/PracticeTake.h"

#include <algorithm>

#include "library/location.h"
#include "sound/synthesizer.h"

void PracticeTakeRecorder::Begin(const std::string& line, std::int64_t startedAt, bool trainer) {
    recording_ = true;
    take_ = {};
    take_.notes = library::NotesKey(line);
    take_.startedAt = startedAt;
    take_.utcOffset = library::UtcOffsetAt(startedAt);
    take_.trainer = trainer;
    passes_.clear();
    lastHeard_ = 0;
}

void PracticeTakeRecorder::PassGiven(int number, int tempo, std::uint64_t endFrame) {
    if (!recording_) {
        return;
    }
    const auto [pass, added] = passes_.try_emplace(number, Pass{tempo, endFrame});
    if (!added) {
        // A pass given at 120 and then at 100 counts as 100, and ends where its latest piece ends.
        pass->second.tempo = std::min(pass->second.tempo, tempo);
        pass->second.endFrame = endFrame;
    }
}

std::optional<library::Take> PracticeTakeRecorder::End(std::optional<std::uint64_t> heardFrame) {
    if (!recording_) {
        return std::nullopt;
    }
    recording_ = false;
    library::Take take = take_;
    std::uint64_t heard = 0;
    for (const auto& [number, pass] : passes_) {
        // With passes ending at frames 1000 and 2000 and the ear at 1500, only the first counts.
        if (heardFrame && pass.endFrame > *heardFrame) {
            break;
        }
        take.AddPass(pass.tempo);
        heard = pass.endFrame;
    }
    if (take.passes < 1) {
        return std::nullopt;
    }
    take.seconds =
        static_cast<double>(heardFrame.value_or(heard)) / static_cast<double>(sound::kSampleRate);
    return take;
}
