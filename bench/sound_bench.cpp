// The cost of hearing a riff: rendering the longest riff (eight whole notes,
// 16 s of audio) with the default General MIDI SoundFont, as a multiple of
// real time, once the font is loaded and on the first render, which loads
// it. A typical riff of four chords beside it. The font is the one toks-cli
// would take: TOKS_SOUNDFONT, else the first standard one.
#include <benchmark/benchmark.h>

#include <string>

#include "riffs/beats.h"
#include "sound/synthesizer.h"

namespace {

const std::string kLongestRiff = "Riff1: E(1) E(1) E(1) E(1) E(1) E(1) E(1) E(1) ";
const std::string kTypicalRiff = "Riff3: E(1/4) G#(1/8) A(1) D#(1/2) ";

const std::string& LineOf(const benchmark::State& state) {
    return state.range(0) == 0 ? kLongestRiff : kTypicalRiff;
}

// The audio's seconds per wall-clock second.
void CountRealTime(benchmark::State& state, const sound::Audio& audio) {
    state.counters["x_real_time"] =
        benchmark::Counter(static_cast<double>(audio.Frames()) / sound::kSampleRate,
                           benchmark::Counter::kIsIterationInvariantRate);
    state.counters["audio_s"] = static_cast<double>(audio.Frames()) / sound::kSampleRate;
    state.SetLabel(sound::FindSoundFont(sound::SoundFontFromEnvironment())->filename().string());
}

// A play after the first: the font is loaded already.
void BM_Render(benchmark::State& state) {
    const auto font = sound::FindSoundFont(sound::SoundFontFromEnvironment());
    if (!font) {
        state.SkipWithError("no SoundFont: install fluid-soundfont-gm or set TOKS_SOUNDFONT");
        return;
    }
    const auto chords = riffs::TimedChordsOf(riffs::ReadBeats(LineOf(state)));
    sound::Synthesizer synthesizer(*font);
    sound::Audio audio = synthesizer.Render(chords);
    for (auto _ : state) {
        audio = synthesizer.Render(chords);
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
    const auto font = sound::FindSoundFont(sound::SoundFontFromEnvironment());
    if (!font) {
        state.SkipWithError("no SoundFont: install fluid-soundfont-gm or set TOKS_SOUNDFONT");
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
    const auto font = sound::FindSoundFont(sound::SoundFontFromEnvironment());
    if (!font) {
        state.SkipWithError("no SoundFont: install fluid-soundfont-gm or set TOKS_SOUNDFONT");
        return;
    }
    const auto chords = riffs::TimedChordsOf(riffs::ReadBeats(kTypicalRiff));
    const sound::PracticeOptions options{120, 16, true, true};
    sound::Synthesizer synthesizer(*font);
    sound::Audio audio = synthesizer.RenderPractice(chords, options);
    for (auto _ : state) {
        audio = synthesizer.RenderPractice(chords, options);
        benchmark::DoNotOptimize(audio.samples.data());
    }
    CountRealTime(state, audio);
}
BENCHMARK(BM_PracticeMinute)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
