// The practice take's schedule: tempo, repeats, count-in and metronome, in
// frames, before any synthesizer is involved.
#include "sound/practice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "sound/synthesizer.h"

namespace {

using sound::NoteEvent;
using sound::PracticeOptions;

std::vector<riffs::TimedChord> ChordsOf(const std::string& line) {
    return riffs::TimedChordsOf(riffs::ReadBeats(line));
}

std::vector<std::size_t> Onsets(const sound::PracticeSchedule& schedule, int channel, int key = -1) {
    std::vector<std::size_t> frames;
    for (const NoteEvent& event : schedule.events) {
        if (event.on && event.channel == channel && (key < 0 || event.key == key)) {
            frames.push_back(event.frame);
        }
    }
    frames.erase(std::unique(frames.begin(), frames.end()), frames.end());
    return frames;
}

// Eight eighths: two seconds at 120, four at 60, 1.2 at 200.
const std::string kEighths = "Riff1: E(1/8) F(1/8) G(1/8) A(1/8) E(1/8) F(1/8) G(1/8) A(1/8) ";

TEST(Schedule, ChordsFallWhereTheTempoPutsThem) {
    struct Case {
        int tempo;
        std::size_t eighthFrames;  // 60 / tempo / 2 seconds
    };
    for (const Case& c : {Case{60, 22050}, Case{120, 11025}, Case{200, 6615}, Case{30, 44100},
                          Case{300, 4410}}) {
        SCOPED_TRACE(c.tempo);
        const auto schedule = sound::ScheduleOf(ChordsOf(kEighths), {c.tempo, 1, false, false});
        std::vector<std::size_t> expected;
        for (std::size_t i = 0; i < 8; ++i) {
            expected.push_back(i * c.eighthFrames);
        }
        EXPECT_EQ(Onsets(schedule, sound::kGuitarChannel), expected);
        EXPECT_EQ(schedule.period, 8 * c.eighthFrames);
        EXPECT_EQ(schedule.end, 8 * c.eighthFrames);
    }
}

// A tempo whose eighth is no whole number of frames: repeats still come
// exactly one period apart, the period rounded once.
TEST(Schedule, RepeatsComeExactlyOnePeriodApart) {
    const auto chords = ChordsOf("Riff2: E(1/4) G#(1/8) A(1) D#(1/2) ");
    for (const int tempo : {80, 97, 120, 213}) {
        SCOPED_TRACE(tempo);
        const auto once = sound::ScheduleOf(chords, {tempo, 1, false, false});
        const auto thrice = sound::ScheduleOf(chords, {tempo, 3, false, false});
        EXPECT_EQ(thrice.period, sound::FrameOfTick(riffs::TicksOfChords(chords), tempo));
        EXPECT_EQ(thrice.end, 3 * thrice.period);
        const auto first = Onsets(once, sound::kGuitarChannel);
        const auto all = Onsets(thrice, sound::kGuitarChannel);
        ASSERT_EQ(all.size(), 3 * first.size());
        for (std::size_t i = 0; i < all.size(); ++i) {
            EXPECT_EQ(all[i], first[i % first.size()] + (i / first.size()) * thrice.period);
        }
        // The last chord of a repeat ends where the next starts: no gap.
        std::size_t lastOff = 0;
        for (const NoteEvent& event : thrice.events) {
            if (!event.on && event.channel == sound::kGuitarChannel && event.frame < thrice.period + 1) {
                lastOff = std::max(lastOff, event.frame);
            }
        }
        EXPECT_EQ(lastOff, thrice.period);
    }
}

TEST(Schedule, CountInIsOneBarOfClicksBeforeTheFirstChordTheFirstAccented) {
    for (const int tempo : {60, 120, 200}) {
        SCOPED_TRACE(tempo);
        const auto schedule = sound::ScheduleOf(ChordsOf(kEighths), {tempo, 2, true, false});
        const std::size_t quarter = sound::FrameOfTick(riffs::kTicksPerQuarter, tempo);
        EXPECT_EQ(schedule.riffStart, sound::FrameOfTick(4 * riffs::kTicksPerQuarter, tempo));
        EXPECT_EQ(Onsets(schedule, sound::kGuitarChannel).front(), schedule.riffStart);
        EXPECT_EQ(Onsets(schedule, sound::kPercussionChannel, sound::kAccentClickKey),
                  std::vector<std::size_t>{0});
        EXPECT_EQ(Onsets(schedule, sound::kPercussionChannel, sound::kClickKey),
                  (std::vector<std::size_t>{quarter, sound::FrameOfTick(960, tempo),
                                            sound::FrameOfTick(1440, tempo)}));
        EXPECT_EQ(schedule.end, schedule.riffStart + 2 * schedule.period);
    }
}

TEST(Schedule, TheMetronomeClicksOnEveryQuarterAccentingEachBar) {
    // Two repeats of eight eighths: four quarters each, two bars in all.
    const auto schedule = sound::ScheduleOf(ChordsOf(kEighths), {60, 2, false, true});
    EXPECT_EQ(Onsets(schedule, sound::kPercussionChannel, sound::kAccentClickKey),
              (std::vector<std::size_t>{0, 4 * 44100}));
    std::vector<std::size_t> plain;
    for (const std::size_t beat : {1, 2, 3, 5, 6, 7}) {
        plain.push_back(beat * 44100);
    }
    EXPECT_EQ(Onsets(schedule, sound::kPercussionChannel, sound::kClickKey), plain);
    // Nothing clicks without being asked.
    EXPECT_TRUE(Onsets(sound::ScheduleOf(ChordsOf(kEighths), {}), sound::kPercussionChannel)
                    .empty());
}

// A wrong tempo is caught: the same riff at 121 misses the frames of 120.
TEST(Schedule, AWrongTempoIsNotTakenForTheRightOne) {
    const auto right = sound::ScheduleOf(ChordsOf(kEighths), {120, 1, false, false});
    const auto wrong = sound::ScheduleOf(ChordsOf(kEighths), {121, 1, false, false});
    EXPECT_NE(Onsets(right, sound::kGuitarChannel), Onsets(wrong, sound::kGuitarChannel));
}

}  // namespace

#include "sound/trainer.h"

namespace {

struct TrainerCase {
    std::string name;
    sound::TrainerSettings settings;
    std::vector<int> tempi;  // of passes 1, 2, 3, ...
};

// The tempo of each pass, as a table.
const TrainerCase kTrainerCases[] = {
    {"UpByStepEveryTwoPasses", {80, 5, 2, 95}, {80, 80, 85, 85, 90, 90, 95, 95, 95}},
    {"TheLastStepStopsAtTheTarget", {100, 15, 1, 120}, {100, 115, 120, 120}},
    {"DownWhenTheTargetIsBelow", {120, 10, 1, 95}, {120, 110, 100, 95, 95}},
    {"AtTheTargetFromTheStart", {120, 5, 3, 120}, {120, 120, 120}},
    {"ValuesOutOfRangeAreBroughtIn", {10, 0, 0, 400}, {30, 31, 32}},
};

class Trainer : public testing::TestWithParam<TrainerCase> {};

TEST_P(Trainer, RaisesTheTempoAfterEveryFewPassesUntilTheTarget) {
    sound::SpeedTrainer trainer(GetParam().settings);
    std::vector<int> tempi{trainer.Tempo()};
    while (tempi.size() < GetParam().tempi.size()) {
        tempi.push_back(trainer.PassPlayed());
    }
    EXPECT_EQ(tempi, GetParam().tempi);
}

INSTANTIATE_TEST_SUITE_P(Practice, Trainer, testing::ValuesIn(kTrainerCases),
                         [](const auto& info) { return info.param.name; });

TEST(TrainerPass, CountsPassesAtEachTempo) {
    sound::SpeedTrainer trainer({80, 10, 3, 100});
    std::vector<int> passes{trainer.Pass()};
    for (int i = 0; i < 6; ++i) {
        trainer.PassPlayed();
        passes.push_back(trainer.Pass());
    }
    EXPECT_EQ(passes, (std::vector<int>{1, 2, 3, 1, 2, 3, 1}));
    EXPECT_TRUE(trainer.ReachedTarget());
}

}  // namespace
