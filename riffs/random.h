// The pseudo-random source of the riff generator: a 64-bit linear
// congruential generator whose exact arithmetic fixes which riffs a given
// clock second yields. Changing any constant here changes every riff.
#pragma once

#include <cstdint>

namespace riffs {

class RandomSource {
public:
    // Seeding scrambles the seed once through a 32-bit step; the high half of
    // the state starts at zero.
    void SeedRandom(std::uint32_t seed) {
        state_ = static_cast<std::uint32_t>(seed * kSeedMultiplier + 1u);
    }

    // Advances the state and returns bits 32 to 62 of it: 0 to 2^31 - 1.
    std::int32_t Random31() {
        state_ = state_ * kMultiplier + 1u;
        return static_cast<std::int32_t>((state_ >> 32) & 0x7FFFFFFFu);
    }

    // A plain remainder of one draw modulo n, no rejection of the surplus;
    // 0 without a draw when n is 0.
    std::int32_t RandomBelow(std::int32_t n);

    // RandomBelow of a bound that is itself RandomBelow(256): 0 to 254, with
    // small values far more likely. One or two draws.
    std::int32_t NestedDraw() { return RandomBelow(RandomBelow(256)); }

    std::uint64_t State() const { return state_; }

private:
    static constexpr std::uint32_t kSeedMultiplier = 22695477u;
    static constexpr std::uint64_t kMultiplier = 0x0000015A00004E35u;  // 346 * 2^32 + 20021

    std::uint64_t state_ = 0;
};

// The one source of the process, shared by every run of the generate command.
RandomSource& SharedRandomSource();

}  // namespace riffs
