// A practice take as the history logs it: the passes the Practice window
// handed to the stream, each with its tempo and where it ends, and at the end
// of the take those the ear heard whole. No Qt: the window calls it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "library/library.h"

class PracticeTakeRecorder {
public:
    // A take of a riff line begins, at a second since 1970 (UTC).
    void Begin(const std::string& line, std::int64_t startedAt, bool trainer);
    // A pass (numbered from 1) was handed over, or a piece of it: at `tempo`,
    // ending at a frame of the take. A pass whose tempo changed while it was
    // handed over counts at its slowest: the best clean tempo is one a whole
    // pass was played through at.
    void PassGiven(int number, int tempo, std::uint64_t endFrame);
    // The take is over, heard up to `heardFrame`, or to its end when the take
    // played out; the take to log, or nothing when no pass was heard whole
    // (or no take was under way).
    std::optional<library::Take> End(std::optional<std::uint64_t> heardFrame);

    // The ear is at a frame of the take; where a take that broke off got to.
    void Heard(std::uint64_t frame) { lastHeard_ = std::max(lastHeard_, frame); }
    std::uint64_t LastHeard() const { return lastHeard_; }

    bool Recording() const { return recording_; }

private:
    struct Pass {
        int tempo = 0;
        std::uint64_t endFrame = 0;
    };
    bool recording_ = false;
    std::uint64_t lastHeard_ = 0;
    library::Take take_;
    std::map<int, Pass> passes_;
};
