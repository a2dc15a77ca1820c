// Whole-process timings of toks-cli, measured from outside as a script would
// run it: process start, argument parsing, riff generation and output.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kRiffsPrinted = 10000;
constexpr int kFilesExported = 1000;

// The toks-cli measured: the build's own, or another one named by
// TOKS_CLI_BENCH_PROGRAM (an older build, to compare before and after).
std::string ToksCliPath() {
    const char* other = std::getenv("TOKS_CLI_BENCH_PROGRAM");
    return other != nullptr && *other != '\0' ? other : TOKS_CLI_PATH;
}

// Runs a program with the given arguments, its standard output and error
// sent to /dev/null, and returns its exit status (-1 if it did not exit
// normally). `peakKilobytes`, when given, gets the most memory the process
// held.
int RunProgram(std::string program, const std::vector<std::string>& args,
               long* peakKilobytes = nullptr) {
    std::vector<char*> argv;
    argv.push_back(program.data());
    std::vector<std::string> copies = args;
    for (std::string& arg : copies) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    const int spawned =
        posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        return -1;
    }
    int status = 0;
    struct rusage usage {};
    if (wait4(child, &status, 0, &usage) != child || !WIFEXITED(status)) {
        return -1;
    }
    if (peakKilobytes != nullptr) {
        *peakKilobytes = usage.ru_maxrss;
    }
    return WEXITSTATUS(status);
}

int RunToksCli(const std::vector<std::string>& args, long* peakKilobytes = nullptr) {
    return RunProgram(ToksCliPath(), args, peakKilobytes);
}

fs::path FreshFolder() {
    static std::mt19937_64 names{std::random_device{}()};
    for (;;) {
        const fs::path folder =
            fs::temp_directory_path() / ("toks-cli-bench-" + std::to_string(names()));
        if (fs::create_directory(folder)) {
            return folder;
        }
    }
}

void BM_PrintRiffs(benchmark::State& state) {
    const std::vector<std::string> args = {
        "riffs", "--count", std::to_string(kRiffsPrinted), "--notes", "8", "--seed", "0"};
    for (auto _ : state) {
        if (RunToksCli(args) != 0) {
            state.SkipWithError("toks-cli riffs failed");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * kRiffsPrinted);
    state.SetLabel("riffs");
}
BENCHMARK(BM_PrintRiffs)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_ExportFiles(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        const fs::path folder = FreshFolder();
        const std::vector<std::string> args = {"export",
                                               "--out",
                                               (folder / "take").string(),
                                               "--count",
                                               std::to_string(kFilesExported),
                                               "--seed",
                                               "0"};
        state.ResumeTiming();

        const int status = RunToksCli(args);

        state.PauseTiming();
        std::error_code ignored;
        fs::remove_all(folder, ignored);
        state.ResumeTiming();
        if (status != 0) {
            state.SkipWithError("toks-cli export failed");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * kFilesExported);
    state.SetLabel("files");
}
BENCHMARK(BM_ExportFiles)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

// 10,000 song files exported into a folder that already holds range(0)
// other files, beside the floor: a C program writing as many files of the
// same size with the same durability and nothing else (bench/export_floor.c).
// A full folder once cost about 1.5 times the floor (an empty one 1.2), as
// the export listed it for stale temporary files before every group of
// 256; now it lists it once, and both cost about the same.
constexpr int kFilesIntoAFullFolder = 10000;
constexpr std::size_t kSongFileBytes = 1126;  // a riff of eight chords

fs::path FolderHolding(int files) {
    const fs::path folder = FreshFolder();
    for (int i = 0; i < files; ++i) {
        const std::string name = (folder / ("other-" + std::to_string(i) + ".gp4")).string();
        const int file = ::open(name.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        if (file >= 0) {
            ::close(file);
        }
    }
    return folder;
}

void RemoveExported(const fs::path& folder) {
    for (int i = 1; i <= kFilesIntoAFullFolder; ++i) {
        std::error_code ignored;
        fs::remove(folder / ("take(Riff" + std::to_string(i) + ").gp4"), ignored);
    }
}

void ExportIntoAFolder(benchmark::State& state, bool floor) {
    const fs::path folder = FolderHolding(static_cast<int>(state.range(0)));
    const std::vector<std::string> args =
        floor ? std::vector<std::string>{folder.string(), (folder / "take").string(),
                                         std::to_string(kFilesIntoAFullFolder),
                                         std::to_string(kSongFileBytes)}
              : std::vector<std::string>{"export",
                                         "--out",
                                         (folder / "take").string(),
                                         "--count",
                                         std::to_string(kFilesIntoAFullFolder),
                                         "--seed",
                                         "0"};
    for (auto _ : state) {
        const int status = floor ? RunProgram(TOKS_EXPORT_FLOOR_PATH, args) : RunToksCli(args);
        state.PauseTiming();
        RemoveExported(folder);
        state.ResumeTiming();
        if (status != 0) {
            state.SkipWithError("the export failed");
            break;
        }
    }
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    state.SetItemsProcessed(state.iterations() * kFilesIntoAFullFolder);
    state.SetLabel("files");
}

void BM_ExportIntoAFolderHolding(benchmark::State& state) {
    ExportIntoAFolder(state, false);
}
void BM_FloorIntoAFolderHolding(benchmark::State& state) {
    ExportIntoAFolder(state, true);
}
BENCHMARK(BM_ExportIntoAFolderHolding)
    ->Arg(0)
    ->Arg(100000)
    ->Iterations(3)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FloorIntoAFolderHolding)
    ->Arg(0)
    ->Arg(100000)
    ->Iterations(3)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// Memory of a --lines file of one short line repeated, 64 MiB of it: reading
// stops after a thousand repeated names, so the peak stays that of a short
// list however long the file (it held 1.76 GB for 1 GB before that stop).
void BM_RepeatedLinesMemory(benchmark::State& state) {
    const fs::path folder = FreshFolder();
    const fs::path lines = folder / "lines.txt";
    {
        const std::string line = "Riff1: E(1) \n";
        std::string block;
        while (block.size() < (1u << 20)) {
            block += line;
        }
        std::FILE* file = std::fopen(lines.c_str(), "wb");
        for (int i = 0; i < 64; ++i) {
            std::fwrite(block.data(), 1, block.size(), file);
        }
        std::fclose(file);
    }
    long peak = 0;
    for (auto _ : state) {
        // Exit status 2: the repeated names are reported, nothing written.
        if (RunToksCli({"export", "--out", (folder / "take").string(), "--lines", lines.string()},
                       &peak) != 2) {
            state.SkipWithError("toks-cli export did not refuse the repeated names");
            break;
        }
    }
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    state.counters["peak_MB"] = static_cast<double>(peak) / 1024.0;
}
BENCHMARK(BM_RepeatedLinesMemory)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

// Memory of a --lines file of 100 MB of distinct lines (4.8 million) and a
// bad line at its end, so every line is read and checked and nothing is
// written: the lines wait in a temporary file and the names take a bit each
// when they run on (argument 0), about two bytes each when scattered over
// the whole range (1). Before the lines were kept in memory it peaked at
// 378 MB either way.
void BM_DistinctLinesMemory(benchmark::State& state) {
    const bool scattered = state.range(0) != 0;
    const fs::path folder = FreshFolder();
    const fs::path lines = folder / "lines.txt";
    {
        std::FILE* file = std::fopen(lines.c_str(), "wb");
        std::uint64_t written = 0;
        char line[64];
        for (std::uint64_t i = 1; written < 100'000'000; ++i) {
            // A multiplier that walks every number below 2^31 - 1 once.
            const std::uint64_t number = scattered ? i * 48271 % 2147483647 : i;
            const int length = std::snprintf(line, sizeof line, "Riff%llu: E(1/8) \n",
                                             static_cast<unsigned long long>(number));
            std::fwrite(line, 1, static_cast<std::size_t>(length), file);
            written += static_cast<std::uint64_t>(length);
        }
        std::fputs("Riff1: H(1) \n", file);
        std::fclose(file);
    }
    long peak = 0;
    for (auto _ : state) {
        if (RunToksCli({"export", "--out", (folder / "take").string(), "--lines", lines.string()},
                       &peak) != 2) {
            state.SkipWithError("toks-cli export did not refuse the bad line");
            break;
        }
    }
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    state.counters["peak_MB"] = static_cast<double>(peak) / 1024.0;
    state.SetLabel(scattered ? "scattered names" : "names of a run");
}
BENCHMARK(BM_DistinctLinesMemory)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// Memory of the longest render there is: eight long chords at the slowest
// tempo, repeated 64 times with a count-in and the metronome, half a
// gigabyte of WAV. The take is mixed and written a piece at a time, so the
// peak is the SoundFont's samples and the riff rendered once (it was the
// whole take twice over: 828 MB for a 397 MB file).
void BM_LongRenderMemory(benchmark::State& state) {
    const fs::path folder = FreshFolder();
    const fs::path lines = folder / "lines.txt";
    {
        std::FILE* file = std::fopen(lines.c_str(), "wb");
        std::fputs("Riff1: E(1) F(1) G(1/2) A(1) B(1/8) C(1) D(1) E(1/4) \n", file);
        std::fclose(file);
    }
    long peak = 0;
    for (auto _ : state) {
        if (RunToksCli({"render", "--out", (folder / "take").string(), "--lines", lines.string(),
                        "--tempo", "30", "--repeat", "64", "--count-in", "--metronome"},
                       &peak) != 0) {
            state.SkipWithError("toks-cli render failed (is a SoundFont installed?)");
            break;
        }
        state.PauseTiming();
        std::error_code ignored;
        state.counters["wav_MB"] =
            static_cast<double>(fs::file_size(folder / "take(Riff1).wav", ignored)) / 1e6;
        fs::remove(folder / "take(Riff1).wav", ignored);
        state.ResumeTiming();
    }
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    state.counters["peak_MB"] = static_cast<double>(peak) / 1024.0;
}
BENCHMARK(BM_LongRenderMemory)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
