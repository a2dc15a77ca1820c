// What the user hears. The Main window plays riff lines through the real
// audio output (FluidSynth's PulseAudio driver) into a private PulseAudio server that
// tests/audio/with-private-pulse starts for these tests; the monitor of its
// null sink is recorded and checked by ear: at the middle of every chord the
// strongest power chord is the line's. Only the messages come from a fake.
#include <gtest/gtest.h>

#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include <signal.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <thread>

#include "shell/Application.h"
#include "shell/AudioModuleLoader.h"
#include "shell/Platform.h"
#include "shell/Practice.h"
#include "shell/Preview.h"
#include "shell/Unit1.h"
#include "support/ChordAnalysis.h"
#include "support/TestSoundFont.h"

namespace {

constexpr int kWaitLimitMs = 60'000;  // against a hang only; never reached when all is well
constexpr const char* kMonitor = "toks_test.monitor";

// Messages are recorded instead of shown; the audio player is the program's
// own.
class RealAudioPlatform final : public Platform {
public:
    void ShowMessage(QWidget*, const QString&, const QString& text) override {
        messages.push_back(text);
    }
    void ShowError(QWidget*, const QString&, const QString& text) override {
        errors.push_back(text);
    }
    std::optional<QString> RunSaveDialog(QWidget*, const QString&, const SaveDialogLook&) override {
        return {};
    }
    void Wait(int) override {}
    void DiscardPendingInput() override {}
    std::int64_t NowSeconds() override { return 1'700'000'000; }
    std::vector<QString> messages;
    std::vector<QString> errors;
};

std::size_t FirstSoundingSample(std::span<const std::int16_t> samples) {
    constexpr int kThreshold = 256;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        if (std::abs(samples[i]) >= kThreshold) {
            return i;
        }
    }
    return samples.size();
}

// The riff of a line as the program renders it for listening.
sound::Audio Rendered(const QString& line) {
    sound::Synthesizer synthesizer(toks_test::kTestSoundFont);
    return synthesizer.Render(riffs::TimedChordsOf(riffs::ReadBeats(line.toStdString())));
}

class AudioOutput : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(std::filesystem::exists(toks_test::kTestSoundFont))
            << toks_test::kTestSoundFontMissing;
        platform = std::make_unique<RealAudioPlatform>();
        player = std::make_unique<ModuleAudioPlayer>();
        Application->SetServices(platform.get());
        Application->SetPlayer(player.get());
        Application->CreateForms();
        Form1->show();
        qputenv("TOKS_SOUNDFONT", toks_test::kTestSoundFont.string().c_str());
    }
    void TearDown() override {
        if (recorder.state() != QProcess::NotRunning) {
            recorder.kill();
            recorder.waitForFinished();
        }
        Application->DestroyForms();
        Application->SetServices(nullptr);
        platform.reset();
        Application->SetPlayer(nullptr);
        player.reset();  // ends the output before the application goes
    }

    // Records the monitor of the private server's sink from now on. A
    // recorder at parec's default latency takes its sound in fragments of
    // seconds, and the sink then holds over a second, as Bluetooth and
    // network outputs do; one at 20 ms keeps the sink fast.
    void StartRecording(bool slowSink = false) {
        QStringList arguments = {"-d", kMonitor, "--format=s16le", "--rate=44100", "--channels=2"};
        if (!slowSink) {
            arguments << "--latency-msec=20";
        }
        recorder.start("parec", arguments);
        ASSERT_TRUE(recorder.waitForStarted()) << "parec: run scripts/install-deps";
        // The monitor gives silence while nothing plays: the first bytes show
        // that recording is under way.
        ASSERT_TRUE(QTest::qWaitFor([&] { return Recorded() > 0; }, kWaitLimitMs));
    }

    std::size_t Recorded() {
        recording.append(recorder.readAllStandardOutput());
        return static_cast<std::size_t>(recording.size()) / sizeof(std::int16_t);
    }

    std::span<const std::int16_t> Samples() {
        Recorded();
        return {reinterpret_cast<const std::int16_t*>(recording.constData()),
                static_cast<std::size_t>(recording.size()) / sizeof(std::int16_t)};
    }

    void Play(const QString& line) {
        Form1->ListBox1->addItem(line);
        Form1->ListBox1->setCurrentRow(Form1->ListBox1->count() - 1);
        QTest::keyClick(Form1->ListBox1, Qt::Key_Return);
    }

    bool PlaybackOver() {
        return QTest::qWaitFor([] { return !Form1->Preview->IsPlaying(); }, kWaitLimitMs);
    }

    // Waits until the recording holds `frames` frames from its first sound
    // on, and gives that first sound's frame.
    bool HeardFor(std::size_t frames, std::size_t& onset) {
        return QTest::qWaitFor(
            [&] {
                const std::size_t recorded = Samples().size() / sound::kChannels;
                onset = FirstSoundingSample(Samples()) / sound::kChannels;
                return onset < recorded && recorded >= onset + frames;
            },
            kWaitLimitMs);
    }

    // Plays a riff and checks that each chord is heard, and the release.
    void HeardChordByChord(bool slowSink);

    std::unique_ptr<RealAudioPlatform> platform;
    std::unique_ptr<ModuleAudioPlayer> player;
    QProcess recorder;
    QByteArray recording;
};

// The frame of the recording at which the rendered audio starts, searched
// near `guess` by how well the first chords' waveform matches.
std::size_t LinedUp(std::span<const std::int16_t> rendered, std::span<const std::int16_t> recorded,
                    std::size_t guess) {
    constexpr std::size_t kLength = sound::kSampleRate / 2;
    constexpr std::size_t kReach = sound::kSampleRate / 5;
    auto mono = [](std::span<const std::int16_t> samples, std::size_t frame) {
        const std::size_t index = frame * sound::kChannels;
        return index + 1 < samples.size() ? double(samples[index]) + samples[index + 1] : 0.0;
    };
    auto match = [&](std::size_t offset, std::size_t step) {
        double dot = 0.0;
        double energy = 1.0;
        for (std::size_t frame = 0; frame < kLength; frame += step) {
            const double heard = mono(recorded, offset + frame);
            dot += mono(rendered, frame) * heard;
            energy += heard * heard;
        }
        return dot / std::sqrt(energy);
    };
    const std::size_t first = guess > kReach ? guess - kReach : 0;
    std::size_t best = guess;
    for (std::size_t offset = first; offset <= guess + kReach; offset += 4) {
        if (match(offset, 4) > match(best, 4)) {
            best = offset;
        }
    }
    const std::size_t coarse = best;
    for (std::size_t offset = coarse > 4 ? coarse - 4 : 0; offset <= coarse + 4; ++offset) {
        if (match(offset, 1) > match(best, 1)) {
            best = offset;
        }
    }
    return best;
}

double Rms(std::span<const std::int16_t> samples) {
    double sum = 0.0;
    for (const std::int16_t s : samples) {
        sum += static_cast<double>(s) * s;
    }
    return samples.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(samples.size()));
}

// The sink's latency as the server configured it, in microseconds.
long long SinkLatencyUsec() {
    QProcess pactl;
    pactl.start("pactl", {"list", "sinks"});
    pactl.waitForFinished();
    const QString text = QString::fromUtf8(pactl.readAllStandardOutput());
    const qsizetype at = text.indexOf(QStringLiteral("configured "));
    return at < 0 ? -1 : text.mid(at + 11).section(QLatin1Char(' '), 0, 0).toLongLong();
}

TEST_F(AudioOutput, TheRiffIsHeardChordByChordWithItsWholeTail) {
    HeardChordByChord(/*slowSink=*/false);
}

// An output that holds over a second, as Bluetooth and network outputs do:
// the riff is heard, whole, chord by chord (it was silence, the stream
// ended before the sink played what it held).
TEST_F(AudioOutput, OnAnOutputWithOverASecondOfLatencyTheRiffIsHeardChordByChord) {
    HeardChordByChord(/*slowSink=*/true);
}

void AudioOutput::HeardChordByChord(bool slowSink) {
    const QString line = QStringLiteral("Riff1: E(1/4) A(1/2) C(1/4) F#(1/8) D#(1/8) ");
    const std::vector<riffs::Beat> beats = riffs::ReadBeats(line.toStdString());
    const std::vector<riffs::TimedChord> chords = riffs::TimedChordsOf(beats);
    sound::Synthesizer synthesizer(toks_test::kTestSoundFont);
    const sound::Audio rendered = synthesizer.Render(chords);

    StartRecording(slowSink);
    if (slowSink) {
        ASSERT_GT(SinkLatencyUsec(), 1'000'000);
    }
    Play(line);
    ASSERT_TRUE(PlaybackOver());
    EXPECT_TRUE(platform->messages.empty()) << platform->messages.front().toStdString();
    EXPECT_TRUE(platform->errors.empty());

    // The recording's first sound, a first guess of where the riff starts.
    const std::size_t renderedOnset = FirstSoundingSample(rendered.samples) / sound::kChannels;
    std::size_t onset = 0;
    ASSERT_TRUE(HeardFor(rendered.Frames(), onset)) << "the riff was not heard in full";
    ASSERT_GE(onset, renderedOnset);
    const std::size_t start = LinedUp(rendered.samples, Samples(), onset - renderedOnset);
    // The first sound is where the riff's first sound is. The monitor may miss
    // the first few milliseconds of a new stream (the server rewinds the sink
    // to mix it in at once, after the monitor has passed that stretch on), so
    // the waveform decides where the riff starts.
    EXPECT_LE(onset - renderedOnset - std::min(start, onset - renderedOnset),
              sound::kSampleRate / 20u)
        << "lined up at " << start << ", first sound at " << onset - renderedOnset;
    ASSERT_GE(Samples().size() / sound::kChannels, start + rendered.Frames());
    const std::span<const std::int16_t> heard =
        Samples().subspan(start * sound::kChannels, rendered.samples.size());

    constexpr std::size_t kWindow = 4096;
    for (std::size_t i = 0; i < chords.size(); ++i) {
        const auto middle = static_cast<std::size_t>(
            riffs::SecondsOfTicks(chords[i].startTick + chords[i].lengthTicks / 2) *
            sound::kSampleRate);
        EXPECT_EQ(toks_test::StrongestPowerChordRoot(heard, sound::kSampleRate, sound::kChannels,
                                                     middle - kWindow / 2, kWindow),
                  beats[i].fret)
            << "chord " << i;
    }

    // The release of the last chord is heard too: the output's buffers were
    // played out, not dropped, when the playback ended.
    const std::size_t tail = sound::kSampleRate / 10 * sound::kChannels;
    const double renderedTail =
        Rms(std::span(rendered.samples).subspan(rendered.samples.size() - 2 * tail, tail));
    const double heardTail = Rms(heard.subspan(heard.size() - 2 * tail, tail));
    ASSERT_GT(renderedTail, 1.0);
    // Levels are compared with the whole riff's, as the server may scale it.
    const double level = Rms(heard) / Rms(rendered.samples);
    EXPECT_GT(level, 0.1);
    EXPECT_GT(heardTail / renderedTail, level / 2) << "level " << level;
}

// "Повторять по кругу": the riff comes back every riff length, in time,
// with no silence between repeats, and turning the loop off ends it after
// the repeat under way.
TEST_F(AudioOutput, ALoopRepeatsInTimeWithoutAGap) {
    const QString line = QStringLiteral("Riff1: E(1/4) A(1/4) ");  // one second
    const sound::Audio rendered = Rendered(line);
    const std::size_t period = sound::kSampleRate;

    StartRecording();
    Form1->LoopAction->setChecked(true);
    Play(line);
    std::size_t onset = 0;
    ASSERT_TRUE(HeardFor(3 * period + period / 2, onset));
    Form1->LoopAction->setChecked(false);
    ASSERT_TRUE(PlaybackOver());
    EXPECT_TRUE(platform->messages.empty());

    const std::size_t renderedOnset = FirstSoundingSample(rendered.samples) / sound::kChannels;
    std::vector<std::size_t> starts{LinedUp(rendered.samples, Samples(), onset - renderedOnset)};
    for (int repeat = 1; repeat < 3; ++repeat) {
        starts.push_back(LinedUp(rendered.samples, Samples(), starts.back() + period));
    }
    for (int repeat = 1; repeat < 3; ++repeat) {
        const std::size_t apart = starts[repeat] - starts[repeat - 1];
        EXPECT_NEAR(static_cast<double>(apart), static_cast<double>(period),
                    sound::kSampleRate / 100.0)
            << "repeat " << repeat;
    }
    // No stretch of 10 ms in the three repeats falls silent (from 50 ms in:
    // the monitor may miss the first milliseconds of a new stream).
    const auto samples = Samples();
    constexpr std::size_t kStretch = sound::kSampleRate / 100;
    for (std::size_t frame = starts[0] + sound::kSampleRate / 20;
         frame + kStretch < starts[0] + 3 * period; frame += kStretch / 2) {
        ASSERT_GT(Rms(samples.subspan(frame * sound::kChannels, kStretch * sound::kChannels)), 30.0)
            << "silent at " << (frame - starts[0]) * 1000 / sound::kSampleRate << " ms";
    }
    // Each repeat is the riff: its chords where they belong.
    for (const std::size_t start : starts) {
        const std::span<const std::int16_t> heard = samples.subspan(start * sound::kChannels);
        EXPECT_EQ(toks_test::StrongestPowerChordRoot(heard, sound::kSampleRate, sound::kChannels,
                                                     sound::kSampleRate / 4 - 2048, 4096),
                  0);
        EXPECT_EQ(toks_test::StrongestPowerChordRoot(heard, sound::kSampleRate, sound::kChannels,
                                                     3 * sound::kSampleRate / 4 - 2048, 4096),
                  5);
    }
}

// The Practice window's loop is one stream handed over a beat at a time: a
// tempo change is heard from the first beat the stream had not yet been
// given, within a second and a half of the change (1.25 s here: the stream
// is given its pieces ahead of the ear, and a beat is half a second at 120;
// from the next pass it was 1.75 s), and what is heard is, waveform for
// waveform, the take the window says it gave: nothing falls silent or out of
// place where the tempo changes, within a pass or between two.
TEST_F(AudioOutput, APracticeLoopChangesTempoFromTheNextBeatWithoutAGap) {
    const QString line = QStringLiteral("Riff1: E(1/4) A(1/4) ");  // one second at 120
    const auto chords = riffs::TimedChordsOf(riffs::ReadBeats(line.toStdString()));

    Form1->ListBox1->addItem(line);
    Form1->ListBox1->setCurrentRow(0);
    StartRecording();
    Form1->PracticeAction->trigger();
    TPracticeWindow& window = *Form1->PracticeWindow;
    window.Play();
    ASSERT_TRUE(window.IsPlaying());
    std::size_t onset = 0;
    // Into the third pass's first beat, so the change falls within a pass.
    ASSERT_TRUE(HeardFor(sound::kSampleRate * 9 / 4, onset));
    const std::uint64_t heardAtChange = Application->Player().HeardFrame();
    window.TempoEdit->setValue(60);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return Samples().size() / sound::kChannels >= onset + 9 * sound::kSampleRate; },
        kWaitLimitMs));
    const std::optional<sound::PracticeOptions> take = window.Take();
    window.Stop();
    EXPECT_TRUE(platform->messages.empty());
    ASSERT_TRUE(take);

    const auto change = std::find_if(take->changes.begin(), take->changes.end(),
                                     [](const sound::PracticeChange& c) { return c.tempo == 60; });
    ASSERT_NE(change, take->changes.end());
    EXPECT_EQ(change->tick % riffs::kTicksPerQuarter, 0);  // on a beat
    const std::size_t changeFrame = sound::TakeTiming(*take, take->riffTicks).FrameOf(change->tick);
    EXPECT_GT(changeFrame, heardAtChange);
    EXPECT_LT(changeFrame - heardAtChange, sound::kSampleRate * 3 / 2)
        << "heard " << (changeFrame - heardAtChange) * 1000 / sound::kSampleRate
        << " ms after the change";

    sound::Synthesizer synthesizer(toks_test::kTestSoundFont);
    const sound::Audio whole = synthesizer.RenderPractice(chords, *take);
    const auto samples = Samples();
    const std::size_t renderedOnset = FirstSoundingSample(whole.samples) / sound::kChannels;
    const std::size_t start = LinedUp(whole.samples, samples, onset - renderedOnset);
    // In stretches of 50 ms up to the stop, the recording is the take's
    // waveform, and never silent.
    constexpr std::size_t kStretch = sound::kSampleRate / 20;
    const std::size_t heard =
        std::min(samples.size() / sound::kChannels - start, std::size_t{8} * sound::kSampleRate);
    for (std::size_t frame = 0; frame + kStretch <= heard; frame += kStretch) {
        const auto recorded =
            samples.subspan((start + frame) * sound::kChannels, kStretch * sound::kChannels);
        ASSERT_LE((frame + kStretch) * sound::kChannels, whole.samples.size());
        const auto expected =
            std::span(whole.samples).subspan(frame * sound::kChannels, kStretch * sound::kChannels);
        double dot = 0.0;
        double heardEnergy = 0.0;
        double expectedEnergy = 0.0;
        for (std::size_t i = 0; i < recorded.size(); ++i) {
            dot += static_cast<double>(recorded[i]) * expected[i];
            heardEnergy += static_cast<double>(recorded[i]) * recorded[i];
            expectedEnergy += static_cast<double>(expected[i]) * expected[i];
        }
        const long long ms = static_cast<long long>(frame * 1000 / sound::kSampleRate);
        ASSERT_GT(Rms(recorded), 30.0) << "silent " << ms << " ms into the take";
        EXPECT_GT(dot / std::sqrt(heardEnergy * expectedEnergy + 1.0), 0.9)
            << "not the take " << ms << " ms into it (the change at "
            << changeFrame * 1000 / sound::kSampleRate << " ms)";
    }
}

TEST_F(AudioOutput, AStoppedRiffFadesOutAsItselfAndTheNextPlays) {
    const QString line = QStringLiteral("Riff1: E(1) E(1) E(1) E(1) ");
    const sound::Audio rendered = Rendered(line);
    StartRecording();
    Play(line);
    // Stopped once it has been heard for half a second.
    std::size_t onset = 0;
    ASSERT_TRUE(HeardFor(sound::kSampleRate / 2, onset));
    QTest::keyClick(Form1->ListBox1, Qt::Key_Escape);
    EXPECT_FALSE(Form1->Preview->IsPlaying());
    const std::size_t stoppedAt = Samples().size();
    // A second of recording later, long before the riff's eight seconds are
    // over, it is silent.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return Samples().size() >= stoppedAt + 2 * sound::kSampleRate * sound::kChannels; },
        kWaitLimitMs));
    const auto samples = Samples();
    EXPECT_LT(Rms(samples.subspan(samples.size() - sound::kSampleRate / 2 * sound::kChannels)),
              1.0);

    // The fade is the riff itself growing quiet: what the output held is
    // written again from just after what was heard, and that must take up
    // the sound exactly where it was, or the stop clicks. The last 30 ms
    // before the silence (the sound, and its fade of 15 ms down to nothing)
    // match the rendered riff where it lines up, faded alike. (Off by even
    // half a millisecond, they match about three quarters as well.)
    const std::size_t renderedOnset = FirstSoundingSample(rendered.samples) / sound::kChannels;
    const std::size_t start =
        LinedUp(rendered.samples, samples, onset > renderedOnset ? onset - renderedOnset : 0);
    std::size_t end = samples.size() / sound::kChannels;
    while (end > start && samples[2 * end - 1] == 0 && samples[2 * end - 2] == 0) {
        --end;
    }
    constexpr std::size_t kWindow = sound::kSampleRate * 30 / 1000;
    constexpr double kFade = sound::kSampleRate * 15 / 1000;
    ASSERT_GT(end, start + sound::kSampleRate / 2);
    double dot = 0.0;
    double heardEnergy = 0.0;
    double renderedEnergy = 0.0;
    for (std::size_t frame = end - kWindow; frame < end; ++frame) {
        for (std::size_t channel = 0; channel < sound::kChannels; ++channel) {
            const double heard = samples[frame * sound::kChannels + channel];
            const double expected = rendered.samples[(frame - start) * sound::kChannels + channel] *
                                    std::min(1.0, static_cast<double>(end - frame) / kFade);
            dot += heard * expected;
            heardEnergy += heard * heard;
            renderedEnergy += expected * expected;
        }
    }
    EXPECT_GT(dot / std::sqrt(heardEnergy * renderedEnergy + 1.0), 0.95)
        << "the sound after the stop is not the riff's own";

    Play(QStringLiteral("Riff2: A(1/8) "));
    ASSERT_TRUE(PlaybackOver());
    EXPECT_TRUE(platform->messages.empty());
}

// The audio server goes away in the middle of a riff: the playback ends, the
// user is told once for the whole outage, and the window goes on. A server
// started anew, at another address, is used by the next play at once.
TEST_F(AudioOutput, AnAudioServerGoingAwayIsToldOnceAndOneComingBackIsUsed) {
    StartRecording();
    Play(QStringLiteral("Riff1: E(1) E(1) E(1) E(1) "));
    ASSERT_TRUE(QTest::qWaitFor([&] { return FirstSoundingSample(Samples()) < Samples().size(); },
                                kWaitLimitMs));
    ASSERT_EQ(QProcess::execute("pactl", {"exit"}), 0);
    ASSERT_TRUE(PlaybackOver());
    ASSERT_EQ(platform->messages.size(), 1u);
    EXPECT_EQ(platform->messages[0], TRiffPreview::MessageOf(TRiffPreview::Trouble::OutputFailed));
    recorder.kill();
    recorder.waitForFinished();

    // Still down: a play says nothing more.
    Play(QStringLiteral("Riff2: A(1/8) "));
    ASSERT_TRUE(PlaybackOver());
    EXPECT_EQ(platform->messages.size(), 1u);
    EXPECT_TRUE(Form1->isEnabled());
    EXPECT_TRUE(platform->errors.empty());

    // Back, as a new server on another socket.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    const QString socket = runtime + QStringLiteral("/native-again");
    QProcess server;
    server.start("pulseaudio",
                 {"-n", "--daemonize=no", "--use-pid-file=no", "--exit-idle-time=-1",
                  "--disable-shm=yes", "--log-target=file:" + runtime + "/server-again.log",
                  "--load=module-native-protocol-unix auth-anonymous=1 socket=" + socket,
                  "--load=module-null-sink sink_name=toks_test rate=44100 channels=2"});
    ASSERT_TRUE(server.waitForStarted());
    qputenv("PULSE_SERVER", ("unix:" + socket).toLocal8Bit());
    ASSERT_TRUE(
        QTest::qWaitFor([] { return QProcess::execute("pactl", {"info"}) == 0; }, kWaitLimitMs));
    recording.clear();
    StartRecording();
    Play(QStringLiteral("Riff3: E(1/2) "));
    ASSERT_TRUE(QTest::qWaitFor([&] { return FirstSoundingSample(Samples()) < Samples().size(); },
                                kWaitLimitMs))
        << "the riff was not heard once the server was back";
    ASSERT_TRUE(PlaybackOver());
    EXPECT_EQ(platform->messages.size(), 1u);

    // A second outage is told again.
    recorder.kill();
    recorder.waitForFinished();
    server.kill();
    server.waitForFinished();
    Play(QStringLiteral("Riff4: A(1/8) "));
    ASSERT_TRUE(PlaybackOver());
    ASSERT_EQ(platform->messages.size(), 2u);
    EXPECT_EQ(platform->messages[1], TRiffPreview::MessageOf(TRiffPreview::Trouble::NoDevice));
}

// A sound server that takes the connection but never answers (stopped, or
// hung): the window stays responsive, the play is told as a missing output,
// and once the server answers again the next riff is heard.
TEST_F(AudioOutput, AServerThatDoesNotAnswerNeverFreezesTheWindow) {
    const pid_t server = static_cast<pid_t>(qEnvironmentVariableIntValue("TOKS_TEST_PULSE_PID"));
    ASSERT_GT(server, 0) << "run through tests/audio/with-private-pulse";
    ASSERT_EQ(::kill(server, SIGSTOP), 0);
    // Should the window freeze, the server is woken after a while, so the
    // test fails instead of hanging.
    std::atomic<bool> wokenByWatchdog{false};
    std::atomic<bool> done{false};
    std::thread watchdog([&] {
        for (int i = 0; i < 300 && !done.load(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        if (!done.load()) {
            wokenByWatchdog.store(true);
            ::kill(server, SIGCONT);
        }
    });
    Play(QStringLiteral("Riff1: E(1/2) "));
    ASSERT_TRUE(PlaybackOver());
    ASSERT_EQ(platform->messages.size(), 1u);
    EXPECT_EQ(platform->messages[0], TRiffPreview::MessageOf(TRiffPreview::Trouble::NoDevice));
    // The window answers while the server sleeps on: "Очистить" stops a play
    // under way and empties the list.
    Play(QStringLiteral("Riff2: A(1/2) "));
    Form1->Button2->click();
    EXPECT_EQ(Form1->ListBox1->count(), 0);
    EXPECT_FALSE(Form1->Preview->IsPlaying());
    EXPECT_FALSE(wokenByWatchdog.load()) << "the window waited for the stopped server";
    done.store(true);
    watchdog.join();

    ASSERT_EQ(::kill(server, SIGCONT), 0);
    StartRecording();
    Play(QStringLiteral("Riff3: A(1/2) "));
    ASSERT_TRUE(QTest::qWaitFor([&] { return FirstSoundingSample(Samples()) < Samples().size(); },
                                kWaitLimitMs))
        << "the riff was not heard once the server answered again";
    ASSERT_TRUE(PlaybackOver());
    EXPECT_EQ(platform->messages.size(), 1u);
}

// No audio server at all, as on a machine without sound.
TEST_F(AudioOutput, WithoutAnyOutputTheUserIsToldOnce) {
    Play(QStringLiteral("Riff1: E(1/8) "));
    Play(QStringLiteral("Riff2: A(1/8) "));
    ASSERT_TRUE(PlaybackOver());
    ASSERT_EQ(platform->messages.size(), 1u);
    EXPECT_EQ(platform->messages[0], TRiffPreview::MessageOf(TRiffPreview::Trouble::NoDevice));
    EXPECT_TRUE(Form1->isEnabled());
    EXPECT_TRUE(platform->errors.empty());
}

// A soak, not run by `make test`: tests/audio/soak-under-load runs it beside
// busy processes. Every play of a one-second riff is searched, from 50 ms in
// to its last 50 ms, for a stretch of at least 10 ms of exact silence: the
// sound server running out of samples.
TEST_F(AudioOutput, DISABLED_PlaysWithoutAGap) {
    const int plays = std::max(1, qEnvironmentVariableIntValue("TOKS_SOAK_PLAYS"));
    constexpr std::size_t kGap = sound::kSampleRate / 100;
    StartRecording();
    std::vector<std::string> gaps;
    for (int play = 1; play <= plays; ++play) {
        Play(QStringLiteral("Riff%1: E(1/4) A(1/4) ").arg(play));
        std::size_t onset = 0;
        ASSERT_TRUE(HeardFor(sound::kSampleRate, onset));
        ASSERT_TRUE(PlaybackOver());
        const auto samples = Samples();
        std::size_t silent = 0;
        for (std::size_t frame = onset + sound::kSampleRate / 20;
             frame < onset + sound::kSampleRate * 95 / 100; ++frame) {
            silent = samples[2 * frame] == 0 && samples[2 * frame + 1] == 0 ? silent + 1 : 0;
            if (silent == kGap) {
                gaps.push_back("play " + std::to_string(play) + ", " +
                               std::to_string((frame - onset) * 1000 / sound::kSampleRate) +
                               " ms in");
            }
        }
        // The next play is searched from its own start.
        recording.remove(0, recording.size() - recording.size() % 4);
    }
    EXPECT_TRUE(gaps.empty()) << gaps.size() << " gaps in " << plays << " plays, the first at "
                              << gaps.front();
}

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    TApplication app(argc, argv);
    SetAudioModuleFile(QStringLiteral(TOKS_AUDIO_MODULE_FILE));
    const int status = RUN_ALL_TESTS();
    return status;
}
