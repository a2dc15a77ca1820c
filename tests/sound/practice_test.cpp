// The practice take's schedule: tempo, repeats, count-in and metronome, in
// frames, before any synthesizer is involved.
#include "sound/practice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "sound/practice_plan.h"
#include "sound/synthesizer.h"

namespace {

using sound::NoteEvent;
using sound::PracticeOptions;

std::vector<riffs::TimedChord> ChordsOf(const std::string& line) {
    return riffs::TimedChordsOf(riffs::ReadBeats(line));
}

std::vector<std::size_t> Onsets(const sound::PracticeSchedule& schedule, int channel,
                                int key = -1) {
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
    for (const Case& c :
         {Case{60, 22050}, Case{120, 11025}, Case{200, 6615}, Case{30, 44100}, Case{300, 4410}}) {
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
            if (!event.on && event.channel == sound::kGuitarChannel &&
                event.frame < thrice.period + 1) {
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
    EXPECT_TRUE(
        Onsets(sound::ScheduleOf(ChordsOf(kEighths), {}), sound::kPercussionChannel).empty());
}

// The clicks of a schedule as (frame, accented), in order.
std::vector<std::pair<std::size_t, bool>> Clicks(const sound::PracticeSchedule& schedule,
                                                 std::size_t offset = 0) {
    std::vector<std::pair<std::size_t, bool>> clicks;
    for (const NoteEvent& event : schedule.events) {
        if (event.on && event.channel == sound::kPercussionChannel) {
            clicks.emplace_back(offset + event.frame, event.key == sound::kAccentClickKey);
        }
    }
    return clicks;
}

// One click on every quarter of the take and none at or after its end,
// however the riff's length and the tempo round: the frame of a beat and the
// take's end are rounded apart, which once gave a click on the end itself.
TEST(Schedule, TheMetronomeClicksEveryQuarterOfTheTakeAndNoneAtItsEnd) {
    const std::vector<std::string> riffs = {
        kEighths,                                             // four quarters
        "Riff1: E(1/4) F(1/4) G(1/4) A(1/4) E(1/4) F(1/4) ",  // six quarters
        "Riff1: E(1/8) F(1/4) ",                              // a quarter and a half
        "Riff1: E(1/8) F(1/8) G(1/8) A(1/4) E(1/8) F(1/8) ",  // an odd number of eighths
        "Riff1: E(1) F(1/2) G(1/8) ",
    };
    for (const std::string& line : riffs) {
        const auto chords = ChordsOf(line);
        const std::int64_t ticks = riffs::TicksOfChords(chords);
        for (const int tempo : {30, 77, 80, 97, 120, 190, 233, 300}) {
            for (const int repeats : {1, 3, 7, 64}) {
                SCOPED_TRACE(line + " at " + std::to_string(tempo) + " x" +
                             std::to_string(repeats));
                const auto schedule = sound::ScheduleOf(chords, {tempo, repeats, false, true});
                const auto clicks = Clicks(schedule);
                const std::int64_t quarters =
                    (ticks * repeats + riffs::kTicksPerQuarter - 1) / riffs::kTicksPerQuarter;
                ASSERT_EQ(clicks.size(), static_cast<std::size_t>(quarters));
                EXPECT_LT(clicks.back().first, schedule.end);
                for (std::size_t i = 0; i < clicks.size(); ++i) {
                    EXPECT_EQ(clicks[i].second, i % sound::kQuartersPerBar == 0) << "click " << i;
                    if (i > 0) {
                        // A quarter apart, give or take the frame each is rounded to.
                        const auto apart =
                            static_cast<long long>(clicks[i].first - clicks[i - 1].first);
                        EXPECT_NEAR(apart, sound::FrameOfTick(riffs::kTicksPerQuarter, tempo), 2)
                            << "click " << i;
                    }
                }
            }
        }
    }
}

// A wrong tempo is caught: the same riff at 121 misses the frames of 120.
// A bar of the rhythm vocabulary: an accented quarter, two palm-muted
// eighths, a half rest.
const std::string kBarWithARest = "Riff1: >E(1/4) E(1/8)PMx2 R(1/2) ";

// What the line says is what is played: the accent harder, the palm mutes on
// the muted guitar's channel, the rest silent; and the take repeats on the
// bar line, its rest included, the metronome accenting every repeat's start.
TEST(Schedule, ARiffInBarsRepeatsOnTheBarLineWithItsMarksAndItsRest) {
    const std::vector<riffs::Beat> beats = riffs::ReadBeats(kBarWithARest);
    PracticeOptions options{120, 2, false, true};
    options.riffTicks = riffs::TicksOfBeats(beats);
    const auto schedule = sound::ScheduleOf(riffs::TimedChordsOf(beats), options);
    EXPECT_EQ(schedule.period, 88200u);  // a bar at 120
    EXPECT_EQ(schedule.end, 2 * 88200u);
    std::vector<std::string> notes;
    for (const NoteEvent& event : schedule.events) {
        if (event.channel != sound::kPercussionChannel && event.key == 40) {
            notes.push_back(std::to_string(event.frame) + (event.on ? " on" : " off") + " ch" +
                            std::to_string(event.channel) + " v" + std::to_string(event.velocity));
        }
    }
    EXPECT_EQ(notes, (std::vector<std::string>{
                         "0 on ch0 v127", "22050 off ch0 v0", "22050 on ch1 v100",
                         "33075 off ch1 v0", "33075 on ch1 v100", "44100 off ch1 v0",
                         "88200 on ch0 v127", "110250 off ch0 v0", "110250 on ch1 v100",
                         "121275 off ch1 v0", "121275 on ch1 v100", "132300 off ch1 v0"}));
    const auto clicks = Clicks(schedule);
    ASSERT_EQ(clicks.size(), 8u);
    EXPECT_EQ(clicks[4], (std::pair<std::size_t, bool>{88200, true}));
    // Without its length the riff would end with its last chord, half a
    // bar early, and the next repeat would start on the bar's third beat.
    PracticeOptions chordsOnly = options;
    chordsOnly.riffTicks = 0;
    EXPECT_EQ(sound::ScheduleOf(riffs::TimedChordsOf(beats), chordsOnly).period, 44100u);
}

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

sound::PracticeSettings Settings(int tempo, bool loop, bool countIn, bool metronome) {
    sound::PracticeSettings settings;
    settings.tempo = tempo;
    settings.loop = loop;
    settings.countIn = countIn;
    settings.metronome = metronome;
    return settings;
}

// The loop as it unfolds, pass by pass.
struct PlannedPass {
    std::size_t start;
    std::size_t riffStart;
    std::size_t next;
    int tempo;
    bool metronome;
};

std::vector<PlannedPass> PassesOf(sound::PracticePlan& plan, std::size_t most,
                                  const std::function<void(int)>& beforePass = {}) {
    std::vector<PlannedPass> passes;
    for (std::size_t i = 0; i < most; ++i) {
        if (beforePass) {
            beforePass(static_cast<int>(i));
        }
        const std::optional<sound::PracticePass> pass = plan.Next();
        if (!pass) {
            break;
        }
        passes.push_back({pass->start, pass->riffStart, pass->next, pass->options.tempo,
                          pass->options.metronome});
        EXPECT_EQ(pass->number, static_cast<int>(i) + 1);
        EXPECT_EQ(pass->options.repeats, 1);
        EXPECT_EQ(pass->options.countIn, i == 0 && plan.Settings().countIn);
    }
    return passes;
}

bool operator==(const PlannedPass& a, const PlannedPass& b) {
    return a.start == b.start && a.riffStart == b.riffStart && a.next == b.next &&
           a.tempo == b.tempo && a.metronome == b.metronome;
}

void PrintTo(const PlannedPass& p, std::ostream* os) {
    *os << "{" << p.start << ", " << p.riffStart << ", " << p.next << ", " << p.tempo << ", "
        << p.metronome << "}";
}

TEST(Plan, PassesFollowEachOtherWithoutAGapTheFirstAfterItsCountIn) {
    const auto chords = ChordsOf(kEighths);  // 88200 frames at 120
    struct Case {
        const char* name;
        sound::PracticeSettings settings;
        std::vector<PlannedPass> passes;
    };
    const Case cases[] = {
        {"once", Settings(120, false, false, false), {{0, 0, 88200, 120, false}}},
        {"once with count-in", Settings(120, false, true, true), {{0, 88200, 176400, 120, true}}},
        {"loop",
         Settings(60, true, false, false),
         {{0, 0, 176400, 60, false},
          {176400, 176400, 352800, 60, false},
          {352800, 352800, 529200, 60, false}}},
        {"loop with count-in",
         Settings(200, true, true, false),
         {{0, 52920, 105840, 200, false}, {105840, 105840, 158760, 200, false}}},
        {"tempo brought into range",
         Settings(1000, false, false, false),
         {{0, 0, 35280, 300, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sound::PracticePlan plan(chords, c.settings);
        // A take played once has no second pass; a loop goes on.
        EXPECT_EQ(PassesOf(plan, c.passes.size() + (c.settings.loop ? 0 : 1)), c.passes);
    }
    sound::PracticePlan none({}, {});
    EXPECT_FALSE(none.Next());
}

TEST(Plan, ChangesTakeEffectFromTheNextPassGiven) {
    sound::PracticePlan plan(ChordsOf(kEighths), Settings(120, true, false, false));
    const auto passes = PassesOf(plan, 4, [&plan](int pass) {
        if (pass == 1) {
            plan.SetTempo(60);
            plan.SetMetronome(true);
        }
        if (pass == 3) {
            plan.SetLoop(false);
        }
    });
    EXPECT_EQ(passes, (std::vector<PlannedPass>{{0, 0, 88200, 120, false},
                                                {88200, 88200, 264600, 60, true},
                                                {264600, 264600, 441000, 60, true}}));
}

// The window's take, pass by pass, clicks exactly as the whole take rendered
// at once: one grid of quarters and bar accents through every pass, for a
// riff of any length (one and a half quarters here: the grid once started
// again with every pass, a click half a beat after each hand-over).
TEST(Plan, TheMetronomeIsOneGridThroughTheTakeAsTheRenderHasIt) {
    for (const std::string& line : {std::string("Riff1: E(1/8) F(1/4) "), kEighths,
                                    std::string("Riff1: E(1/8) F(1/8) G(1/8) A(1/4) ")}) {
        for (const bool countIn : {false, true}) {
            SCOPED_TRACE(line + (countIn ? " with count-in" : ""));
            const auto chords = ChordsOf(line);
            constexpr int kPasses = 9;
            sound::PracticePlan plan(chords, Settings(80, true, countIn, true));
            std::vector<std::pair<std::size_t, bool>> window;
            for (int i = 0; i < kPasses; ++i) {
                const auto pass = plan.Next();
                ASSERT_TRUE(pass);
                const auto more = Clicks(sound::ScheduleOf(chords, pass->options), pass->start);
                window.insert(window.end(), more.begin(), more.end());
            }
            const auto whole = Clicks(sound::ScheduleOf(chords, {80, kPasses, countIn, true}));
            EXPECT_EQ(window, whole);
        }
    }
}

// A change of tempo, as the trainer makes, changes the spacing of the
// clicks from the next pass on; the grid's count goes on, so every bar's
// first beat keeps its accent.
TEST(Plan, TheMetronomesBarsRunOnThroughAChangeOfTempo) {
    const auto chords = ChordsOf("Riff1: E(1/8) F(1/4) ");  // a quarter and a half
    sound::PracticeSettings settings{100, true, false, true, true, {80, 10, 1, 120}};
    sound::PracticePlan plan(chords, settings);
    std::vector<std::pair<std::size_t, bool>> clicks;
    std::vector<int> tempi;
    for (int i = 0; i < 8; ++i) {
        const auto pass = plan.Next();
        ASSERT_TRUE(pass);
        tempi.push_back(pass->options.tempo);
        const auto more = Clicks(sound::ScheduleOf(chords, pass->options), pass->start);
        clicks.insert(clicks.end(), more.begin(), more.end());
    }
    EXPECT_EQ(tempi, (std::vector<int>{80, 90, 100, 110, 120, 120, 120, 120}));
    ASSERT_EQ(clicks.size(), 12u);  // eight passes of a quarter and a half
    for (std::size_t i = 0; i < clicks.size(); ++i) {
        EXPECT_EQ(clicks[i].second, i % sound::kQuartersPerBar == 0) << "click " << i;
        if (i > 0) {
            EXPECT_GT(clicks[i].first, clicks[i - 1].first);
        }
    }
}

// Each pass of a riff in bars lasts its bars, rests included, at the tempo
// of the pass, and starts a bar of the metronome.
TEST(Plan, PassesOfARiffInBarsLastItsBars) {
    const std::vector<riffs::Beat> beats = riffs::ReadBeats(kBarWithARest);
    const auto chords = riffs::TimedChordsOf(beats);
    sound::PracticeSettings settings{100, true, false, true, true, {60, 30, 1, 120}};
    sound::PracticePlan plan(chords, settings, riffs::TicksOfBeats(beats));
    for (const int frames : {176400, 117600, 88200}) {  // a bar at 60, 90 and 120
        const auto pass = plan.Next();
        ASSERT_TRUE(pass);
        EXPECT_EQ(pass->options.riffTicks, riffs::kTicksPerBar);
        EXPECT_EQ(pass->next - pass->riffStart, static_cast<std::size_t>(frames));
        const auto clicks = Clicks(sound::ScheduleOf(chords, pass->options));
        ASSERT_EQ(clicks.size(), 4u);
        EXPECT_TRUE(clicks[0].second) << "pass " << pass->number;
        EXPECT_FALSE(clicks[1].second || clicks[2].second || clicks[3].second);
    }
}

TEST(Plan, TheTrainerLeadsTheTempoAndKeepsLooping) {
    sound::PracticeSettings settings{100, false, true, false, true, {80, 10, 2, 95}};
    sound::PracticePlan plan(ChordsOf("Riff1: E(1/4) "), settings);
    std::vector<std::pair<int, int>> tempoAndPass;
    for (int i = 0; i < 7; ++i) {
        plan.SetTempo(200);  // the trainer's tempo stands
        const auto pass = plan.Next();
        ASSERT_TRUE(pass);
        tempoAndPass.emplace_back(pass->options.tempo, pass->trainerPass);
    }
    EXPECT_EQ(tempoAndPass, (std::vector<std::pair<int, int>>{
                                {80, 1}, {80, 2}, {90, 1}, {90, 2}, {95, 1}, {95, 2}, {95, 3}}));
}

TEST(Plan, TellsThePassAndTickBeingHeard) {
    // Count-in of 88200 frames at 120, then a quarter and an eighth.
    sound::PracticePlan plan(ChordsOf("Riff1: E(1/4) F(1/8) "), Settings(120, true, true, false));
    ASSERT_TRUE(plan.Next());
    ASSERT_TRUE(plan.Next());
    struct Case {
        std::size_t frame;
        int pass;  // 0: none
        bool countingIn;
        std::int64_t tick;
    };
    for (const Case& c : {Case{0, 1, true, 0}, Case{88199, 1, true, 0}, Case{88200, 1, false, 0},
                          Case{88200 + 22050, 1, false, 480}, Case{88200 + 33074, 1, false, 719},
                          Case{88200 + 33075, 2, false, 0}, Case{88200 + 66149, 2, false, 719},
                          Case{88200 + 66150, 0, false, 0}}) {
        SCOPED_TRACE(c.frame);
        const sound::PracticePosition position = plan.At(c.frame);
        EXPECT_EQ(position.pass ? position.pass->number : 0, c.pass);
        EXPECT_EQ(position.countingIn, c.countingIn);
        EXPECT_EQ(position.tick, c.tick);
    }
}

}  // namespace
