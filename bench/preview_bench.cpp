// Listening to a riff: the time from a play request to the audio being handed
// to the output, as the window does it (the audio module loaded, the riff
// rendered on its own thread, the audio handed over on the window's thread).
// The output itself is a stand-in that takes the audio and returns.
//
// BM_LoadAudioModule: loading toks-audio, which a program does once: each
// iteration (and each repetition) starts this program anew to load it, and
// takes the time the fresh process measured around the load alone.
// BM_FirstPlay: a new preview, so the SoundFont is loaded again, then a riff.
// BM_FirstPlayAfterPrepare: the same, after the preview was made ready in the
// background, as the window does once the list holds riffs.
// BM_LaterPlay: a new riff with the SoundFont loaded.
// BM_TempoChange: in the Practice window's loop with metronome, a change of
// tempo until the stream holds the first pass at the new tempo: the time
// the window takes (the new pass rendered), and as counters where the new
// tempo starts: frames after the change in the stream, and from the change
// as heard to the new tempo heard, in ms and in repeats of the riff. The
// stand-in stream takes pieces as the real output does, a lead ahead.
// The SoundFont is the one the program would use (TOKS_SOUNDFONT or the
// standard places; FluidR3_GM here).
#include <benchmark/benchmark.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QSpinBox>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include <memory>
#include <stdexcept>

#include "audio/AudioOutput.h"
#include "riffs/generator.h"
#include "shell/Application.h"
#include "shell/AudioModuleLoader.h"
#include "shell/Practice.h"
#include "shell/Preview.h"

namespace {

class StandInPlatform final : public Platform {
public:
    void ShowMessage(QWidget*, const QString&, const QString& text) override {
        throw std::runtime_error("unexpected message: " + text.toStdString());
    }
    void ShowError(QWidget*, const QString&, const QString& text) override {
        throw std::runtime_error("unexpected error: " + text.toStdString());
    }
    std::optional<QString> RunSaveDialog(QWidget*, const QString&, const SaveDialogLook&) override {
        return {};
    }
    void Wait(int) override {}
    void DiscardPendingInput() override {}
    std::int64_t NowSeconds() override { return 0; }
};

// Takes what is played at once, as an output would, and plays nothing.
class StandInPlayer final : public AudioPlayer {
public:
    AudioStart Play(const sound::Audio& audio, const AudioLoop&,
                    std::function<void(AudioEnd)>) override {
        frames = audio.Frames();
        ++handedOver;
        return AudioStart::Playing;
    }
    void SetLooping(bool) override {}
    void Stop() override {}
    AudioStart PlayStream(AudioSupply supply, std::function<void(AudioEnd)>) override {
        this->supply = std::move(supply);
        pieces.clear();
        taken = 0;
        TakeTo(0);
        return AudioStart::Playing;
    }
    std::uint64_t HeardFrame() override { return 0; }

    // The stream has taken `frames`: pieces are asked for as the output asks.
    void TakeTo(std::uint64_t frames) {
        taken = frames;
        while (supply && (pieces.empty() ||
                          pieces.back().next < taken + StreamAudioOutput::kStreamLeadFrames)) {
            std::optional<AudioPiece> piece = supply();
            if (!piece) {
                supply = nullptr;
                break;
            }
            pieces.push_back(std::move(*piece));
        }
    }

    AudioSupply supply;
    std::vector<AudioPiece> pieces;
    std::uint64_t taken = 0;

    std::size_t frames = 0;
    int handedOver = 0;
};

StandInPlatform& Services() {
    static StandInPlatform platform;
    return platform;
}

StandInPlayer& Stand() {
    static StandInPlayer player;
    return player;
}

// Typical riffs: eight notes, as the window makes them by default.
std::string RiffOf(int index) {
    return riffs::GenerateRiffLines(1'700'000'000u + static_cast<std::uint32_t>(index), 8, 1, 1)
        .front();
}

// Plays the line and returns once the audio has been handed over.
void PlayAndWait(TRiffPreview& preview, const std::string& line) {
    const int before = Stand().handedOver;
    preview.Play(0, line);
    while (Stand().handedOver == before) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
}

constexpr char kMeasureModuleLoad[] = "--measure-module-load";

// In a fresh process: the module loaded, and the time it took in
// microseconds on standard output.
int MeasureModuleLoad() {
    QElapsedTimer clock;
    clock.start();
    QString problem;
    if (LoadedAudioModule(&problem) == nullptr) {
        std::fprintf(stderr, "%s\n", problem.toLocal8Bit().constData());
        return 1;
    }
    std::printf("%lld\n", static_cast<long long>(clock.nsecsElapsed() / 1000));
    return 0;
}

void BM_LoadAudioModule(benchmark::State& state) {
    for (auto _ : state) {
        QProcess fresh;
        fresh.start(QCoreApplication::applicationFilePath(),
                    {QString::fromLatin1(kMeasureModuleLoad)});
        bool read = false;
        const qlonglong microseconds =
            fresh.waitForFinished(60000) && fresh.exitCode() == 0
                ? QString::fromLatin1(fresh.readAllStandardOutput()).trimmed().toLongLong(&read)
                : 0;
        if (!read) {
            state.SkipWithError(("the module did not load: " +
                                 QString::fromLocal8Bit(fresh.readAllStandardError()).toStdString())
                                    .c_str());
            break;
        }
        state.SetIterationTime(static_cast<double>(microseconds) / 1e6);
    }
}

void BM_FirstPlay(benchmark::State& state) {
    int index = 0;
    for (auto _ : state) {
        TRiffPreview preview(nullptr);
        PlayAndWait(preview, RiffOf(++index));
        state.PauseTiming();
        preview.Stop();
        state.ResumeTiming();
    }
    state.counters["audio_s"] = static_cast<double>(Stand().frames) / sound::kSampleRate;
}

// The window's first play: the audio was made ready (Prepare) once the list
// held riffs, so only the riff is rendered.
void BM_FirstPlayAfterPrepare(benchmark::State& state) {
    int index = 500;
    for (auto _ : state) {
        state.PauseTiming();
        auto preview = std::make_unique<TRiffPreview>(nullptr);
        preview->Prepare();
        while (preview->IsRendering()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        state.ResumeTiming();
        PlayAndWait(*preview, RiffOf(++index));
        state.PauseTiming();
        preview->Stop();
        preview.reset();
        state.ResumeTiming();
    }
}

void BM_LaterPlay(benchmark::State& state) {
    TRiffPreview preview(nullptr);
    int index = 1000;
    PlayAndWait(preview, RiffOf(index));
    for (auto _ : state) {
        PlayAndWait(preview, RiffOf(++index));
    }
    state.counters["audio_s"] = static_cast<double>(Stand().frames) / sound::kSampleRate;
}

void BM_TempoChange(benchmark::State& state) {
    TRiffPreview preview(nullptr);
    TPracticeWindow window(nullptr, &preview);
    const std::string riff = RiffOf(2000);
    window.ShowRiff(0, riff);
    window.MetronomeBox->setChecked(true);
    window.Play();
    if (!window.IsPlaying()) {
        state.SkipWithError("the practice did not start");
        return;
    }
    StandInPlayer& stream = Stand();
    const std::uint64_t period = stream.pieces.front().next - stream.pieces.front().start;
    int tempo = riffs::kQuartersPerMinute;
    double framesToNew = 0;
    double worstFrames = 0;
    int changes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Half a pass into the last piece given, as the ear would be.
        const std::uint64_t changeAt = stream.pieces.back().start + period / 2;
        stream.TakeTo(changeAt);
        const std::size_t given = stream.pieces.size();
        // A tempo not played before, so the pass is rendered anew.
        tempo = tempo >= riffs::kFastestTempo ? riffs::kSlowestTempo : tempo + 1;
        state.ResumeTiming();
        window.TempoEdit->setValue(tempo);
        std::uint64_t frame = changeAt;
        while (stream.pieces.size() == given ||
               stream.pieces.back().next - stream.pieces.back().start == period) {
            frame += StreamAudioOutput::kBufferFrames;
            stream.TakeTo(frame);
        }
        state.PauseTiming();
        const double frames = static_cast<double>(stream.pieces.back().start - changeAt);
        framesToNew += frames;
        worstFrames = std::max(worstFrames, frames);
        ++changes;
        // Back to the first tempo's length for the next change.
        window.TempoEdit->setValue(riffs::kQuartersPerMinute);
        while (stream.pieces.back().next - stream.pieces.back().start != period) {
            frame += StreamAudioOutput::kBufferFrames;
            stream.TakeTo(frame);
        }
        state.ResumeTiming();
    }
    window.Stop();
    const double rate = sound::kSampleRate;
    state.counters["new_tempo_after_ms"] = framesToNew / changes * 1000.0 / rate;
    state.counters["worst_heard_after_ms"] =
        (worstFrames + static_cast<double>(StreamAudioOutput::kHeldFrames)) * 1000.0 / rate;
    state.counters["worst_repeats"] = worstFrames / static_cast<double>(period);
}

BENCHMARK(BM_LoadAudioModule)->Iterations(3)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_FirstPlay)->Iterations(8)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FirstPlayAfterPrepare)->Iterations(8)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LaterPlay)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TempoChange)->Iterations(40)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    TApplication app(argc, argv);
    app.SetServices(&Services());
    app.SetPlayer(&Stand());
    SetAudioModuleFile(QStringLiteral(TOKS_AUDIO_MODULE_FILE));
    if (argc == 2 && std::strcmp(argv[1], kMeasureModuleLoad) == 0) {
        const int status = MeasureModuleLoad();
        app.SetServices(nullptr);
        app.SetPlayer(nullptr);
        return status;
    }
    // The plays measure the SoundFont and the riff, not the module: it is
    // loaded here, once, as it stays loaded for the rest of a run.
    LoadedAudioModule(nullptr);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    app.SetServices(nullptr);
    app.SetPlayer(nullptr);
    return 0;
}
