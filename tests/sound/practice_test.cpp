// The practice take's schedule: tempo, repeats, count-in and metronome, in
// frames, before any synthesizer is involved.
#include "sound/practice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <tuple>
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

// --- the band, the mix, the count-in and the metronome's subdivisions -------

namespace gm = riffs::general_midi;

// The notes struck of a part, as (frame, key, velocity).
std::vector<std::tuple<std::size_t, int, int>> Struck(const sound::PracticeSchedule& schedule,
                                                      sound::Part part) {
    std::vector<std::tuple<std::size_t, int, int>> struck;
    for (const NoteEvent& event : schedule.events) {
        if (event.on && event.part == part) {
            struck.emplace_back(event.frame, event.key, event.velocity);
        }
    }
    std::sort(struck.begin(), struck.end());
    return struck;
}

// A gallop bar: chugs between accents, the kick following the accents.
const std::string kGallopBar =
    "Riff1: >E(1/8) E(1/16)PMx2 E(1/8)PM E(1/16)PMx2 >G(1/8) E(1/16)PMx2 >F(1/8) E(1/16)PMx2 ";

PracticeOptions BandOptions(const std::string& line, int tempo, int repeats,
                            std::string_view feel = "gallop", bool bass = true) {
    PracticeOptions options;
    options.tempo = tempo;
    options.repeats = repeats;
    options.riffTicks = riffs::TicksOfBeats(riffs::ReadBeats(line));
    options.backing = {riffs::FindDrumFeel(feel), bass};
    return options;
}

// Every stroke of the drums and every note of the bass falls on the frame
// its tick has at the tempo, repeat after repeat, as the chords do: the
// band is locked to the riff.
TEST(Schedule, TheDrumsAndTheBassFallOnTheirTicksAtEveryTempo) {
    const auto chords = ChordsOf(kGallopBar);
    const riffs::DrumFeel& gallop = *riffs::FindDrumFeel("gallop");
    for (const int tempo : {60, 97, 120, 213}) {
        SCOPED_TRACE(tempo);
        const auto schedule = sound::ScheduleOf(chords, BandOptions(kGallopBar, tempo, 3));
        const std::size_t period = sound::FrameOfTick(riffs::kTicksPerBar, tempo);
        EXPECT_EQ(schedule.period, period);
        std::vector<std::tuple<std::size_t, int, int>> drums;
        std::vector<std::tuple<std::size_t, int, int>> bass;
        for (std::size_t repeat = 0; repeat < 3; ++repeat) {
            for (const riffs::DrumHit& hit :
                 riffs::DrumHitsOf(gallop, chords, riffs::kTicksPerBar)) {
                drums.emplace_back(repeat * period + sound::FrameOfTick(hit.tick, tempo), hit.key,
                                   hit.velocity);
            }
            for (const riffs::BassNote& note : riffs::BassLineOf(chords)) {
                bass.emplace_back(repeat * period + sound::FrameOfTick(note.startTick, tempo),
                                  note.key, note.velocity);
            }
        }
        std::sort(drums.begin(), drums.end());
        std::sort(bass.begin(), bass.end());
        EXPECT_EQ(Struck(schedule, sound::Part::kDrums), drums);
        EXPECT_EQ(Struck(schedule, sound::Part::kBass), bass);
        // The kicks under the riff's accented chords strike with them.
        const auto guitar = Onsets(schedule, sound::kGuitarChannel);
        for (const std::size_t accent : {std::size_t{0}, guitar[1]}) {
            EXPECT_NE(std::find(drums.begin(), drums.end(),
                                std::make_tuple(accent, gm::kBassDrum, gm::kDrumAccentVelocity)),
                      drums.end())
                << accent;
        }
    }
    // The drums and the bass are on their channels, and only when asked.
    const auto schedule = sound::ScheduleOf(chords, BandOptions(kGallopBar, 120, 1));
    for (const NoteEvent& event : schedule.events) {
        const int channel = event.part == sound::Part::kBass    ? sound::kBassChannel
                            : event.part == sound::Part::kDrums ? sound::kPercussionChannel
                                                                : event.channel;
        EXPECT_EQ(event.channel, channel);
    }
    PracticeOptions none = BandOptions(kGallopBar, 120, 1);
    none.backing = {};
    EXPECT_TRUE(Struck(sound::ScheduleOf(chords, none), sound::Part::kDrums).empty());
    EXPECT_TRUE(Struck(sound::ScheduleOf(chords, none), sound::Part::kBass).empty());
}

// One or two bars of count-in, on the drums' sticks when drums play, on the
// clicks otherwise; a muted part counts nothing in.
TEST(Schedule, TheCountInIsOneOrTwoBarsOnTheSticksWhenTheDrumsPlay) {
    struct Case {
        std::string what;
        int bars;
        std::string_view feel;
        bool drumsMuted;
        bool clickMuted;
        sound::Part part;  // that counts in
        std::size_t beats;
        int accentKey;
        int key;
    };
    const Case cases[] = {
        {"one bar on the clicks", 1, "", false, false, sound::Part::kClick, 4,
         sound::kAccentClickKey, sound::kClickKey},
        {"two bars on the clicks", 2, "", false, false, sound::Part::kClick, 8,
         sound::kAccentClickKey, sound::kClickKey},
        {"two bars on the sticks", 2, "rock", false, false, sound::Part::kDrums, 8, gm::kSticks,
         gm::kSticks},
        {"the drums muted: on the clicks", 1, "rock", true, false, sound::Part::kClick, 4,
         sound::kAccentClickKey, sound::kClickKey},
        {"the click muted, no drums: silent", 1, "", false, true, sound::Part::kClick, 0, 0, 0},
        {"three bars are two", 3, "half-time", false, true, sound::Part::kDrums, 8, gm::kSticks,
         gm::kSticks},
    };
    const auto chords = ChordsOf(kGallopBar);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const int tempo : {70, 180}) {
            PracticeOptions options = BandOptions(kGallopBar, tempo, 1, c.feel, false);
            options.backing.drums = c.feel.empty() ? nullptr : riffs::FindDrumFeel(c.feel);
            options.countIn = true;
            options.countInBars = c.bars;
            options.mix.drums.muted = c.drumsMuted;
            options.mix.click.muted = c.clickMuted;
            const auto schedule = sound::ScheduleOf(chords, options);
            const std::size_t bars = static_cast<std::size_t>(std::min(c.bars, 2));
            EXPECT_EQ(schedule.riffStart, sound::FrameOfTick(bars * riffs::kTicksPerBar, tempo));
            std::vector<std::tuple<std::size_t, int, int>> counted;
            for (const auto& stroke : Struck(schedule, c.part)) {
                if (std::get<0>(stroke) < schedule.riffStart) {
                    counted.push_back(stroke);
                }
            }
            ASSERT_EQ(counted.size(), c.beats);
            for (std::size_t beat = 0; beat < c.beats; ++beat) {
                EXPECT_EQ(std::get<0>(counted[beat]),
                          sound::FrameOfTick(static_cast<std::int64_t>(beat) * 480, tempo));
                EXPECT_EQ(std::get<1>(counted[beat]), beat % 4 == 0 ? c.accentKey : c.key);
            }
            // The accent of each bar is the louder.
            if (c.beats > 0) {
                EXPECT_GT(std::get<2>(counted[0]), std::get<2>(counted[1]));
            }
        }
    }
}

// Between the metronome's quarters, eighths or sixteenths as softer clicks
// of the low block; the grid stays the take's.
TEST(Schedule, TheMetronomeSubdividesTheBeatSoftly) {
    const auto chords = ChordsOf("Riff1: E(1/8) F(1/4) ");  // three eighths
    for (const int perBeat : {1, 2, 4}) {
        SCOPED_TRACE(perBeat);
        PracticeOptions options{100, 4, false, true};
        options.clicksPerBeat = perBeat;
        const auto clicks = Struck(sound::ScheduleOf(chords, options), sound::Part::kClick);
        // Four repeats of three eighths: six quarters.
        ASSERT_EQ(clicks.size(), static_cast<std::size_t>(6 * perBeat));
        for (std::size_t i = 0; i < clicks.size(); ++i) {
            const std::int64_t tick = static_cast<std::int64_t>(i) * 480 / perBeat;
            const auto [frame, key, velocity] = clicks[i];
            // Placed from the start of the repeat that holds it.
            const std::int64_t repeat = tick / 720;
            EXPECT_EQ(frame, static_cast<std::size_t>(repeat) * sound::FrameOfTick(720, 100) +
                                 sound::FrameOfTick(tick - repeat * 720, 100))
                << i;
            const bool onBeat = tick % 480 == 0;
            EXPECT_EQ(velocity, !onBeat            ? sound::kSubdivisionClickVelocity
                                : tick % 1920 == 0 ? sound::kAccentClickVelocity
                                                   : sound::kClickVelocity)
                << i;
            EXPECT_EQ(key, onBeat && tick % 1920 == 0 ? sound::kAccentClickKey : sound::kClickKey);
        }
    }
}

// A part muted, or at volume 0, throughout has no note; the others keep
// every note they had.
TEST(Schedule, AMutedPartHasNoNoteAndTheOthersKeepTheirs) {
    const auto chords = ChordsOf(kGallopBar);
    PracticeOptions all = BandOptions(kGallopBar, 140, 2);
    all.metronome = true;
    const auto full = sound::ScheduleOf(chords, all);
    for (const sound::Part muted : sound::kParts) {
        for (const bool byVolume : {false, true}) {
            PracticeOptions options = all;
            if (byVolume) {
                options.mix.Of(muted).volume = 0;
            } else {
                options.mix.Of(muted).muted = true;
            }
            const auto schedule = sound::ScheduleOf(chords, options);
            for (const sound::Part part : sound::kParts) {
                EXPECT_EQ(Struck(schedule, part).empty(), part == muted)
                    << static_cast<int>(part) << " with " << static_cast<int>(muted) << " muted";
                if (part != muted) {
                    EXPECT_EQ(Struck(schedule, part), Struck(full, part));
                }
            }
            EXPECT_EQ(schedule.end, full.end);
        }
    }
    // Muted in the options but heard from a change on, a part keeps its notes.
    PracticeOptions later = all;
    later.mix.bass.muted = true;
    later.changes.push_back({960, 140, all.mix});
    EXPECT_EQ(Struck(sound::ScheduleOf(chords, later), sound::Part::kBass),
              Struck(full, sound::Part::kBass));
}

// A fader's gain: the square of its fraction of 2^15, none when muted.
TEST(Mix, AFadersGainIsTheSquareOfItsFraction) {
    struct Case {
        sound::PartLevel level;
        int gain;
    };
    for (const Case& c : {Case{{100, false}, 32768}, Case{{50, false}, 8192},
                          Case{{10, false}, 328}, Case{{0, false}, 0}, Case{{100, true}, 0},
                          Case{{250, false}, 32768}, Case{{-5, false}, 0}}) {
        EXPECT_EQ(sound::GainOf(c.level), c.gain)
            << c.level.volume << (c.level.muted ? " muted" : "");
    }
    // With a band, each part at its level in it; without, as rendered.
    const sound::PracticeMix mix;
    EXPECT_EQ(sound::GainOf(mix, sound::Part::kGuitar, false), sound::kUnityGain);
    for (const sound::Part part : sound::kParts) {
        EXPECT_EQ(sound::GainOf(mix, part, true),
                  sound::kBandLevels[static_cast<std::size_t>(part)]);
        EXPECT_LT(sound::GainOf(mix, part, true), sound::kUnityGain);
    }
    EXPECT_TRUE(sound::PlaysABand({nullptr, true}));
    EXPECT_FALSE(sound::PlaysABand({}));
}

// A change of tempo holds from its tick: the ticks before keep their frames,
// those after are placed from its frame at the new tempo, and the riff's
// next repeat starts where the changed one ends.
TEST(Timing, ATempoChangeHoldsFromItsTickAndTheRepeatsFollowOn) {
    PracticeOptions options{120, 2, true, true};
    options.riffTicks = riffs::kTicksPerBar;
    options.changes = {{-960, 60, {}}, {960, 240, {}}};  // in the count-in, and half way
    const sound::TakeTiming timing(options, riffs::kTicksPerBar);
    EXPECT_EQ(timing.CountInTicks(), riffs::kTicksPerBar);
    struct Case {
        std::int64_t tick;
        std::size_t frame;
        int tempo;
    };
    for (const Case& c :
         {Case{-1920, 0, 120}, Case{-960, 44100, 60}, Case{-480, 88200, 60}, Case{0, 132300, 60},
          Case{480, 176400, 60}, Case{960, 220500, 240}, Case{1440, 231525, 240},
          Case{1920, 242550, 240}, Case{1920 + 960, 264600, 240}, Case{3840, 286650, 240}}) {
        SCOPED_TRACE(c.tick);
        EXPECT_EQ(timing.FrameOf(c.tick), c.frame);
        EXPECT_EQ(timing.TempoAt(c.tick), c.tempo);
        EXPECT_EQ(timing.TickAt(c.frame), c.tick);
    }
    EXPECT_EQ(timing.TickAt(220500 - 1), 959);
    // The clicks go on every beat, a bar's first accented, at the new spacing.
    const auto schedule = sound::ScheduleOf(ChordsOf("Riff1: E(1) "), options);
    const auto clicks = Clicks(schedule);
    const std::vector<std::pair<std::size_t, bool>> expected = {
        {0, true},      {22050, false},  {44100, false},  {88200, false},  // the count-in
        {132300, true}, {176400, false}, {220500, false}, {231525, false},
        {242550, true}, {253575, false}, {264600, false}, {275625, false}};
    EXPECT_EQ(clicks, expected);
    EXPECT_EQ(schedule.end, 286650u);
    EXPECT_EQ(schedule.repeatStarts, (std::vector<std::size_t>{132300, 242550}));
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

// --- the take a beat at a time -------------------------------------------

// The pieces of a plan as (start, next, last), up to `most`; before piece i
// is asked for, `before(i)` may change the plan.
struct GivenPiece {
    std::size_t start;
    std::size_t next;
    bool last;
    int pass;
    friend bool operator==(const GivenPiece&, const GivenPiece&) = default;
};

void PrintTo(const GivenPiece& p, std::ostream* os) {
    *os << "{" << p.start << ", " << p.next << (p.last ? ", last" : "") << ", pass " << p.pass
        << "}";
}

std::vector<sound::PracticePiece> PiecesOf(sound::PracticePlan& plan, std::size_t most,
                                           const std::function<void(std::size_t)>& before = {}) {
    std::vector<sound::PracticePiece> pieces;
    for (std::size_t i = 0; i < most; ++i) {
        if (before) {
            before(i);
        }
        std::optional<sound::PracticePiece> piece = plan.NextPiece();
        if (!piece) {
            break;
        }
        pieces.push_back(std::move(*piece));
    }
    return pieces;
}

std::vector<GivenPiece> Bounds(const std::vector<sound::PracticePiece>& pieces) {
    std::vector<GivenPiece> bounds;
    for (const auto& piece : pieces) {
        bounds.push_back({piece.start, piece.next, piece.last, piece.pass.number});
    }
    return bounds;
}

// The count-in's beats, then each pass's: a beat of the take's grid each,
// or what is left of one where a pass of a riff that is no whole number of
// beats starts or ends; one after the other without a gap.
TEST(Plan, PiecesAreTheBeatsOfThePassesOneAfterAnother) {
    // A quarter and an eighth at 120: 33075 frames a pass, 22050 a beat.
    sound::PracticePlan plan(ChordsOf("Riff1: E(1/4) F(1/8) "), Settings(120, true, true, false));
    EXPECT_EQ(Bounds(PiecesOf(plan, 10)),
              (std::vector<GivenPiece>{{0, 22050, false, 1},
                                       {22050, 44100, false, 1},
                                       {44100, 66150, false, 1},
                                       {66150, 88200, false, 1},
                                       {88200, 110250, false, 1},   // the quarter
                                       {110250, 121275, true, 1},   // the eighth
                                       {121275, 132300, false, 2},  // the second pass's half beat
                                       {132300, 154350, true, 2},   // on the grid's beat
                                       {154350, 176400, false, 3},
                                       {176400, 187425, true, 3}}));
    // Played once, the take ends with its pass.
    sound::PracticePlan once(ChordsOf(kEighths), Settings(120, false, false, false));
    const auto pieces = PiecesOf(once, 10);
    ASSERT_EQ(pieces.size(), 4u);
    EXPECT_TRUE(pieces.back().last);
    EXPECT_EQ(pieces.back().next, 88200u);
}

// A tempo change while a pass plays holds from the next piece on: the
// pieces given keep their frames, the pass's rest and the passes after it
// are at the new tempo, and the pass's plan says where it changed.
TEST(Plan, ATempoChangeIsHeardFromTheNextBeat) {
    sound::PracticePlan plan(ChordsOf(kEighths), Settings(120, true, false, true));
    const auto pieces = PiecesOf(plan, 8, [&plan](std::size_t i) {
        if (i == 2) {
            plan.SetTempo(60);  // during the second beat of the first pass
        }
    });
    EXPECT_EQ(Bounds(pieces), (std::vector<GivenPiece>{{0, 22050, false, 1},
                                                       {22050, 44100, false, 1},
                                                       {44100, 88200, false, 1},
                                                       {88200, 132300, true, 1},
                                                       {132300, 176400, false, 2},
                                                       {176400, 220500, false, 2},
                                                       {220500, 264600, false, 2},
                                                       {264600, 308700, true, 2}}));
    // A look at the next piece gives what the next piece will be, and no more.
    const auto peeked = plan.PeekPiece();
    const auto next = plan.NextPiece();
    ASSERT_TRUE(peeked && next);
    EXPECT_EQ(peeked->start, next->start);
    EXPECT_EQ(peeked->pass.options, next->pass.options);
    EXPECT_EQ(next->start, 308700u);
    const sound::PracticePass& changed = pieces[3].pass;
    EXPECT_EQ(changed.options.tempo, 120);
    ASSERT_EQ(changed.options.changes.size(), 1u);
    EXPECT_EQ(changed.options.changes[0].tick, 960);
    EXPECT_EQ(changed.options.changes[0].tempo, 60);
    EXPECT_EQ(changed.next, 132300u);
    EXPECT_TRUE(pieces[1].pass.options.changes.empty());  // planned before the change
    EXPECT_EQ(pieces[4].pass.options.tempo, 60);
    EXPECT_TRUE(pieces[4].pass.options.changes.empty());
    // Where the ear is: the ticks run on at the tempo heard.
    for (const auto& [frame, tick] : {std::pair<std::size_t, std::int64_t>{44099, 959},
                                      {44100, 960},
                                      {88200, 1440},
                                      {132299, 1919}}) {
        EXPECT_EQ(plan.At(frame).tick, tick) << frame;
        EXPECT_EQ(plan.At(frame).pass->number, 1) << frame;
    }
    // Changes to the tempo with the trainer on wait for the trainer.
    sound::PracticeSettings trainer = Settings(100, true, false, false);
    trainer.trainer = true;
    trainer.trainerSettings = {80, 10, 1, 120};
    sound::PracticePlan led(ChordsOf(kEighths), trainer);
    const auto ledPieces = PiecesOf(led, 5, [&led](std::size_t i) {
        if (i == 1) {
            led.SetTempo(200);
        }
    });
    EXPECT_TRUE(ledPieces[3].pass.options.changes.empty());
    EXPECT_EQ(ledPieces[4].pass.options.tempo, 90);
}

// Each part's strokes and notes, of every pass as its last piece left it
// laid at its start, and of the take as one whole: (frame, key, velocity).
std::vector<std::tuple<std::size_t, int, int>> StruckBy(
    const std::vector<sound::PracticePiece>& pieces, const std::vector<riffs::TimedChord>& chords,
    sound::Part part) {
    std::vector<std::tuple<std::size_t, int, int>> struck;
    for (const auto& piece : pieces) {
        if (piece.last) {
            for (const auto& [frame, key, velocity] :
                 Struck(sound::ScheduleOf(chords, piece.pass.options), part)) {
                struck.emplace_back(piece.pass.start + frame, key, velocity);
            }
        }
    }
    std::sort(struck.begin(), struck.end());
    return struck;
}

// The window's take, pass by pass and beat by beat, plays every part as
// the whole take rendered at once: the guitar, the bass, the drums on one
// grid of bars, the metronome's clicks and their subdivisions, and the
// count-in on the sticks; with a change of tempo, of the mix, or the
// trainer's, when the whole take is told where they came.
TEST(Plan, TheWindowsTakeIsTheWholeTakesNotes) {
    struct Case {
        std::string what;
        std::string line;
        sound::PracticeSettings settings;
        std::size_t changeAt;  // the piece before which the tempo and mix change, or none
        int tempo;
        bool muteGuitar;
    };
    sound::PracticeSettings band = Settings(150, true, true, true);
    band.countInBars = 2;
    band.clicksPerBeat = 2;
    band.backing = {riffs::FindDrumFeel("gallop"), true};
    sound::PracticeSettings classic = Settings(97, true, false, true);
    classic.backing = {riffs::FindDrumFeel("rock"), true};
    sound::PracticeSettings trained = band;
    trained.trainer = true;
    trained.trainerSettings = {80, 10, 1, 100};
    const Case cases[] = {
        {"a gallop with the band", kGallopBar, band, 0, 0, false},
        {"a tempo change in the second pass", kGallopBar, band, 11, 180, false},
        {"a classic riff of three eighths", "Riff1: E(1/8) F(1/4) ", classic, 0, 0, false},
        {"a classic riff, tempo and mix changed", "Riff1: E(1/8) F(1/4) ", classic, 4, 60, true},
        {"the trainer", kGallopBar, trained, 0, 0, false},
    };
    constexpr int kPasses = 4;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<riffs::Beat> beats = riffs::ReadBeats(c.line);
        const auto chords = riffs::TimedChordsOf(beats);
        const std::int64_t riffTicks = riffs::TicksOfBeats(beats);
        sound::PracticePlan plan(chords, c.settings, riffTicks);
        std::vector<sound::PracticePiece> pieces;
        while (true) {
            if (c.changeAt > 0 && pieces.size() == c.changeAt) {
                plan.SetTempo(c.tempo);
                sound::PracticeMix mix = c.settings.mix;
                mix.guitar.muted = c.muteGuitar;
                plan.SetMix(mix);
            }
            auto piece = plan.NextPiece();
            ASSERT_TRUE(piece);
            pieces.push_back(std::move(*piece));
            if (pieces.back().last && pieces.back().pass.number == kPasses) {
                break;
            }
        }
        // The whole take, as a render is told it.
        const std::optional<PracticeOptions> whole = plan.Take();
        ASSERT_TRUE(whole);
        EXPECT_EQ(whole->repeats, kPasses);
        const auto schedule = sound::ScheduleOf(chords, *whole);
        // A part muted from a beat on still has its notes there in the whole
        // take, at no gain; the window's later passes have none.
        const std::size_t muted = c.muteGuitar ? pieces[c.changeAt].start : schedule.end;
        const auto heard = [muted](std::vector<std::tuple<std::size_t, int, int>> struck) {
            std::erase_if(struck, [muted](const auto& note) { return std::get<0>(note) >= muted; });
            return struck;
        };
        for (const sound::Part part : sound::kParts) {
            SCOPED_TRACE(static_cast<int>(part));
            EXPECT_FALSE(Struck(schedule, part).empty());
            if (part == sound::Part::kGuitar) {
                EXPECT_EQ(heard(StruckBy(pieces, chords, part)), heard(Struck(schedule, part)));
            } else {
                EXPECT_EQ(StruckBy(pieces, chords, part), Struck(schedule, part));
            }
        }
        EXPECT_EQ(pieces.back().pass.next, schedule.end);
    }
}

// A pass's pieces given before a change are what the pass re-planned from
// the change has there: every note that starts before the change is where
// it was, and none of those after comes before it.
TEST(Plan, APassReplannedFromABeatKeepsWhatCameBefore) {
    sound::PracticeSettings settings = Settings(120, true, false, true);
    settings.backing = {riffs::FindDrumFeel("rock"), true};
    const auto chords = ChordsOf("Riff1: E(1/2) >G(1/4) A(1/4) ");  // a held chord over beat 2
    for (const int tempo : {60, 240}) {
        SCOPED_TRACE(tempo);
        sound::PracticePlan plan(chords, settings);
        const auto pieces = PiecesOf(plan, 4, [&](std::size_t i) {
            if (i == 1) {
                plan.SetTempo(tempo);
            }
        });
        const auto before = sound::ScheduleOf(chords, pieces[0].pass.options);
        const auto after = sound::ScheduleOf(chords, pieces[3].pass.options);
        const std::size_t change = pieces[1].start;
        EXPECT_EQ(change, 22050u);
        std::vector<NoteEvent> early;
        for (const NoteEvent& event : before.events) {
            if (event.frame < change) {
                early.push_back(event);
            }
        }
        std::vector<NoteEvent> replanned;
        for (const NoteEvent& event : after.events) {
            if (event.frame < change) {
                replanned.push_back(event);
            }
        }
        EXPECT_EQ(replanned, early);
        // The held chord ends with the new tempo's beat, where the next starts.
        EXPECT_EQ(Onsets(after, sound::kGuitarChannel)[1], change + sound::FrameOfTick(480, tempo));
    }
}

// The sample frames a piece takes of its pass's audio: up to the next piece,
// or to the end for the last, so the pieces laid at their starts add up to
// the pass laid whole.
TEST(Plan, APieceIsItsStretchOfThePassesAudio) {
    sound::Audio pass;
    for (std::int16_t i = 0; i < 10; ++i) {
        pass.samples.insert(pass.samples.end(), {i, static_cast<std::int16_t>(-i)});
    }
    sound::PracticePiece piece;
    piece.pass.start = 100;
    piece.start = 102;
    piece.next = 105;
    EXPECT_EQ(sound::AudioOfPiece(pass, piece).samples,
              (std::vector<std::int16_t>{2, -2, 3, -3, 4, -4}));
    piece.last = true;
    EXPECT_EQ(sound::AudioOfPiece(pass, piece).Frames(), 8u);
    piece.start = 120;  // past the audio: nothing
    EXPECT_TRUE(sound::AudioOfPiece(pass, piece).samples.empty());
}

// A change of the mix holds from the next piece too; the rest of the
// settings from the next pass.
TEST(Plan, TheMixChangesFromTheNextBeatTheBackingFromTheNextPass) {
    sound::PracticeSettings settings = Settings(120, true, false, false);
    sound::PracticePlan plan(ChordsOf(kEighths), settings);
    sound::PracticeSettings changed = settings;
    changed.mix.guitar.volume = 40;
    changed.metronome = true;
    changed.clicksPerBeat = 4;
    changed.backing = {riffs::FindDrumFeel("skank"), true};
    const auto pieces = PiecesOf(plan, 5, [&](std::size_t i) {
        if (i == 1) {
            plan.Set(changed);
        }
    });
    const PracticeOptions& first = pieces[3].pass.options;
    ASSERT_EQ(first.changes.size(), 1u);
    EXPECT_EQ(first.changes[0].tick, 480);
    EXPECT_EQ(first.changes[0].mix, changed.mix);
    EXPECT_FALSE(first.metronome);
    EXPECT_EQ(first.backing, riffs::Backing{});
    const PracticeOptions& second = pieces[4].pass.options;
    EXPECT_EQ(second.mix, changed.mix);
    EXPECT_TRUE(second.metronome);
    EXPECT_EQ(second.clicksPerBeat, 4);
    EXPECT_EQ(second.backing, changed.backing);
}

}  // namespace
