// The audio output with outputs of the test's own in place of the system's:
// one that pulls the sound ten times faster than it would be heard and
// records it, and ones that never come back from opening or closing, as
// FluidSynth's WaveOut driver may not. The window's thread must never wait
// for them.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "audio/AudioOutput.h"

namespace {

constexpr int kWaitLimitMs = 30'000;  // against a hang only; never reached when all is well
constexpr int kPeriodFrames = 441;
// Short bounds, so the tests are quick; the program's are longer.
constexpr OutputTimings kQuick{10, 300, 200};

// What the pulling output recorded, and the threads things were freed on.
struct Recorded {
    std::mutex mutex;
    std::vector<float> left;
    std::vector<float> right;
    std::thread::id outputThread;
    int opened = 0;
    int closed = 0;
};
Recorded recorded;

// Pulls a period every millisecond, ten times as fast as it sounds, and
// says everything it took has been heard.
class PullingOutput final : public OutputStream {
public:
    PullingOutput(OutputFill fill, void* data)
        : thread_([this, fill, data] {
              {
                  const std::lock_guard<std::mutex> lock(recorded.mutex);
                  recorded.outputThread = std::this_thread::get_id();
              }
              std::vector<float> left(kPeriodFrames);
              std::vector<float> right(kPeriodFrames);
              while (!quit_.load()) {
                  fill(data, kPeriodFrames, left.data(), right.data());
                  {
                      const std::lock_guard<std::mutex> lock(recorded.mutex);
                      recorded.left.insert(recorded.left.end(), left.begin(), left.end());
                      recorded.right.insert(recorded.right.end(), right.begin(), right.end());
                  }
                  taken_.fetch_add(kPeriodFrames);
                  std::this_thread::sleep_for(std::chrono::milliseconds(1));
              }
          }) {}
    ~PullingOutput() override {
        quit_.store(true);
        thread_.join();
        const std::lock_guard<std::mutex> lock(recorded.mutex);
        ++recorded.closed;
    }
    std::uint64_t HeardFrame() override { return taken_.load(); }
    std::uint64_t LatencyFrames() override { return 0; }
    bool Failed() override { return false; }
    bool Started() override { return true; }
    bool TellsHeard() const override { return true; }

    static std::unique_ptr<OutputStream> Open(OutputFill fill, void* data, AudioStart&) {
        {
            const std::lock_guard<std::mutex> lock(recorded.mutex);
            ++recorded.opened;
        }
        return std::make_unique<PullingOutput>(fill, data);
    }

private:
    std::atomic<bool> quit_{false};
    std::atomic<std::uint64_t> taken_{0};
    std::thread thread_;
};

// Holds whoever waits on it until the test lets go.
struct Gate {
    std::mutex mutex;
    std::condition_variable opened;
    bool open = false;
    int waiting = 0;

    void Wait() {
        std::unique_lock<std::mutex> lock(mutex);
        ++waiting;
        opened.wait(lock, [this] { return open; });
    }
    void Open() {
        {
            const std::lock_guard<std::mutex> lock(mutex);
            open = true;
        }
        opened.notify_all();
    }
    int Waiting() {
        const std::lock_guard<std::mutex> lock(mutex);
        return waiting;
    }
};
Gate* openGate = nullptr;
Gate* closeGate = nullptr;

// Opens only once the gate opens, as a driver that does not answer.
std::unique_ptr<OutputStream> OpenHanging(OutputFill fill, void* data, AudioStart& refusal) {
    openGate->Wait();
    return PullingOutput::Open(fill, data, refusal);
}

// Plays, but its closing waits for the gate.
class HangingOnClose final : public OutputStream {
public:
    HangingOnClose(OutputFill fill, void* data) : inner_(fill, data) {}
    ~HangingOnClose() override { closeGate->Wait(); }
    std::uint64_t HeardFrame() override { return inner_.HeardFrame(); }
    std::uint64_t LatencyFrames() override { return 0; }
    bool Failed() override { return false; }
    bool Started() override { return true; }
    bool TellsHeard() const override { return true; }

    static std::unique_ptr<OutputStream> Open(OutputFill fill, void* data, AudioStart&) {
        return std::make_unique<HangingOnClose>(fill, data);
    }

private:
    PullingOutput inner_;
};

std::unique_ptr<OutputStream> OpenNothing(OutputFill, void*, AudioStart& refusal) {
    refusal = AudioStart::NoDevice;
    return nullptr;
}

constexpr OutputKind kPulling[] = {{"none", &OpenNothing}, {"pulling", &PullingOutput::Open}};
constexpr OutputKind kNone[] = {{"none", &OpenNothing}};
constexpr OutputKind kHangingOpen[] = {{"hanging", &OpenHanging}};
constexpr OutputKind kHangingClose[] = {{"hanging on close", &HangingOnClose::Open}};

sound::Audio Counting(int frames) {
    sound::Audio audio;
    for (int i = 0; i < frames; ++i) {
        audio.samples.push_back(static_cast<std::int16_t>(i % 30000));
        audio.samples.push_back(static_cast<std::int16_t>(-(i % 30000)));
    }
    return audio;
}

class Output : public testing::Test {
protected:
    void SetUp() override {
        const std::lock_guard<std::mutex> lock(recorded.mutex);
        recorded.left.clear();
        recorded.right.clear();
        recorded.opened = 0;
        recorded.closed = 0;
    }

    // Plays and waits for the end; the end's kind, or nothing.
    std::optional<AudioEnd> EndOf(
        const std::function<AudioStart(std::function<void(AudioEnd)>)>& play) {
        std::optional<AudioEnd> end;
        const AudioStart start = play([&end](AudioEnd how) { end = how; });
        EXPECT_EQ(start, AudioStart::Playing);
        EXPECT_TRUE(QTest::qWaitFor([&end] { return end.has_value(); }, kWaitLimitMs));
        return end;
    }

    static int Closed() {
        const std::lock_guard<std::mutex> lock(recorded.mutex);
        return recorded.closed;
    }
};

// The sound reaches the output as the mix makes it, sample for sample, from
// the first kind of output that opens; it ends once heard.
TEST_F(Output, APlaybackReachesTheFirstOutputThatOpensWhole) {
    const sound::Audio audio = Counting(5000);
    StreamAudioOutput output(kPulling, kQuick);
    EXPECT_EQ(EndOf([&](auto ended) { return output.Play(audio, {}, std::move(ended)); }),
              AudioEnd::Finished);
    const std::lock_guard<std::mutex> lock(recorded.mutex);
    EXPECT_EQ(recorded.opened, 1);
    ASSERT_GE(recorded.left.size(), audio.Frames());
    for (std::size_t frame = 0; frame < audio.Frames(); ++frame) {
        ASSERT_EQ(recorded.left[frame], audio.samples[2 * frame] / 32768.0f) << frame;
        ASSERT_EQ(recorded.right[frame], audio.samples[2 * frame + 1] / 32768.0f) << frame;
    }
}

// A stream's pieces are laid where they start; those the output has passed
// are freed on the window's thread, never on the output's, which must not
// free memory.
TEST_F(Output, AStreamsPiecesSoundInPlaceAndAreFreedOffTheOutputsThread) {
    constexpr int kPieces = 40;
    constexpr std::uint64_t kApart = sound::kSampleRate / 10;
    std::mutex freedMutex;
    std::vector<std::thread::id> freedOn;
    std::vector<std::shared_ptr<const sound::Audio>> audios;
    for (int i = 0; i < kPieces; ++i) {
        audios.emplace_back(new sound::Audio(Counting(static_cast<int>(kApart))),
                            [&freedMutex, &freedOn](const sound::Audio* audio) {
                                const std::lock_guard<std::mutex> lock(freedMutex);
                                freedOn.push_back(std::this_thread::get_id());
                                delete audio;
                            });
    }
    int given = 0;
    AudioSupply supply = [&]() -> std::optional<AudioPiece> {
        if (given == kPieces) {
            return std::nullopt;
        }
        const std::uint64_t start = given * kApart;
        return AudioPiece{std::move(audios[static_cast<std::size_t>(given++)]), start,
                          start + kApart};
    };
    {
        StreamAudioOutput output(kPulling, kQuick);
        EXPECT_EQ(EndOf([&](auto ended) {
                      return output.PlayStream(std::move(supply), std::move(ended));
                  }),
                  AudioEnd::Finished);
        const std::lock_guard<std::mutex> lock(recorded.mutex);
        ASSERT_GE(recorded.left.size(), kPieces * kApart);
        for (std::uint64_t frame = 0; frame < kPieces * kApart; frame += 97) {
            ASSERT_EQ(recorded.left[frame], (frame % kApart) / 32768.0f) << frame;
        }
    }
    const std::lock_guard<std::mutex> lock(freedMutex);
    EXPECT_EQ(freedOn.size(), static_cast<std::size_t>(kPieces));
    EXPECT_GT(std::count(freedOn.begin(), freedOn.end(), std::this_thread::get_id()), 0)
        << "passed pieces are freed as the stream goes on";
    EXPECT_EQ(std::count(freedOn.begin(), freedOn.end(), recorded.outputThread), 0);
}

TEST_F(Output, WithoutAnyOutputAPlaySaysSo) {
    StreamAudioOutput output(kNone, kQuick);
    EXPECT_EQ(output.Play(Counting(100), {}, [](AudioEnd) {}), AudioStart::NoDevice);
    EXPECT_EQ(output.HeardFrame(), 0u);
}

// A driver that never comes back from opening: the play goes on at once,
// ends as without output once the bound has passed, and the next play tries
// again. Should the window wait for it, the test hangs and times out.
TEST_F(Output, AnOutputThatNeverOpensIsGivenUpAndTheNextPlayTriesAgain) {
    Gate gate;
    openGate = &gate;
    {
        StreamAudioOutput output(kHangingOpen, kQuick);
        for (int play = 1; play <= 3; ++play) {
            EXPECT_EQ(EndOf([&](auto ended) { return output.Play(Counting(100), {}, ended); }),
                      AudioEnd::NoOutput);
            EXPECT_EQ(gate.Waiting(), play);
        }
        // A stop while it opens gives it up too, and says nothing.
        bool told = false;
        EXPECT_EQ(output.Play(Counting(100), {}, [&told](AudioEnd) { told = true; }),
                  AudioStart::Playing);
        output.Stop();
        QTest::qWait(kQuick.openLimitMilliseconds * 2);
        EXPECT_FALSE(told);
    }
    // Should the drivers answer after all, what they opened is closed by
    // their own threads.
    gate.Open();
    EXPECT_TRUE(QTest::qWaitFor(
        [] {
            const std::lock_guard<std::mutex> lock(recorded.mutex);
            return recorded.opened == 4 && recorded.closed == 4;
        },
        kWaitLimitMs));
}

// An output whose closing never ends: stopping, the next play and the end
// of the program go on without it.
TEST_F(Output, AnOutputThatNeverClosesHoldsNothingUp) {
    Gate gate;
    closeGate = &gate;
    {
        StreamAudioOutput output(kHangingClose, kQuick);
        EXPECT_EQ(EndOf([&](auto ended) { return output.Play(Counting(2000), {}, ended); }),
                  AudioEnd::Finished);
        EXPECT_TRUE(QTest::qWaitFor([&gate] { return gate.Waiting() == 1; }, kWaitLimitMs));
        EXPECT_EQ(output.Play(Counting(200'000), {}, [](AudioEnd) {}), AudioStart::Playing);
        output.Stop();
        EXPECT_TRUE(QTest::qWaitFor([&gate] { return gate.Waiting() == 2; }, kWaitLimitMs));
        EXPECT_EQ(EndOf([&](auto ended) { return output.Play(Counting(2000), {}, ended); }),
                  AudioEnd::Finished);
    }  // the program's exit: the closings are left to themselves
    EXPECT_TRUE(QTest::qWaitFor([&gate] { return gate.Waiting() == 3; }, kWaitLimitMs));
    EXPECT_EQ(Closed(), 0);
    // Let go, they end by themselves (and are past the gate before it goes).
    gate.Open();
    EXPECT_TRUE(QTest::qWaitFor([] { return Closed() == 3; }, kWaitLimitMs));
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
