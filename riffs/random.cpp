#include "riffs/random.h"

namespace riffs {

std::int32_t RandomSource::RandomBelow(std::int32_t n) {
    if (n <= 0) {
        return 0;
    }
    // Both sides are non-negative, so the unsigned remainder is the same and
    // cheaper to compute.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(Random31()) %
                                     static_cast<std::uint32_t>(n));
}

RandomSource& SharedRandomSource() {
    static RandomSource source;
    return source;
}

}  // namespace riffs
