// The cost of drawing one riff of eight notes, the largest a run makes,
// beside the cost of the raw source steps that riff consumes: the draws
// themselves set the floor, and everything else is overhead. Beside them,
// one riff of each style counted in bars, which should cost no more than
// twice a classic riff. And a variation of a riff of each style, one step
// and a walk of eight, as the window's "Вариация" makes them.
#include <benchmark/benchmark.h>

#include <array>
#include <string>

#include "riffs/generator.h"
#include "riffs/random.h"
#include "riffs/styles.h"
#include "riffs/tunings.h"
#include "riffs/variation.h"

namespace {

constexpr int kNotes = riffs::kMaxNotes;
constexpr std::size_t kSeeds = 64;

// How many Random31 values one riff of kNotes notes consumes after the seed:
// each nested draw takes one value, and a second one unless its bound is 0.
std::int64_t DrawsOfRiff(std::uint32_t seed) {
    riffs::RandomSource source;
    source.SeedRandom(seed);
    std::int64_t draws = 0;
    for (int i = 0; i < kNotes * 2 * riffs::kDrawsPerChoice; ++i) {
        ++draws;
        if (source.Random31() % 256 != 0) {
            source.Random31();
            ++draws;
        }
    }
    return draws;
}

std::array<std::uint32_t, kSeeds> Seeds() {
    std::array<std::uint32_t, kSeeds> seeds{};
    for (std::size_t i = 0; i < kSeeds; ++i) {
        seeds[i] = 1'700'000'000u + static_cast<std::uint32_t>(i);
    }
    return seeds;
}

// Over all twelve notes (range 0) or within a key's scale (range 1, A minor
// pentatonic): a scale takes its roots from the same draws, so the two
// should run at one rate.
void BM_DrawRiffOfEightNotes(benchmark::State& state) {
    const auto seeds = Seeds();
    riffs::RandomSource source;
    riffs::RiffGenerator generator(
        source, state.range(0) == 0
                    ? riffs::NotePool()
                    : riffs::NotePool(*riffs::FindScale("minor-pentatonic"), riffs::FindKey("A")));
    std::size_t next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(generator.DrawRiff(seeds[next], kNotes));
        next = (next + 1) % kSeeds;
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel(state.range(0) == 0 ? "items = riffs, all notes"
                                       : "items = riffs, A minor pentatonic");
}

// The same number of Random31 steps, seed by seed, with nothing else.
void BM_RawDrawsOfOneRiff(benchmark::State& state) {
    const auto seeds = Seeds();
    std::array<std::int64_t, kSeeds> draws{};
    std::int64_t total = 0;
    for (std::size_t i = 0; i < kSeeds; ++i) {
        draws[i] = DrawsOfRiff(seeds[i]);
        total += draws[i];
    }
    riffs::RandomSource source;
    std::size_t next = 0;
    for (auto _ : state) {
        source.SeedRandom(seeds[next]);
        std::int32_t last = 0;
        for (std::int64_t i = 0; i < draws[next]; ++i) {
            last = source.Random31();
        }
        benchmark::DoNotOptimize(last);
        next = (next + 1) % kSeeds;
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["draws_per_riff"] = static_cast<double>(total) / kSeeds;
    state.SetLabel("items = riffs' worth of draws");
}

// The classic riff through the run's generator, as the window and toks-cli
// draw it now: the style's choice costs nothing beside the draws.
void BM_RunGeneratorClassicRiff(benchmark::State& state) {
    const auto seeds = Seeds();
    riffs::RandomSource source;
    riffs::RiffRecipe recipe;
    recipe.pool = riffs::NotePool(*riffs::FindScale("minor-pentatonic"), riffs::FindKey("A"));
    riffs::RunGenerator generator(source, recipe);
    std::size_t next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(generator.DrawRiff(seeds[next]));
        next = (next + 1) % kSeeds;
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel("items = riffs, classic, eight notes, A minor pentatonic");
}

// One riff of a style (its index in kStyles) of two bars, the default, or
// four, the longest, in A minor pentatonic.
void BM_DrawStyledRiff(benchmark::State& state) {
    const auto seeds = Seeds();
    const riffs::Style& style = riffs::kStyles[static_cast<std::size_t>(state.range(0))];
    const auto bars = static_cast<int>(state.range(1));
    const riffs::NotePool pool(*riffs::FindScale("minor-pentatonic"), riffs::FindKey("A"));
    riffs::RandomSource source;
    std::size_t next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(riffs::DrawStyledRiff(source, style, bars, seeds[next], pool));
        next = (next + 1) % kSeeds;
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel("items = riffs, " + std::string(style.id) + ", " + std::to_string(bars) +
                   " bars");
}

// Step 1 or step 8 of a walk of variations of a riff of a style (its index
// in kStyles; the classic riff of eight notes, the others two bars), in A
// minor pentatonic: each step is one change, so step 8 costs eight.
void BM_VaryRiff(benchmark::State& state) {
    const auto seeds = Seeds();
    const riffs::Style& style = riffs::kStyles[static_cast<std::size_t>(state.range(0))];
    const auto step = static_cast<int>(state.range(1));
    riffs::RiffRecipe recipe;
    recipe.style = &style;
    recipe.pool = riffs::NotePool(*riffs::FindScale("minor-pentatonic"), riffs::FindKey("A"));
    std::array<std::string, kSeeds> parents;
    for (std::size_t i = 0; i < kSeeds; ++i) {
        parents[i] = riffs::RiffLineOfRun(seeds[i], 1, 1, recipe);
    }
    const riffs::VariationRecipe varying{recipe.pool, recipe.tuning, &style};
    std::size_t next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(riffs::VaryRiff(parents[next], 2, seeds[next], step, varying));
        next = (next + 1) % kSeeds;
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel("items = variations, " + std::string(style.id) + ", step " +
                   std::to_string(step));
}

BENCHMARK(BM_DrawRiffOfEightNotes)->Arg(0)->Arg(1);
BENCHMARK(BM_RawDrawsOfOneRiff);
BENCHMARK(BM_RunGeneratorClassicRiff);
BENCHMARK(BM_DrawStyledRiff)->ArgsProduct({{1, 2, 3, 4, 5}, {2, 4}});
BENCHMARK(BM_VaryRiff)->ArgsProduct({{0, 1, 2, 3, 4, 5}, {1, 8}});

}  // namespace

BENCHMARK_MAIN();
