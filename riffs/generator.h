// Drawing riffs from the pseudo-random source and writing them as riff lines.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "riffs/random.h"
#include "riffs/styles.h"
#include "riffs/tunings.h"

namespace riffs {

inline constexpr int kMinNotes = 1;
inline constexpr int kMaxNotes = 8;

// How many values each note's name and duration draw: the name keeps the last
// of them, the duration sums them all.
inline constexpr int kDrawsPerChoice = 257;

// Draws riffs one after another the way one run of the generate command does:
// each riff reseeds the source, and the duration sum carries its remainder
// from note to note and from riff to riff. Roots are drawn from the pool's
// notes; the draws are the same whatever the pool, so a seed gives a riff
// with the same durations in any key and scale.
class RiffGenerator {
public:
    explicit RiffGenerator(RandomSource& source, NotePool pool = {})
        : source_(source), pool_(pool) {}

    // The notes text of one riff of `notes` notes after reseeding with `seed`:
    // every token followed by one blank, e.g. "E(1/8) F#(1) ".
    std::string DrawRiff(std::uint32_t seed, int notes);

    // The remainder carried into the next note, 0 to 3.
    std::int32_t DurationSum() const { return durationSum_; }

private:
    std::string_view DrawNoteName();
    std::string_view DrawDurationToken();

    RandomSource& source_;
    NotePool pool_;
    std::int32_t durationSum_ = 0;
};

// "Riff" + number + ": " + notes text.
std::string RiffLine(std::int32_t number, std::string_view notes);

// Hands over, one at a time, the riff lines of a whole run whose clock read
// firstSeed, firstSeed + 1, ... at the successive riffs (seeds wrap around at
// 2^32), numbered from firstNumber. Uses its own source, so it leaves the
// shared one alone.
void ForEachRiffLine(std::uint32_t firstSeed, int notes, int count, std::int32_t firstNumber,
                     const std::function<void(const std::string&)>& take,
                     const NotePool& pool = {});

// Riff `index` (from 1) of such a run alone, exactly as the whole run makes
// it: each riff's seed fixes its notes, but the duration sum a riff starts
// with is carried from the riffs before it, so those are drawn too.
std::string RiffLineOfRun(std::uint32_t firstSeed, int notes, int index, std::int32_t firstNumber,
                          const NotePool& pool = {});

// The same lines, all at once.
std::vector<std::string> GenerateRiffLines(std::uint32_t firstSeed, int notes, int count,
                                           std::int32_t firstNumber, const NotePool& pool = {});

// What the riffs of a run are made from: the style, and the length that
// style counts in (notes for the classic draw, bars for the others), the
// notes the roots are drawn from, and the tuning (whose open lowest string
// is the home note of a style's riffs when the pool holds all twelve).
struct RiffRecipe {
    const Style* style = &ClassicStyle();
    int notes = kMaxNotes;    // the classic style's
    int bars = kDefaultBars;  // every other style's: one of kBarCounts
    NotePool pool;
    const Tuning* tuning = &StandardTuning();
};

// Draws the riffs of one run in any style. The classic style draws exactly
// as RiffGenerator, its durations carried from riff to riff; in every other
// style a riff depends only on its own seed.
class RunGenerator {
public:
    RunGenerator(RandomSource& source, const RiffRecipe& recipe)
        : source_(source), recipe_(recipe), classic_(source, recipe.pool) {}

    // The notes text of the next riff of the run, drawn after reseeding
    // with `seed`.
    std::string DrawRiff(std::uint32_t seed);

private:
    RandomSource& source_;
    RiffRecipe recipe_;
    RiffGenerator classic_;
};

// The riff lines of a run (as ForEachRiffLine above) in the recipe's style.
void ForEachRiffLine(std::uint32_t firstSeed, int count, std::int32_t firstNumber,
                     const RiffRecipe& recipe, const std::function<void(const std::string&)>& take);

// Riff `index` (from 1) of such a run alone, exactly as the whole run makes
// it: in the classic style the riffs before it are drawn for their carried
// durations; in any other style it is made from its seed, firstSeed +
// index - 1, at once.
std::string RiffLineOfRun(std::uint32_t firstSeed, int index, std::int32_t firstNumber,
                          const RiffRecipe& recipe);

// The riff count typed into the count field: digits only, leading zeros
// allowed.
struct RiffCount {
    enum class Status { Ok, Empty, NotDigits };
    Status status = Status::Empty;
    int value = 0;
};
RiffCount ParseRiffCount(std::string_view text);

}  // namespace riffs
