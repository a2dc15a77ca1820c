// MusicXML export: building a score's text, and toks-cli writing 10,000
// scores into an empty folder beside the floor, bench/export_floor.c
// writing as many files of the scores' mean size with the same durability
// and nothing else. The text was the export's cost: 112 us a score of eight
// chords, where it is now a quarter of that. Beside it the score of a
// two-bar riff of each style, rests, beams, accents and palm mutes written.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "musicxml/musicxml_file.h"
#include "riffs/generator.h"
#include "riffs/styles.h"
#include "riffs/tunings.h"

namespace fs = std::filesystem;

namespace {

constexpr int kScores = 10000;
constexpr std::uint32_t kSeed = 0;

// The riffs toks-cli exports with --count kScores --seed kSeed.
const std::vector<std::string>& Lines() {
    static const std::vector<std::string> lines =
        riffs::GenerateRiffLines(kSeed, riffs::kMaxNotes, kScores, 1);
    return lines;
}

// Building the text of one score of the lines after another, as the export
// does for every file.
void TimeScoresOf(benchmark::State& state, const std::vector<std::string>& lines) {
    std::size_t i = 0;
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::vector<std::uint8_t> score =
            musicxml::MusicXmlFileBytesOfLine(lines[i++ % lines.size()]);
        bytes += score.size();
        benchmark::DoNotOptimize(score.data());
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
    state.SetLabel("items = scores");
}

void BM_ScoreText(benchmark::State& state) {
    TimeScoresOf(state, Lines());
}
BENCHMARK(BM_ScoreText)->Unit(benchmark::kMicrosecond);

// Two-bar riffs of each style counted in bars, 200 of each, in E minor.
const std::vector<std::string>& LinesInBars() {
    static const std::vector<std::string> lines = [] {
        std::vector<std::string> made;
        for (const riffs::Style& style : riffs::kStyles) {
            if (!riffs::IsCountedInBars(style)) {
                continue;
            }
            riffs::RiffRecipe recipe;
            recipe.style = &style;
            recipe.bars = 2;
            recipe.pool = riffs::NotePool(*riffs::FindScale("natural-minor"), riffs::FindKey("E"));
            riffs::ForEachRiffLine(kSeed, 200, 1, recipe,
                                   [&made](const std::string& line) { made.push_back(line); });
        }
        return made;
    }();
    return lines;
}

void BM_ScoreTextInBars(benchmark::State& state) {
    TimeScoresOf(state, LinesInBars());
}
BENCHMARK(BM_ScoreTextInBars)->Unit(benchmark::kMicrosecond);

fs::path FreshFolder() {
    static std::mt19937_64 names{std::random_device{}()};
    for (;;) {
        const fs::path folder =
            fs::temp_directory_path() / ("toks-musicxml-bench-" + std::to_string(names()));
        if (fs::create_directory(folder)) {
            return folder;
        }
    }
}

double Seconds(const timeval& time) {
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6;
}

// Runs a program, its output to /dev/null; true when it exited with 0. Its
// CPU time (user and system) is added to `cpuSeconds`.
bool Run(std::vector<std::string> args, double& cpuSeconds) {
    std::vector<char*> argv;
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    int status = -1;
    struct rusage usage {};
    const bool ran = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ) == 0 &&
                     wait4(child, &status, 0, &usage) == child && WIFEXITED(status) &&
                     WEXITSTATUS(status) == 0;
    posix_spawn_file_actions_destroy(&actions);
    cpuSeconds += Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
    return ran;
}

// The program measured, given the folder to write into.
using Command = std::vector<std::string> (*)(const fs::path& folder);

void WriteIntoAnEmptyFolder(benchmark::State& state, Command command) {
    double cpuSeconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const fs::path folder = FreshFolder();
        const std::vector<std::string> args = command(folder);
        state.ResumeTiming();

        const bool ran = Run(args, cpuSeconds);

        state.PauseTiming();
        std::error_code ignored;
        fs::remove_all(folder, ignored);
        state.ResumeTiming();
        if (!ran) {
            state.SkipWithError("the export failed");
            break;
        }
    }
    state.counters["cpu_s"] = benchmark::Counter(cpuSeconds, benchmark::Counter::kAvgIterations);
    state.SetItemsProcessed(state.iterations() * kScores);
    state.SetLabel("items = files");
}

// toks-cli export --format musicxml: the build's own, or another one named by
// TOKS_CLI_BENCH_PROGRAM (an older build, to compare before and after).
void BM_ExportMusicXml(benchmark::State& state) {
    WriteIntoAnEmptyFolder(state, [](const fs::path& folder) {
        const char* other = std::getenv("TOKS_CLI_BENCH_PROGRAM");
        return std::vector<std::string>{other != nullptr && *other != '\0' ? other : TOKS_CLI_PATH,
                                        "export",
                                        "--format",
                                        "musicxml",
                                        "--out",
                                        (folder / "take").string(),
                                        "--count",
                                        std::to_string(kScores),
                                        "--seed",
                                        std::to_string(kSeed)};
    });
}
BENCHMARK(BM_ExportMusicXml)->Iterations(5)->UseRealTime()->Unit(benchmark::kMillisecond);

// The floor: as many files of the scores' mean size.
void BM_FloorMusicXml(benchmark::State& state) {
    WriteIntoAnEmptyFolder(state, [](const fs::path& folder) {
        static const std::size_t meanBytes = [] {
            std::size_t bytes = 0;
            for (const std::string& line : Lines()) {
                bytes += musicxml::MusicXmlFileBytesOfLine(line).size();
            }
            return bytes / Lines().size();
        }();
        return std::vector<std::string>{TOKS_EXPORT_FLOOR_PATH, folder.string(),
                                        (folder / "take").string(), std::to_string(kScores),
                                        std::to_string(meanBytes)};
    });
}
BENCHMARK(BM_FloorMusicXml)->Iterations(5)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
