// The Library window with ten thousand kept riffs, each practised ten times
// and tagged (kept_riffs.h): its table's model opened on the library and
// giving the texts of the rows a view shows, a keystroke in its filter, and
// the whole window opened from the Main window, laid out and painted
// offscreen. Goals: under 100 ms to show the riffs, under 10 ms a keystroke.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPixmap>

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "kept_riffs.h"
#include "library/library.h"
#include "shell/Application.h"
#include "shell/LibraryModel.h"
#include "shell/LibraryWindow.h"
#include "shell/Unit1.h"

namespace fs = std::filesystem;

namespace {

using toks_bench::kRiffs;
using toks_bench::LibraryFile;

// About as many rows as the window shows at once.
constexpr int kShownRows = 40;

// Every text the view asks of the rows it shows.
std::size_t ShowRows(const TLibraryModel& model) {
    std::size_t characters = 0;
    for (int row = 0; row < std::min(kShownRows, model.rowCount()); ++row) {
        for (int column = 0; column < TLibraryModel::kColumns; ++column) {
            characters +=
                static_cast<std::size_t>(model.data(model.index(row, column)).toString().size());
        }
    }
    return characters;
}

// Shows nothing; a message would be a failure of the benchmark.
class QuietPlatform final : public Platform {
public:
    void ShowMessage(QWidget*, const QString&, const QString& text) override {
        throw std::runtime_error("unexpected message: " + text.toStdString());
    }
    void ShowError(QWidget*, const QString&, const QString& text) override {
        throw std::runtime_error("unexpected error: " + text.toStdString());
    }
    std::optional<QString> RunSaveDialog(QWidget*, const QString&, const SaveDialogLook&) override {
        return std::nullopt;
    }
    void Wait(int) override {}
    void DiscardPendingInput() override {}
    std::int64_t NowSeconds() override { return 1'700'000'000; }
};

// The library opened, every row read into the model, newest first as the
// window shows them, and the texts of the rows in view.
void BM_LibraryModelShowsTenThousandRiffs(benchmark::State& state) {
    const fs::path& file = LibraryFile();
    int rows = 0;
    for (auto _ : state) {
        auto opened = library::Library::Open(file);
        auto read = opened.value->ReadAll();
        TLibraryModel model;
        model.sort(TLibraryModel::KeptAtColumn, Qt::DescendingOrder);
        model.SetRows(std::move(read.value));
        benchmark::DoNotOptimize(ShowRows(model));
        rows = model.rowCount();
    }
    if (rows != kRiffs) {
        state.SkipWithError("not every riff is shown");
    }
    state.SetLabel(std::to_string(rows) + " riffs");
}
BENCHMARK(BM_LibraryModelShowsTenThousandRiffs)->Unit(benchmark::kMillisecond);

// A keystroke in "Найти": the text typed so far over all the riffs, in the
// order of the column sorted by, and the rows in view shown again.
void BM_LibraryFilterKeystroke(benchmark::State& state) {
    auto opened = library::Library::Open(LibraryFile());
    TLibraryModel model;
    model.sort(TLibraryModel::BestTempoColumn, Qt::DescendingOrder);
    model.SetRows(std::move(opened.value->ReadAll().value));
    ShowRows(model);
    const std::string typed = "куплет и g#(1/8";
    std::size_t length = 1;
    for (auto _ : state) {
        library::Filter filter;
        filter.text = typed.substr(0, length);
        model.SetFilter(filter);
        benchmark::DoNotOptimize(ShowRows(model));
        length = length % typed.size() + 1;
    }
    state.SetLabel("10,000 riffs");
}
BENCHMARK(BM_LibraryFilterKeystroke)->Unit(benchmark::kMillisecond);

// Ctrl+L in a Main window just started: the window made, the library opened
// and read, the first riff's details, laid out and painted.
void BM_LibraryWindowOpens(benchmark::State& state) {
    int rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Application->DestroyForms();
        Application->CreateForms();
        state.ResumeTiming();
        Form1->LibraryAction->trigger();
        benchmark::DoNotOptimize(Form1->LibraryWindow->grab());
        rows = Form1->LibraryWindow->Model->rowCount();
    }
    if (rows != kRiffs) {
        state.SkipWithError("not every riff is shown");
    }
    state.SetLabel(std::to_string(rows) + " riffs, offscreen");
}
BENCHMARK(BM_LibraryWindowOpens)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The offscreen platform's notes that it cannot raise a window are no
    // news here; anything graver is still shown.
    static const QtMessageHandler shown = qInstallMessageHandler(nullptr);
    qInstallMessageHandler(
        [](QtMsgType type, const QMessageLogContext& context, const QString& text) {
            if (type != QtDebugMsg && type != QtWarningMsg) {
                shown(type, context, text);
            }
        });
    qputenv("TOKS_LIBRARY", QString::fromStdU16String(LibraryFile().u16string()).toLocal8Bit());
    TApplication app(argc, argv);
    QuietPlatform platform;
    app.SetServices(&platform);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    app.DestroyForms();
    std::error_code ignored;
    fs::remove_all(LibraryFile().parent_path(), ignored);
    return 0;
}
