// The band under a riff, in ticks: the drum feels' strokes, where the grid
// puts them, the kick on accents, and the bass's notes.
#include "riffs/backing.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "riffs/styles.h"

namespace {

namespace gm = riffs::general_midi;
using riffs::DrumHit;

std::vector<riffs::TimedChord> ChordsOf(const std::string& line,
                                        const riffs::Tuning& tuning = riffs::StandardTuning()) {
    return riffs::TimedChordsOf(riffs::ReadBeats(line, tuning), tuning);
}

// The ticks a drum is struck at.
std::vector<std::int64_t> TicksOf(const std::vector<DrumHit>& hits, int key) {
    std::vector<std::int64_t> ticks;
    for (const DrumHit& hit : hits) {
        if (hit.key == key) {
            ticks.push_back(hit.tick);
        }
    }
    return ticks;
}

TEST(DrumFeels, EachIsABarOfSixteenthsForThreeDrumsWithAnIdAndACaptionOfItsOwn) {
    std::set<std::string_view> ids;
    std::set<std::string_view> captions;
    for (const riffs::DrumFeel& feel : riffs::kDrumFeels) {
        SCOPED_TRACE(feel.id);
        ids.insert(feel.id);
        captions.insert(feel.caption);
        EXPECT_EQ(riffs::FindDrumFeel(feel.id), &feel);
        for (const std::string_view row : {feel.cymbal, feel.snare, feel.kick}) {
            EXPECT_EQ(row.size(), 16u) << row;
            EXPECT_EQ(row.find_first_not_of("Xx."), std::string_view::npos) << row;
        }
        EXPECT_FALSE(feel.description.empty());
    }
    EXPECT_EQ(ids.size(), riffs::kDrumFeels.size());
    EXPECT_EQ(captions.size(), riffs::kDrumFeels.size());
    EXPECT_EQ(riffs::DrumFeelIds(), "rock, half-time, d-beat, skank, gallop");
    EXPECT_EQ(riffs::FindDrumFeel("polka"), nullptr);
    // Every style has a feel that suits it.
    const std::vector<std::pair<std::string_view, std::string_view>> suits = {
        {"classic", "rock"}, {"gallop", "gallop"},   {"punk", "d-beat"},
        {"thrash", "skank"}, {"syncopated", "rock"}, {"doom", "half-time"}};
    ASSERT_EQ(suits.size(), riffs::kStyles.size());
    for (const auto& [style, feel] : suits) {
        EXPECT_NE(riffs::FindStyle(style), nullptr) << style;
        EXPECT_EQ(riffs::DrumFeelForStyle(style).id, feel) << style;
    }
}

// One bar of a riff in each feel, as a drummer would play it: the crash and
// the kick on the loop's first beat, then the feel's own strokes.
TEST(DrumHits, EachFeelPlaysItsBar) {
    const auto bar = ChordsOf("Riff1: E(1/8)PMx8 ");  // no accent
    struct Case {
        std::string_view feel;
        int cymbalKey;
        std::vector<std::int64_t> cymbal, snare, kick;
    };
    const Case cases[] = {
        {"rock", gm::kClosedHiHat, {240, 480, 720, 960, 1200, 1440, 1680}, {480, 1440}, {0, 960}},
        {"half-time", gm::kClosedHiHat, {240, 480, 720, 960, 1200, 1440, 1680}, {960}, {0, 720}},
        {"d-beat",
         gm::kRideCymbal,
         {240, 480, 720, 960, 1200, 1440, 1680},
         {480, 1440},
         {0, 720, 960, 1680}},
        {"skank",
         gm::kClosedHiHat,
         {240, 480, 720, 960, 1200, 1440, 1680},
         {240, 720, 1200, 1680},
         {0, 480, 960, 1440}},
        {"gallop",
         gm::kRideCymbal,
         {480, 960, 1440},
         {480, 1440},
         {0, 240, 360, 480, 720, 840, 960, 1200, 1320, 1440, 1680, 1800}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.feel);
        const auto hits = riffs::DrumHitsOf(*riffs::FindDrumFeel(c.feel), bar, riffs::kTicksPerBar);
        EXPECT_EQ(TicksOf(hits, gm::kCrashCymbal), std::vector<std::int64_t>{0});
        EXPECT_EQ(TicksOf(hits, c.cymbalKey), c.cymbal);
        EXPECT_EQ(TicksOf(hits, gm::kSnareDrum), c.snare);
        EXPECT_EQ(TicksOf(hits, gm::kBassDrum), c.kick);
        for (const DrumHit& hit : hits) {
            EXPECT_TRUE(hit.velocity == gm::kDrumAccentVelocity ||
                        hit.velocity == gm::kDrumVelocity)
                << hit.key << " at " << hit.tick;
        }
    }
    // Strong and weak: the rock hi-hat leans on the beat.
    std::vector<int> hiHat;
    for (const DrumHit& hit :
         riffs::DrumHitsOf(*riffs::FindDrumFeel("rock"), bar, riffs::kTicksPerBar)) {
        if (hit.key == gm::kClosedHiHat) {
            hiHat.push_back(hit.velocity);
        }
    }
    const int strong = gm::kDrumAccentVelocity;
    const int weak = gm::kDrumVelocity;
    EXPECT_EQ(hiHat, (std::vector<int>{weak, strong, weak, strong, weak, strong, weak}));
}

// The kick doubles accented chords where the feel locks in with the guitar,
// off the beat too, and nowhere else.
TEST(DrumHits, TheKickFollowsAccentsWhereTheFeelDoes) {
    // Accents on the "and" of 1 and on the last sixteenth of the bar.
    const auto chords = ChordsOf("Riff1: E(1/8)PM >G(1/8) E(1/8)PMx5 E(1/16)PM >A(1/16) ");
    for (const riffs::DrumFeel& feel : riffs::kDrumFeels) {
        SCOPED_TRACE(feel.id);
        const auto plain =
            riffs::DrumHitsOf(feel, ChordsOf("Riff1: E(1/8)PMx8 "), riffs::kTicksPerBar);
        const auto accented = riffs::DrumHitsOf(feel, chords, riffs::kTicksPerBar);
        std::vector<std::int64_t> kicks = TicksOf(plain, gm::kBassDrum);
        if (feel.kickOnAccents) {
            for (const std::int64_t tick : {240, 1800}) {
                if (std::find(kicks.begin(), kicks.end(), tick) == kicks.end()) {
                    kicks.push_back(tick);
                }
            }
            std::sort(kicks.begin(), kicks.end());
        }
        EXPECT_EQ(TicksOf(accented, gm::kBassDrum), kicks);
    }
    EXPECT_TRUE(riffs::FindDrumFeel("rock")->kickOnAccents);
    EXPECT_FALSE(riffs::FindDrumFeel("d-beat")->kickOnAccents);
}

// A riff that is no whole number of bars: each pass takes the bar up where
// the one before left it, so the snare stays on the take's beats 2 and 4,
// while the crash marks every pass's start.
TEST(DrumHits, ThePatternRunsOnTheTakesGridThroughPassesOfAnyLength) {
    const auto chords = ChordsOf("Riff1: E(1/8) F(1/4) ");  // three eighths: 720 ticks
    const riffs::DrumFeel& rock = *riffs::FindDrumFeel("rock");
    std::vector<std::int64_t> snare;
    std::vector<std::int64_t> crash;
    for (std::int64_t pass = 0; pass < 8; ++pass) {
        const std::int64_t start = 720 * pass;
        for (const DrumHit& hit : riffs::DrumHitsOf(rock, chords, 720, start)) {
            if (hit.key == gm::kSnareDrum) {
                snare.push_back(start + hit.tick);
            }
            if (hit.key == gm::kCrashCymbal) {
                crash.push_back(start + hit.tick);
            }
        }
    }
    // Eight passes of three eighths are three bars.
    EXPECT_EQ(snare, (std::vector<std::int64_t>{480, 1440, 2400, 3360, 4320, 5280}));
    EXPECT_EQ(crash, (std::vector<std::int64_t>{0, 720, 1440, 2160, 2880, 3600, 4320, 5040}));
    EXPECT_TRUE(riffs::DrumHitsOf(rock, chords, 0).empty());
}

TEST(DrumHits, TheBackingsKeysAreTheKitPiecesItStrikes) {
    EXPECT_EQ(riffs::DrumKeysOfBacking(),
              (std::vector<int>{gm::kSticks, gm::kBassDrum, gm::kSnareDrum, gm::kClosedHiHat,
                                gm::kCrashCymbal, gm::kRideCymbal}));
}

// The bass: each root an octave below the guitar's, as long as its chord,
// short under a palm-muted chug, harder under an accent, silent in rests.
TEST(BassLine, DoublesTheRootsAnOctaveBelowFollowingRestsAndPalmMutes) {
    struct Case {
        std::string what;
        std::string line;
        std::string_view tuning;
        std::vector<riffs::BassNote> notes;
    };
    const Case cases[] = {
        {"plain and accented chords, a rest",
         "Riff1: E(1/4) R(1/4) >A(1/2) ",
         "e-standard",
         {{0, 480, 28, riffs::kBassVelocity}, {960, 960, 33, riffs::kBassAccentVelocity}}},
        {"palm-muted chugs: half a sixteenth, half an eighth, a sixteenth of a quarter",
         "Riff1: E(1/16)PM E(1/8)PM E(1/4)PM >E(1/8)PM ",
         "e-standard",
         {{0, 60, 28, riffs::kBassPalmMuteVelocity},
          {120, 120, 28, riffs::kBassPalmMuteVelocity},
          {360, 120, 28, riffs::kBassPalmMuteVelocity},
          {840, 120, 28, riffs::kBassAccentVelocity}}},
        {"the lowest tuning's open string", "Riff1: B(1) ", "drop-b", {{0, 1920, 23, 100}}},
        {"a classic riff",
         "Riff3: E(1/4) G#(1/8) ",
         "e-standard",
         {{0, 480, 28, 100}, {480, 240, 32, 100}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(riffs::BassLineOf(ChordsOf(c.line, *riffs::FindTuning(c.tuning))), c.notes);
    }
    EXPECT_TRUE(riffs::BassLineOf({}).empty());
}

}  // namespace
