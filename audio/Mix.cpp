/*
 * Works out each frame from its absolute number, keeping nothing between calls, so a period may
 * start at any position. Pieces, the audio from frame 0 and its overlapping repeats are summed as
 * integers, then scaled and faded together. Once a fade has ended, the summing is skipped and
 * zeros are written.
 */
#include "audio/Mix.h"

#include <algorithm>

namespace {

constexpr float kScale = 1.0f / 32768.0f;

// Adds to the frame's sound the samples that started at `start`.
void AddFrom(std::span<const std::int16_t> samples, std::uint64_t frame, std::uint64_t start,
             int& left, int& right) {
    if (frame < start) {
        return;
    }
    const std::uint64_t at = (frame - start) * sound::kChannels;
    if (at + 1 < samples.size()) {
        left += samples[at];
        right += samples[at + 1];
    }
}

}  // namespace

void MixPeriod(const MixInput& input, std::uint64_t position, int frames, float* left,
               float* right) {
    const std::uint64_t period = input.period;
    // At least one period: the audio at frame 0 is added separately, and `start -= period` below
    // then cannot wrap under zero.
    const std::uint64_t from = std::max(input.repeatsFrom, period);
    const std::uint64_t until = input.repeatsUntil;
    const std::uint64_t audioFrames = input.samples.size() / sound::kChannels;
    for (int i = 0; i < frames; ++i) {
        const std::uint64_t frame = position + static_cast<std::uint64_t>(i);
        float gain = 1.0f;
        if (input.fadeStart && frame >= *input.fadeStart) {
            // Counted from 1, so the first faded frame is already quieter and the last of
            // kFadeFrames is silent.
            const std::uint64_t into = frame - *input.fadeStart + 1;
            gain = into >= kFadeFrames
                       ? 0.0f
                       : 1.0f - static_cast<float>(into) / static_cast<float>(kFadeFrames);
        }
        float sampleLeft = 0.0f;
        float sampleRight = 0.0f;
        if (gain > 0.0f) {
            int sumLeft = 0;
            int sumRight = 0;
            for (const MixPiece& piece : input.pieces) {
                AddFrom(piece.samples, frame, piece.start, sumLeft, sumRight);
            }
            AddFrom(input.samples, frame, 0, sumLeft, sumRight);
            if (period > 0 && frame >= from && until > from) {
                // The repeats whose sound reaches this frame.
                const std::uint64_t newest = std::min(frame, until - 1) / period * period;
                // The earliest start still sounding: with 100 audio frames and a period of 40,
                // frame 130 gives 31, so the repeats at 120, 80 and 40 are added.
                const std::uint64_t reach = frame >= audioFrames ? frame - audioFrames + 1 : 0;
                for (std::uint64_t start = newest; start >= from && start >= reach;
                     start -= period) {
                    AddFrom(input.samples, frame, start, sumLeft, sumRight);
                    if (start < period) {
                        break;
                    }
                }
            }
            // Clamped after the gain: a sum of 49152 is 1.5, cut to 1 at full gain but 0.75 at
            // half.
            sampleLeft = std::clamp(sumLeft * kScale * gain, -1.0f, 1.0f);
            sampleRight = std::clamp(sumRight * kScale * gain, -1.0f, 1.0f);
        }
        left[i] = sampleLeft;
        right[i] = sampleRight;
    }
}
