#include "riffs/random.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

TEST(RandomSource, MeetsTheCheckValuesAfterSeeding) {
    struct Case {
        std::uint32_t seed;
        std::array<std::int32_t, 3> values;
    };
    for (const Case& c :
         {Case{0, {346, 13854878, 1621890440}}, Case{1, {1410184549, 672584604, 1915668986}}}) {
        riffs::RandomSource source;
        source.SeedRandom(c.seed);
        for (const std::int32_t expected : c.values) {
            EXPECT_EQ(source.Random31(), expected) << "seed " << c.seed;
        }
    }
}

TEST(RandomSource, SeedingScramblesTheSeedIntoTheLowHalfOnly) {
    riffs::RandomSource source;
    source.SeedRandom(0xFFFFFFFFu);
    // (2^32 - 1) * 22695477 + 1 modulo 2^32, with the high half zero.
    EXPECT_EQ(source.State(), (0xFFFFFFFFull * 22695477ull + 1ull) & 0xFFFFFFFFull);
}

TEST(RandomSource, RandomBelowZeroDrawsNothing) {
    riffs::RandomSource source;
    source.SeedRandom(7);
    const std::uint64_t before = source.State();
    EXPECT_EQ(source.RandomBelow(0), 0);
    EXPECT_EQ(source.State(), before);
}

TEST(RandomSource, RandomBelowIsThePlainRemainderOfOneDraw) {
    riffs::RandomSource a;
    riffs::RandomSource b;
    a.SeedRandom(0);
    b.SeedRandom(0);
    for (const std::int32_t n : {1, 2, 3, 255, 256, 1000}) {
        EXPECT_EQ(a.RandomBelow(n), b.Random31() % n) << n;
    }
}

// The remainder by multiplication must equal the plain remainder for every
// bound and every draw; the edges of the draw range and a spread of values
// in between stand in for all 2^31 of them.
TEST(RandomSource, RemainderOfADrawEqualsThePlainRemainder) {
    std::vector<std::uint32_t> spread;
    for (std::uint32_t v = 0; v < 70000; ++v) {
        spread.push_back(v);
        spread.push_back(0x7FFFFFFFu - v);
    }
    for (std::uint32_t v = 0; v < 0x7FFFFFFFu - 104729u; v += 104729u) {
        spread.push_back(v);
    }
    for (std::uint32_t bound = 1; bound < 256; ++bound) {
        std::vector<std::uint32_t> values = spread;
        for (std::uint32_t k = 1; k < 0x7FFFFFFFu / bound; k = k * 3 + 1) {
            values.push_back(k * bound);  // multiples and their neighbours
            values.push_back(k * bound - 1);
        }
        for (const std::uint32_t value : values) {
            ASSERT_EQ(riffs::RandomSource::RemainderOfDraw(value, bound), value % bound)
                << value << " % " << bound;
        }
    }
}

TEST(RandomSource, NestedDrawStaysBelow255AndUsesOneOrTwoDraws) {
    riffs::RandomSource source;
    riffs::RandomSource shadow;
    source.SeedRandom(12345);
    shadow.SeedRandom(12345);
    for (int i = 0; i < 20000; ++i) {
        const std::int32_t value = source.NestedDraw();
        ASSERT_GE(value, 0);
        ASSERT_LE(value, 254);
        // Replay it on the shadow: the bound, then a second draw unless it is 0.
        const std::int32_t bound = shadow.Random31() % 256;
        const std::int32_t replay = bound == 0 ? 0 : shadow.Random31() % bound;
        ASSERT_EQ(value, replay);
        ASSERT_EQ(source.State(), shadow.State());
    }
}

}  // namespace
