// The realtime mix on its own: repeats over the release of the one before,
// the pieces of a stream, the fade of a stop, whatever the output's period.
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

#include "audio/Handover.h"
#include "audio/Mix.h"

namespace {

// A stereo audio whose left channel counts up from `first` and whose right
// channel is the left one negated, so every frame says where it came from.
std::vector<std::int16_t> Counting(int frames, int first) {
    std::vector<std::int16_t> samples;
    for (int i = 0; i < frames; ++i) {
        samples.push_back(static_cast<std::int16_t>(first + i));
        samples.push_back(static_cast<std::int16_t>(-(first + i)));
    }
    return samples;
}

struct Mixed {
    std::vector<float> left;
    std::vector<float> right;
};

// The mix of frames [from, from + frames), in periods of `period` frames.
Mixed Mix(const MixInput& input, std::uint64_t from, int frames, int period) {
    Mixed mixed{std::vector<float>(static_cast<std::size_t>(frames)),
                std::vector<float>(static_cast<std::size_t>(frames))};
    for (int done = 0; done < frames; done += period) {
        const int length = std::min(period, frames - done);
        MixPeriod(input, from + static_cast<std::uint64_t>(done), length, mixed.left.data() + done,
                  mixed.right.data() + done);
    }
    return mixed;
}

// The left sample as it was written, before the scaling to [-1, 1].
int Left(const Mixed& mixed, int frame) {
    return static_cast<int>(mixed.left[static_cast<std::size_t>(frame)] * 32768.0f);
}

TEST(Mix, AudioRepeatsAndPiecesAddUpFrameByFrame) {
    const std::vector<std::int16_t> audio = Counting(10, 1);   // frames 1..10
    const std::vector<std::int16_t> piece = Counting(4, 100);  // 100..103
    const MixPiece pieces[] = {{piece, 3}, {piece, 5}};
    struct Case {
        const char* name;
        MixInput input;
        std::vector<int> left;  // frames 0..15
    };
    const Case cases[] = {
        {"once", {audio, 0, 0, 0, {}, {}}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0, 0, 0, 0, 0, 0}},
        // Every 4 frames, over the release of the ones before, for as long
        // as repeats are due (until frame 9: repeats at 4 and 8).
        {"repeats",
         {audio, 4, 4, 9, {}, {}},
         {1, 2, 3, 4, 5 + 1, 6 + 2, 7 + 3, 8 + 4, 9 + 5 + 1, 10 + 6 + 2, 7 + 3, 8 + 4, 9 + 5,
          10 + 6, 7, 8}},
        // Repeats from frame 8 on only: the one at 4 has been turned off.
        {"repeats from later on",
         {audio, 4, 8, 9, {}, {}},
         {1, 2, 3, 4, 5, 6, 7, 8, 9 + 1, 10 + 2, 3, 4, 5, 6, 7, 8}},
        {"pieces of a stream",
         {{}, 0, 0, 0, pieces, {}},
         {0, 0, 0, 100, 101, 102 + 100, 103 + 101, 102, 103, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Periods of any length give the same sound.
        for (const int period : {1, 3, 16}) {
            const Mixed mixed = Mix(c.input, 0, 16, period);
            for (int frame = 0; frame < 16; ++frame) {
                EXPECT_FLOAT_EQ(mixed.right[static_cast<std::size_t>(frame)],
                                -mixed.left[static_cast<std::size_t>(frame)]);
                EXPECT_EQ(Left(mixed, frame), c.left[static_cast<std::size_t>(frame)])
                    << "frame " << frame << ", period " << period;
            }
        }
    }
}

TEST(Mix, AStopFadesOutOverFifteenMillisecondsFromWhereItStarts) {
    const std::vector<std::int16_t> loud(2 * sound::kSampleRate, 16384);
    MixInput input;
    input.samples = loud;
    input.fadeStart = 1000;
    const Mixed mixed = Mix(input, 0, sound::kSampleRate / 10, 512);
    EXPECT_FLOAT_EQ(mixed.left[999], 0.5f);
    // Falling steadily, every frame, to nothing.
    for (std::uint64_t frame = 1000; frame < 1000 + kFadeFrames; ++frame) {
        EXPECT_LT(mixed.left[frame], mixed.left[frame - 1]) << frame;
    }
    EXPECT_NEAR(mixed.left[1000 + kFadeFrames / 2], 0.25f, 0.001f);
    for (std::size_t frame = 1000 + kFadeFrames - 1; frame < mixed.left.size(); ++frame) {
        EXPECT_EQ(mixed.left[frame], 0.0f) << frame;
        EXPECT_EQ(mixed.right[frame], 0.0f) << frame;
    }
}

TEST(Mix, ASumBeyondFullScaleIsClipped) {
    const std::vector<std::int16_t> loud(8, 30000);
    const std::vector<std::int16_t> quiet(8, -30000);
    const MixPiece twice[] = {{loud, 0}, {loud, 0}};
    const MixPiece under[] = {{quiet, 0}, {quiet, 0}};
    MixInput input;
    input.pieces = twice;
    EXPECT_EQ(Mix(input, 0, 4, 4).left, std::vector<float>(4, 1.0f));
    input.pieces = under;
    EXPECT_EQ(Mix(input, 0, 4, 4).right, std::vector<float>(4, -1.0f));
}

// What the window's thread hands over arrives in order, and a full ring
// refuses more instead of waiting; a second thread takes while the first
// puts.
TEST(Handover, GivesInOrderRefusesWhenFullAndNeverWaits) {
    Handover<int, 4> ring;
    int taken = 0;
    EXPECT_FALSE(ring.Take(taken));
    for (int i = 1; i <= 4; ++i) {
        EXPECT_TRUE(ring.Put(i));
    }
    EXPECT_FALSE(ring.Put(5));
    for (int i = 1; i <= 4; ++i) {
        ASSERT_TRUE(ring.Take(taken));
        EXPECT_EQ(taken, i);
    }
    EXPECT_FALSE(ring.Take(taken));

    constexpr int kItems = 100'000;
    Handover<int, 8> across;
    std::vector<int> received;
    std::thread taker([&] {
        int item = 0;
        while (received.size() < kItems) {
            if (across.Take(item)) {
                received.push_back(item);
            }
        }
    });
    for (int i = 0; i < kItems;) {
        if (across.Put(i)) {
            ++i;
        }
    }
    taker.join();
    for (int i = 0; i < kItems; ++i) {
        ASSERT_EQ(received[static_cast<std::size_t>(i)], i);
    }
}

}  // namespace
