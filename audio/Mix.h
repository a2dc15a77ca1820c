// The realtime mix: what the output plays for one period, worked out from
// plain buffers only, so the output's thread never waits, locks or allocates
// for it, and the rules (repeats over the release of the one before, the
// pieces of a stream, the fade of a stop) are tested without any output.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "sound/synthesizer.h"

// A stop fades the sound out over this many frames instead of cutting it.
inline constexpr std::uint64_t kFadeFrames = sound::kSampleRate * 15 / 1000;

// A piece of a stream: interleaved samples that sound from frame `start` on.
struct MixPiece {
    std::span<const std::int16_t> samples;
    std::uint64_t start = 0;
};

// What sounds: one audio from frame 0 on, with its repeats, and the pieces
// of a stream, all added together.
struct MixInput {
    // The audio, interleaved, from frame 0.
    std::span<const std::int16_t> samples;
    // Repeat k (k >= 1) of the audio starts at frame k * period, when it
    // starts at or after `repeatsFrom` and before `repeatsUntil`. Each sounds
    // in full, over the release of the ones before. A period of 0: no repeats.
    std::uint64_t period = 0;
    std::uint64_t repeatsFrom = 0;
    std::uint64_t repeatsUntil = 0;
    std::span<const MixPiece> pieces;
    // A stop's fade: from this frame on the sound falls to nothing over
    // kFadeFrames, and stays silent after.
    std::optional<std::uint64_t> fadeStart;
};

// Writes `frames` frames of the mix from frame `position` on, one float per
// channel in [-1, 1]. Neither locks nor allocates.
void MixPeriod(const MixInput& input, std::uint64_t position, int frames, float* left,
               float* right);
