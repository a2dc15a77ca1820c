// Which power chord sounds in a stretch of audio: a test's ear. Each of the
// twelve power chords of the low strings (root at fret 0 to 11, fifth and
// octave above it) is scored by how strongly the stretch holds the first
// kPartials partials of its three notes; the partials are measured one by
// one at their exact frequencies (a Goertzel filter over the Hann-windowed
// stretch), so even the low fundamentals, closer together than any FFT bin
// of a short window, count. A chord a semitone or a fifth away shares only
// some of those partials, so the chord played scores highest.
#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <numbers>
#include <span>
#include <vector>

namespace toks_test {

inline constexpr int kPartials = 6;

// The magnitude of one frequency in the windowed signal.
inline double MagnitudeAt(const std::vector<double>& windowed, double hz, int sampleRate) {
    const double coefficient = 2.0 * std::cos(2.0 * std::numbers::pi * hz / sampleRate);
    double previous = 0.0;
    double beforePrevious = 0.0;
    for (const double x : windowed) {
        const double current = x + coefficient * previous - beforePrevious;
        beforePrevious = previous;
        previous = current;
    }
    const double power = previous * previous + beforePrevious * beforePrevious -
                         coefficient * previous * beforePrevious;
    return std::sqrt(std::max(power, 0.0));
}

// The score of each power chord by the fret of its root on the low E string,
// 0 (E) to 11 (D#), over frameCount frames from startFrame on. The samples
// are 16-bit with `channels` channels interleaved; the channels are mixed.
inline std::array<double, 12> PowerChordScores(std::span<const std::int16_t> samples,
                                               int sampleRate, int channels, std::size_t startFrame,
                                               std::size_t frameCount) {
    std::vector<double> windowed(frameCount);
    for (std::size_t i = 0; i < frameCount; ++i) {
        double mixed = 0.0;
        for (int c = 0; c < channels; ++c) {
            const std::size_t index =
                (startFrame + i) * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c);
            mixed += index < samples.size() ? samples[index] : 0;
        }
        const double hann = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * static_cast<double>(i) /
                                                 static_cast<double>(frameCount));
        windowed[i] = mixed * hann;
    }

    // The partials of every key a chord can hold, E2 (key 40) up to D#4.
    constexpr int kLowestKey = 40;
    constexpr int kKeys = 24;
    std::array<double, kKeys> keyScores{};
    for (int key = 0; key < kKeys; ++key) {
        const double hz = 440.0 * std::pow(2.0, (kLowestKey + key - 69) / 12.0);
        for (int partial = 1; partial <= kPartials; ++partial) {
            keyScores[static_cast<std::size_t>(key)] +=
                MagnitudeAt(windowed, hz * partial, sampleRate);
        }
    }
    std::array<double, 12> scores{};
    for (std::size_t root = 0; root < 12; ++root) {
        scores[root] = keyScores[root] + keyScores[root + 7] + keyScores[root + 12];
    }
    return scores;
}

// The fret of the root of the strongest power chord, 0 (E) to 11 (D#); see
// PowerChordScores.
inline int StrongestPowerChordRoot(std::span<const std::int16_t> samples, int sampleRate,
                                   int channels, std::size_t startFrame, std::size_t frameCount) {
    const std::array<double, 12> scores =
        PowerChordScores(samples, sampleRate, channels, startFrame, frameCount);
    int best = 0;
    for (int root = 1; root < 12; ++root) {
        if (scores[static_cast<std::size_t>(root)] > scores[static_cast<std::size_t>(best)]) {
            best = root;
        }
    }
    return best;
}

}  // namespace toks_test
