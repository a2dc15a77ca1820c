// The Library window's two costs with ten thousand kept riffs, each
// practised ten times (100,000 takes) and tagged: opening the library and
// reading every row it shows (name, line, tuning, style, kept on, best
// tempo, total time, note, tags), and a keystroke in its filter over those
// rows. Goals: under 100 ms and under 10 ms.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "kept_riffs.h"
#include "library/catalogue.h"
#include "library/library.h"

namespace fs = std::filesystem;

namespace {

using toks_bench::kRiffs;
using toks_bench::kTakesPerRiff;
using toks_bench::LibraryFile;

// What the window does when it opens: the library opened, every row read
// and handed to the catalogue, and the first view (every row, by name).
void BM_OpenAndShowTenThousandRiffs(benchmark::State& state) {
    const fs::path& file = LibraryFile();
    std::size_t shown = 0;
    for (auto _ : state) {
        auto opened = library::Library::Open(file);
        auto rows = opened.value->ReadAll();
        library::Catalogue catalogue(std::move(rows.value));
        shown = catalogue.Select({}, library::Column::Name).size();
        benchmark::DoNotOptimize(shown);
    }
    if (shown != kRiffs) {
        state.SkipWithError("not every riff was read");
    }
    state.SetLabel(std::to_string(shown) + " riffs, " + std::to_string(kRiffs * kTakesPerRiff) +
                   " takes");
}
BENCHMARK(BM_OpenAndShowTenThousandRiffs)->Unit(benchmark::kMillisecond);

// One keystroke in the filter: the text typed so far, over all the rows,
// in the order of the column shown. A tag or a tuning chosen too costs no
// more.
void BM_FilterKeystroke(benchmark::State& state) {
    auto opened = library::Library::Open(LibraryFile());
    library::Catalogue catalogue(std::move(opened.value->ReadAll().value));
    catalogue.Select({}, library::Column::BestTempo, false);  // the view before the keystroke
    const std::string typed = "куплет и g#(1/8";
    std::size_t length = 1;
    std::size_t found = 0;
    for (auto _ : state) {
        library::Filter filter;
        filter.text = typed.substr(0, length);
        found = catalogue.Select(filter, library::Column::BestTempo, false).size();
        benchmark::DoNotOptimize(found);
        length = length % typed.size() + 1;
    }
    state.SetLabel("10,000 riffs");
}
BENCHMARK(BM_FilterKeystroke)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ignored;
    fs::remove_all(LibraryFile().parent_path(), ignored);
    return 0;
}
