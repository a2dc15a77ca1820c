// The cost of hearing a riff: rendering the longest riff (eight whole notes,
// 16 s of audio) with the default General MIDI SoundFont, as a multiple of
// real time, once the font is loaded and on the first render, which loads
// it. A typical riff of four chords beside it; a minute of practice, alone
// and with the band, whole, in pieces and as the Practice window plays it.
// The font is the one toks-cli would take: TOKS_SOUNDFONT, else the first
// standard one.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <system_error>

#include "riffs/backing.h"
#include "riffs/beats.h"
#include "sound/practice_plan.h"
#include "sound/synthesizer.h"

namespace {

const std::string kLongestRiff = "Riff1: E(1) E(1) E(1) E(1) E(1) E(1) E(1) E(1) ";
const std::string kTypicalRiff = "Riff3: E(1/4) G#(1/8) A(1) D#(1/2) ";

const std::string& LineOf(const benchmark::State& state) {
    return state.range(0) == 0 ? kLongestRiff : kTypicalRiff;
}

// The font toks-cli would take; without one the benchmark is skipped, saying
// why.
std::optional<std::filesystem::path> TheFont(benchmark::State& state) {
    auto font = sound::FindSoundFont(sound::SoundFontFromEnvironment());
    if (!font) {
        state.SkipWithError("no SoundFont: install fluid-soundfont-gm or set TOKS_SOUNDFONT");
    }
    return font;
}

// The audio's seconds per wall-clock second.
void CountRealTime(benchmark::State& state, const sound::Audio& audio) {
    state.counters["x_real_time"] =
        benchmark::Counter(static_cast<double>(audio.Frames()) / sound::kSampleRate,
                           benchmark::Counter::kIsIterationInvariantRate);
    state.counters["audio_s"] = static_cast<double>(audio.Frames()) / sound::kSampleRate;
    state.SetLabel(sound::FindSoundFont(sound::SoundFontFromEnvironment())->filename().string());
}

// A synthesizer with its font loaded, outside the timing: it keeps what it
// renders for the next takes, so each iteration takes a fresh one to count
// the whole render.
std::unique_ptr<sound::Synthesizer> FreshSynthesizer(benchmark::State& state,
                                                     const std::filesystem::path& font) {
    state.PauseTiming();
    auto synthesizer = std::make_unique<sound::Synthesizer>(font);
    synthesizer->HasDrumKit();
    state.ResumeTiming();
    return synthesizer;
}

// A play after the first: the font is loaded already (the same riff played
// again is the render kept, and costs nothing).
void BM_Render(benchmark::State& state) {
    const auto font = TheFont(state);
    if (!font) {
        return;
    }
    const auto chords = riffs::TimedChordsOf(riffs::ReadBeats(LineOf(state)));
    sound::Audio audio;
    for (auto _ : state) {
        audio = FreshSynthesizer(state, *font)->Render(chords);
        benchmark::DoNotOptimize(audio.samples.data());
    }
    CountRealTime(state, audio);
}
BENCHMARK(BM_Render)
    ->ArgName("typical")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The first play: a new synthesizer loads the font (its guitar samples only)
// and renders. The font file is in the page cache after the first iteration.
void BM_FirstRender(benchmark::State& state) {
    const auto font = TheFont(state);
    if (!font) {
        return;
    }
    const auto chords = riffs::TimedChordsOf(riffs::ReadBeats(LineOf(state)));
    sound::Audio audio;
    for (auto _ : state) {
        sound::Synthesizer synthesizer(*font);
        audio = synthesizer.Render(chords);
        benchmark::DoNotOptimize(audio.samples.data());
    }
    CountRealTime(state, audio);
}
BENCHMARK(BM_FirstRender)
    ->ArgName("typical")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

namespace {

// A minute of practice: the typical riff at 120 (3.75 s) repeated 16 times
// after a count-in bar, with the metronome, as `toks-cli render --repeat 16
// --count-in --metronome` writes it. Aim: at least 100 times real time.
void BM_PracticeMinute(benchmark::State& state) {
    const auto font = TheFont(state);
    if (!font) {
        return;
    }
    const auto chords = riffs::TimedChordsOf(riffs::ReadBeats(kTypicalRiff));
    const sound::PracticeOptions options{120, 16, true, true};
    sound::Audio audio;
    for (auto _ : state) {
        audio = FreshSynthesizer(state, *font)->RenderPractice(chords, options);
        benchmark::DoNotOptimize(audio.samples.data());
    }
    CountRealTime(state, audio);
}
BENCHMARK(BM_PracticeMinute)->Unit(benchmark::kMillisecond)->UseRealTime();

// A minute of practice with the band: a two-bar gallop riff at 120 (4 s)
// repeated 15 times after two bars counted in on the sticks, the gallop's
// double kick, the bass, and the metronome in eighths; whole (range 0), or
// written a piece at a time as toks-cli writes its WAV files (1), which
// holds the take's renders and not its minute of samples. Aim: at least 100
// times real time, in a few megabytes.
const std::string kGallopRiff =
    "Riff1: E(1/8)PM E(1/16)PMx2 >C#(1/8) E(1/16)PMx2 >E(1/8) E(1/16)PMx2 >B(1/4) | E(1/8)PM "
    "E(1/16)PMx2 >C#(1/8) E(1/16)PMx2 >E(1/8) E(1/16)PMx6 ";

sound::PracticeOptions BandMinute() {
    sound::PracticeOptions options{120, 15, true, true};
    options.riffTicks = 2 * riffs::kTicksPerBar;
    options.countInBars = 2;
    options.clicksPerBeat = 2;
    options.backing = {riffs::FindDrumFeel("gallop"), true};
    return options;
}

void BM_BandPracticeMinute(benchmark::State& state) {
    const auto font = TheFont(state);
    if (!font) {
        return;
    }
    const auto chords = riffs::TimedChordsOf(riffs::ReadBeats(kGallopRiff));
    const sound::PracticeOptions options = BandMinute();
    std::size_t frames = 0;
    std::size_t held = 0;
    for (auto _ : state) {
        auto synthesizer = FreshSynthesizer(state, *font);
        if (state.range(0) == 0) {
            const sound::Audio audio = synthesizer->RenderPractice(chords, options);
            frames = audio.Frames();
            held = audio.samples.size() * sizeof(std::int16_t);
        } else {
            const sound::PracticeTake take = synthesizer->PrepareTake(chords, options);
            std::size_t bytes = 0;
            sound::WriteWavFile(take, [&bytes](std::span<const std::uint8_t> piece) {
                bytes += piece.size();
                benchmark::DoNotOptimize(piece.data());
                return std::error_code();
            });
            frames = (bytes - 44) / 4;
            held = take.HeldBytes();
        }
    }
    state.counters["x_real_time"] =
        benchmark::Counter(static_cast<double>(frames) / sound::kSampleRate,
                           benchmark::Counter::kIsIterationInvariantRate);
    state.counters["audio_s"] = static_cast<double>(frames) / sound::kSampleRate;
    state.counters["held_MB"] = static_cast<double>(held) / (1 << 20);
    state.SetLabel(font->filename().string());
}
BENCHMARK(BM_BandPracticeMinute)
    ->ArgName("in_pieces")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The same minute as the Practice window plays it: the plan's pieces, each
// pass rendered once from its options and cut into beats, with the tempo
// raised by 5 in every third pass's second beat (each such pass rendered
// again from there). Aim: far above real time, since the window renders a
// pass while the one before plays.
void BM_BandPracticeMinuteInTheWindow(benchmark::State& state) {
    const auto font = TheFont(state);
    if (!font) {
        return;
    }
    const auto chords = riffs::TimedChordsOf(riffs::ReadBeats(kGallopRiff));
    sound::PracticeSettings settings;
    settings.tempo = 120;
    settings.countIn = true;
    settings.countInBars = 2;
    settings.metronome = true;
    settings.clicksPerBeat = 2;
    settings.backing = {riffs::FindDrumFeel("gallop"), true};
    std::size_t frames = 0;
    for (auto _ : state) {
        auto synthesizer = FreshSynthesizer(state, *font);
        sound::PracticePlan plan(chords, settings, 2 * riffs::kTicksPerBar);
        std::optional<sound::PracticeOptions> rendered;
        sound::Audio pass;
        int tempo = settings.tempo;
        int beat = 0;
        while (true) {
            const std::optional<sound::PracticePiece> piece = plan.NextPiece();
            if (!piece || piece->start >= 60 * static_cast<std::size_t>(sound::kSampleRate)) {
                break;
            }
            if (rendered != piece->pass.options) {
                rendered = piece->pass.options;
                pass = synthesizer->RenderPractice(chords, *rendered);
            }
            const sound::Audio audio = sound::AudioOfPiece(pass, *piece);
            benchmark::DoNotOptimize(audio.samples.data());
            frames = piece->next;
            if (++beat % 24 == 9) {
                plan.SetTempo(tempo += 5);
            }
        }
    }
    state.counters["x_real_time"] =
        benchmark::Counter(static_cast<double>(frames) / sound::kSampleRate,
                           benchmark::Counter::kIsIterationInvariantRate);
    state.counters["audio_s"] = static_cast<double>(frames) / sound::kSampleRate;
    state.SetLabel(font->filename().string());
}
BENCHMARK(BM_BandPracticeMinuteInTheWindow)->Unit(benchmark::kMillisecond)->UseRealTime();

// What a tempo change costs the window: the pass it falls in rendered again
// from its options (two bars at 120 and, from the second beat on, at a new
// tempo from 100 to 140 each time), the guitar and the bass anew, the drums' strokes and
// the clicks kept from the passes before; the stream asks for a piece about
// half a second before it is heard.
void BM_BandPassReplanned(benchmark::State& state) {
    const auto font = TheFont(state);
    if (!font) {
        return;
    }
    const auto chords = riffs::TimedChordsOf(riffs::ReadBeats(kGallopRiff));
    sound::PracticeOptions options = BandMinute();
    options.repeats = 1;
    options.countIn = false;
    sound::Synthesizer synthesizer(*font);
    sound::Audio audio = synthesizer.RenderPractice(chords, options);
    int tempo = 100;
    for (auto _ : state) {
        options.changes = {{riffs::kTicksPerQuarter, tempo, {}}};
        tempo = tempo == 140 ? 100 : tempo + 1;
        audio = synthesizer.RenderPractice(chords, options);
        benchmark::DoNotOptimize(audio.samples.data());
    }
    CountRealTime(state, audio);
}
BENCHMARK(BM_BandPassReplanned)->Unit(benchmark::kMillisecond)->UseRealTime();

// What a long take holds: 64 repeats of the two-bar riff with the band at
// 30 (17 minutes), prepared to be written a piece at a time; its repeats
// share their renders, so it holds about what one repeat does.
void BM_BandSlowTakeHeld(benchmark::State& state) {
    const auto font = TheFont(state);
    if (!font) {
        return;
    }
    const auto chords = riffs::TimedChordsOf(riffs::ReadBeats(kGallopRiff));
    sound::PracticeOptions options = BandMinute();
    options.tempo = 30;
    options.repeats = 64;
    std::size_t held = 0;
    std::size_t frames = 0;
    for (auto _ : state) {
        const sound::PracticeTake take =
            FreshSynthesizer(state, *font)->PrepareTake(chords, options);
        held = take.HeldBytes();
        frames = take.frames;
    }
    state.counters["audio_s"] = static_cast<double>(frames) / sound::kSampleRate;
    state.counters["held_MB"] = static_cast<double>(held) / (1 << 20);
    state.counters["whole_MB"] = static_cast<double>(frames * 4) / (1 << 20);
    state.SetLabel(font->filename().string());
}
BENCHMARK(BM_BandSlowTakeHeld)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
