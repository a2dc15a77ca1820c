// Variations of a riff: a new riff made from a riff line with one seeded
// change that keeps it playable, and walks of them.
//
// A change is one of three, each something a guitarist does to a riff:
//   - one chord's root moved: to the scale's next note above or below, or a
//     fourth or a fifth away when the scale holds it (with all twelve notes:
//     a semitone or a whole tone up or down, a fourth or a fifth);
//     palm-muted chords stay where they are, on the home note;
//   - one rhythm cell replaced by another of the same length: in a riff in
//     bars a beat, or half a bar, through which no chord sounds across its
//     edges, given a cell of the style's or one of the riff's own other
//     cells (new chugs on the riff's home note, new accents on the root the
//     cell or its neighbours accent); in a line of classic tokens a chord
//     split into two of half its length, two equal lengths in a row joined
//     into one, or the lengths of two neighbours exchanged, so the line
//     stays classic (1 to 8 notes of the four lengths) and keeps its length;
//   - two neighbouring chords swapped, each with its length and marks, the
//     rest between them kept; in a riff in bars only within one bar.
//
// A riff keeps its length (its loop), its kind (classic or in bars), a chord
// on its first sixteenth when it had one, and at least one chord; the new
// line is every token readable and within the limits of toks-cli's lines.
//
// The walk. Variation k of a riff (k = 1, 2, ...) is k changes in a row:
// change j is drawn from a source seeded from (seed, j) alone and made to
// what the j - 1 changes before it gave, avoiding every riff met on the way
// (the first one included) while another change is possible (a riff of a
// chord or two may run out of them, and then only the step before is
// avoided). Variation k + 1 is thus variation k and one change more, by
// construction: both are computed by the same steps from the same parent,
// and the step k + 1 adds depends on nothing but them and (seed, k + 1).
// To walk further, ask for the next step of the same parent and seed.
//
// The same line, seed, step and recipe give the same variation everywhere:
// only integer arithmetic and the riff generator's own source are used.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "riffs/styles.h"
#include "riffs/tunings.h"

namespace riffs {

// What a variation is made in.
struct VariationRecipe {
    // The notes a moved root may go to: the scale in force, or all twelve.
    NotePool pool;
    // Its open lowest string is the home note, with all twelve notes, for a
    // riff without palm-muted chords (a riff's home is where it chugs).
    const Tuning* tuning = &StandardTuning();
    // Its cells may take a beat's place in a riff in bars; with the classic
    // style only the riff's own cells do.
    const Style* style = &ClassicStyle();
};

// The longest walk asked of VaryRiff and WalkVariations.
inline constexpr int kMostVariationSteps = 1000;
// The bars a riff line of the rhythm vocabulary may hold (toks-cli's limit).
inline constexpr int kMostBarsOfALine = 16;

struct VariationChange {
    enum class Kind { Root, Rhythm, Swap };
    Kind kind = Kind::Root;
    int at = 0;  // where the change begins, in sixteenths from the riff's start

    friend bool operator==(const VariationChange&, const VariationChange&) = default;
};

// Why a line cannot be varied.
struct VariationProblem {
    enum class Kind {
        NoChord,           // no token, or rests and bar lines only
        UnknownToken,      // a token that is none of the vocabulary
        TooManyNotes,      // a line of classic tokens of more than kMaxNotes notes
        TooManyBars,       // a line in bars longer than kMostBarsOfALine bars
        MisplacedBarLine,  // "|" where no bar ends
        NothingToChange,   // no change keeps it playable (a lone palm-muted chord)
    };
    Kind kind = Kind::NoChord;
    int token = 0;     // the token at fault, from 1 (UnknownToken, MisplacedBarLine)
    std::string text;  // that token as the line has it, unquoted and unescaped
};

struct Variation {
    std::string line;        // "RiffN: " and the notes, each token followed by a blank
    VariationChange change;  // what this step changed in the step before it
};

// Exactly one of the two is set.
struct VariationResult {
    std::optional<Variation> variation;
    std::optional<VariationProblem> problem;
};

// Variation `step` (1 to kMostVariationSteps) of a riff line, or of its
// notes alone (the text after the line's first ":", tokens apart by blanks
// or tabs, as the window, the library and toks-cli hold them), named
// "Riff<number>". Throws std::invalid_argument for a step out of range or a
// number below 1.
VariationResult VaryRiff(std::string_view lineOrNotes, std::int32_t number, std::uint32_t seed,
                         int step, const VariationRecipe& recipe = {});

// Steps 1 to `steps` of the same walk, numbered from firstNumber: what
// VaryRiff gives for each step, in the time of the last. What toks-cli's
// vary --count N prints for each line: the riffs "Вариация" pressed N times
// gives, each one change further; independent variations are walks of
// other seeds.
struct VariationWalk {
    std::vector<Variation> steps;
    std::optional<VariationProblem> problem;  // then no step
};
VariationWalk WalkVariations(std::string_view lineOrNotes, std::int32_t firstNumber,
                             std::uint32_t seed, int steps, const VariationRecipe& recipe = {});

}  // namespace riffs
