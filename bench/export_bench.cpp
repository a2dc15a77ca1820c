// Saving 99 riffs of eight notes through the export commands (song files and
// MIDI files), measured per file, beside the writer alone (file by file and as
// a batch, with and without flushing to the disk) and the floor: creating,
// writing and renaming files of the same bytes directly with the standard
// library.
#include <benchmark/benchmark.h>

#include <QListWidget>

#include <filesystem>
#include <fstream>
#include <functional>
#include <random>

#include "formats/formats.h"
#include "gp4/song_file.h"
#include "midi/midi_file.h"
#include "riffs/generator.h"
#include "riffs/notation.h"
#include "saving/safe_writer.h"
#include "shell/Application.h"
#include "shell/Unit1.h"

namespace fs = std::filesystem;

namespace {

constexpr int kRiffs = 99;

// Answers the save dialog at once and shows nothing.
class QuietPlatform final : public Platform {
public:
    explicit QuietPlatform(QString chosen) : chosen_(std::move(chosen)) {}
    void ShowMessage(QWidget*, const QString&, const QString& text) override {
        throw std::runtime_error("unexpected message: " + text.toStdString());
    }
    void ShowError(QWidget*, const QString&, const QString& text) override {
        throw std::runtime_error("unexpected error: " + text.toStdString());
    }
    std::optional<QString> RunSaveDialog(QWidget*, const QString&, const SaveDialogLook&) override {
        return chosen_;
    }
    void Wait(int) override {}
    void DiscardPendingInput() override {}
    std::int64_t NowSeconds() override { return 0; }

private:
    QString chosen_;
};

fs::path FreshFolder() {
    const fs::path folder =
        fs::temp_directory_path() / ("toks-bench-" + std::to_string(std::random_device{}()));
    fs::create_directories(folder);
    return folder;
}

std::vector<std::string> RiffLines() {
    return riffs::GenerateRiffLines(1'700'000'000u, riffs::kMaxNotes, kRiffs, 1);
}

// Runs one of the window's export commands on every riff, all selected.
void ExportThroughTheWindow(benchmark::State& state, const std::function<void()>& command) {
    const fs::path folder = FreshFolder();
    QuietPlatform platform(QString::fromStdU16String((folder / "take").u16string()));
    Application->SetServices(&platform);
    Application->CreateForms();
    for (const std::string& line : RiffLines()) {
        Form1->ListBox1->addItem(QString::fromStdString(line));
    }
    Form1->ListBox1->selectAll();

    for (auto _ : state) {
        command();
    }
    state.SetItemsProcessed(state.iterations() * kRiffs);
    state.SetLabel("items = files");

    Application->DestroyForms();
    Application->SetServices(nullptr);
    fs::remove_all(folder);
}

// Writes the same files as the window with the standard library alone.
void FloorStandardLibraryWrites(benchmark::State& state, std::string_view extension,
                                std::vector<std::uint8_t> (*bytesOf)(std::string_view)) {
    const fs::path folder = FreshFolder();
    std::vector<std::pair<fs::path, std::vector<std::uint8_t>>> files;
    for (const std::string& line : RiffLines()) {
        files.emplace_back(saving::TargetPath(folder / "take", riffs::RiffNameOf(line), extension),
                           bytesOf(line));
    }
    const fs::path temporary = folder / ".floor.tmp";

    for (auto _ : state) {
        for (const auto& [target, bytes] : files) {
            {
                std::ofstream out(temporary, std::ios::binary);
                out.write(reinterpret_cast<const char*>(bytes.data()),
                          static_cast<std::streamsize>(bytes.size()));
            }
            fs::rename(temporary, target);
        }
    }
    state.SetItemsProcessed(state.iterations() * kRiffs);
    state.SetLabel("items = files");
    fs::remove_all(folder);
}

// The same files through the writer alone: one by one as the window writes
// them, or with the batch call as toks-cli does (every file flushed before
// the renames, the folder once); and each of them with the flushes to the
// disk left out, which is what writing cost before they were made.
void BM_Writer(benchmark::State& state) {
    const bool batch = state.range(0) != 0;
    const bool flush = state.range(1) != 0;
    saving::FileSystemOps ops = saving::RealFileSystem();
    if (!flush) {
        ops.syncFile = [](int) { return std::error_code(); };
        ops.syncFolder = [](const saving::Folder&) { return std::error_code(); };
    }
    const fs::path folder = FreshFolder();
    std::vector<saving::FileToWrite> files;
    for (const std::string& line : RiffLines()) {
        files.push_back(
            {saving::TargetPath(folder / "take", riffs::RiffNameOf(line), gp4::kFileExtension),
             gp4::SongFileBytes(line)});
    }
    for (auto _ : state) {
        std::vector<std::error_code> errors;
        if (batch) {
            errors = saving::WriteFilesSafely(files, ops).errors;
        } else {
            for (const saving::FileToWrite& file : files) {
                errors.push_back(saving::WriteFileSafely(file.target, file.bytes, ops));
            }
        }
        for (const std::error_code& error : errors) {
            if (error) {
                state.SkipWithError(error.message().c_str());
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * kRiffs);
    state.SetLabel(std::string(batch ? "batch" : "one by one") +
                   (flush ? ", flushed" : ", not flushed") + "; items = files");
    fs::remove_all(folder);
}

void BM_ExportThroughTheWindow(benchmark::State& state) {
    ExportThroughTheWindow(state, [] { Form1->Button3Click(Form1); });
}

void BM_FloorStandardLibraryWrites(benchmark::State& state) {
    FloorStandardLibraryWrites(state, gp4::kFileExtension,
                               [](std::string_view line) { return gp4::SongFileBytes(line); });
}

void BM_ExportMidiThroughTheWindow(benchmark::State& state) {
    ExportThroughTheWindow(state, [] { Form1->SaveAsClick(Form1, *formats::Find("mid")); });
}

void BM_FloorMidiStandardLibraryWrites(benchmark::State& state) {
    FloorStandardLibraryWrites(state, midi::kFileExtension, [](std::string_view line) {
        return midi::MidiFileBytesOfLine(line);
    });
}

BENCHMARK(BM_ExportThroughTheWindow)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_Writer)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->ArgNames({"batch", "flush"})
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();
BENCHMARK(BM_FloorStandardLibraryWrites)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_ExportMidiThroughTheWindow)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_FloorMidiStandardLibraryWrites)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    TApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
