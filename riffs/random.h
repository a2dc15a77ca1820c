// The pseudo-random source of the riff generator: a 64-bit linear
// congruential generator whose exact arithmetic fixes which riffs a given
// clock second yields. Changing any constant here changes every riff.
#pragma once

#include <array>
#include <cstdint>

namespace riffs {

namespace detail {

// For a divisor d with 2^(l-1) < d <= 2^l, m = ceil(2^(31+l) / d) gives
// floor(n / d) = (n * m) >> (31 + l) for every n below 2^31, and n * m stays
// below 2^63.
struct Reciprocal {
    std::uint64_t multiplier = 0;
    int shift = 0;
};

constexpr std::array<Reciprocal, 256> MakeReciprocals() {
    std::array<Reciprocal, 256> table{};
    for (std::uint64_t d = 1; d < 256; ++d) {
        int l = 0;
        while ((std::uint64_t{1} << l) < d) {
            ++l;
        }
        const int shift = 31 + l;
        table[d] = {((std::uint64_t{1} << shift) + d - 1) / d, shift};
    }
    return table;
}

inline constexpr std::array<Reciprocal, 256> kReciprocals = MakeReciprocals();

}  // namespace detail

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
    std::int32_t NestedDraw() {
        const auto bound = static_cast<std::uint32_t>(Random31()) & 0xFFu;  // % 256
        if (bound == 0) {
            return 0;
        }
        return static_cast<std::int32_t>(
            RemainderOfDraw(static_cast<std::uint32_t>(Random31()), bound));
    }

    // value % bound for a draw (below 2^31) and a bound from 1 to 255, by a
    // multiplication with a rounded-up reciprocal instead of a division: a
    // riff takes thousands of these, and a hardware division costs more than
    // the draw itself.
    static std::uint32_t RemainderOfDraw(std::uint32_t value, std::uint32_t bound) {
        const detail::Reciprocal& r = detail::kReciprocals[bound];
        const auto quotient = static_cast<std::uint32_t>((value * r.multiplier) >> r.shift);
        return value - quotient * bound;
    }

    std::uint64_t State() const { return state_; }

private:
    static constexpr std::uint32_t kSeedMultiplier = 22695477u;
    static constexpr std::uint64_t kMultiplier = 0x0000015A00004E35u;  // 346 * 2^32 + 20021

    std::uint64_t state_ = 0;
};

// The one source of the process, shared by every run of the generate command.
RandomSource& SharedRandomSource();

}  // namespace riffs
