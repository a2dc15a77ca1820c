#include "riffs/variation.h"

#include <algorithm>
#include <array>
#include <limits>
#include <stdexcept>
#include <unordered_set>

#include "riffs/generator.h"
#include "riffs/grid.h"
#include "riffs/random.h"
#include "riffs/tokens.h"

namespace riffs {
namespace {

constexpr int kSemitones = 12;
constexpr int kFourth = 5;
constexpr int kFifth = 7;
constexpr int kBeat = kSixteenthsPerBeat;
constexpr int kHalfBar = kSixteenthsPerBar / 2;
constexpr int kMostSixteenths = kMostBarsOfALine * kSixteenthsPerBar;

// How often each kind of change is drawn, while it has a candidate.
constexpr int kRootWeight = 2;
constexpr int kRhythmWeight = 2;
constexpr int kSwapWeight = 1;

// A riff as a variation sees it: its chords on the sixteenth grid (a classic
// line's one after another), and its length, rests at its end included.
struct Riff {
    std::vector<GridChord> chords;
    int length = 0;
    bool inBars = false;

    friend bool operator==(const Riff&, const Riff&) = default;
};

int Wrapped(int note) {
    return ((note % kSemitones) + kSemitones) % kSemitones;
}

struct Reading {
    Riff riff;
    std::optional<VariationProblem> problem;
};

Reading Problem(VariationProblem::Kind kind, int token = 0, std::string_view text = {}) {
    return {{}, VariationProblem{kind, token, std::string(text)}};
}

Reading ReadForVariation(std::string_view lineOrNotes) {
    std::string_view notes = lineOrNotes;
    if (const std::size_t colon = notes.find(':'); colon != std::string_view::npos) {
        notes.remove_prefix(colon + 1);
    }
    Reading reading;
    Riff& riff = reading.riff;
    // Chords are kept while the riff is within both limits; beyond them
    // only counted, so no line can make the counts overflow.
    std::int64_t length = 0;
    std::int64_t chords = 0;
    bool classic = true;
    int tokenNumber = 0;
    std::vector<std::pair<int, std::int64_t>> barLines;  // token number, sixteenth
    std::vector<std::string_view> barLineTexts;
    std::size_t pos = 0;
    while (pos < notes.size()) {
        const std::size_t begin = notes.find_first_not_of(" \t", pos);
        if (begin == std::string_view::npos) {
            break;
        }
        std::size_t end = notes.find_first_of(" \t", begin);
        if (end == std::string_view::npos) {
            end = notes.size();
        }
        pos = end;
        const std::string_view text = notes.substr(begin, end - begin);
        ++tokenNumber;
        const TokenReading read = ReadToken(text);
        if (!read.token) {
            return Problem(VariationProblem::Kind::UnknownToken, tokenNumber, text);
        }
        const RiffToken& token = *read.token;
        classic = classic && IsClassic(token);
        if (token.kind == RiffToken::Kind::BarLine) {
            barLines.emplace_back(tokenNumber, length);
            barLineTexts.push_back(text);
            continue;
        }
        const auto sixteenths = static_cast<int>(token.ticks / kTicksPerSixteenth);
        for (int i = 0; i < token.count; ++i) {
            if (token.kind == RiffToken::Kind::Chord) {
                if (length < kMostSixteenths) {
                    riff.chords.push_back({static_cast<int>(length), sixteenths, token.note,
                                           token.accent, token.palmMute});
                }
                ++chords;
            }
            length += sixteenths;
        }
    }
    for (std::size_t i = 0; i < barLines.size(); ++i) {
        const auto [number, at] = barLines[i];
        if (at == 0 || at % kSixteenthsPerBar != 0) {
            return Problem(VariationProblem::Kind::MisplacedBarLine, number, barLineTexts[i]);
        }
    }
    if (classic && chords > kMaxNotes) {
        return Problem(VariationProblem::Kind::TooManyNotes);
    }
    if (!classic && length > kMostSixteenths) {
        return Problem(VariationProblem::Kind::TooManyBars);
    }
    if (chords == 0) {
        return Problem(VariationProblem::Kind::NoChord);
    }
    riff.inBars = !classic;
    riff.length = static_cast<int>(length);
    return reading;
}

std::string NotesText(const Riff& riff) {
    if (riff.inBars) {
        return GridNotesTextOfLength(riff.chords, riff.length);
    }
    std::string text;
    for (const GridChord& chord : riff.chords) {
        text += TokenText({RiffToken::Kind::Chord, chord.note, chord.length * kTicksPerSixteenth,
                           false, false, 1});
        text += ' ';
    }
    return text;
}

// A riff in a few bytes, to know the riffs a walk has met.
std::string KeyOf(const Riff& riff) {
    std::string key;
    key.reserve(riff.chords.size() * 4);
    for (const GridChord& chord : riff.chords) {
        key += static_cast<char>(chord.start & 0xFF);
        key += static_cast<char>(chord.start >> 8);
        key += static_cast<char>(chord.length);
        key +=
            static_cast<char>(chord.note | (chord.accent ? 0x10 : 0) | (chord.palmMute ? 0x20 : 0));
    }
    return key;
}

// Where a riff chugs: the root most of its palm-muted chords have (the
// first of equals), else the home note a style would give it.
std::int32_t HomeOf(const Riff& riff, const VariationRecipe& recipe) {
    std::array<int, kSemitones> muted{};
    std::int32_t home = -1;
    for (const GridChord& chord : riff.chords) {
        if (!chord.palmMute) {
            continue;
        }
        const auto note = static_cast<std::size_t>(chord.note);
        ++muted[note];
        if (home < 0 || muted[note] > muted[static_cast<std::size_t>(home)]) {
            home = chord.note;
        }
    }
    return home >= 0 ? home : HomeNote(recipe.pool, *recipe.tuning);
}

bool InPool(const NotePool& pool, std::int32_t note) {
    for (std::int32_t i = 0; i < pool.size(); ++i) {
        if (pool[i] == note) {
            return true;
        }
    }
    return false;
}

// The pool's nearest note `direction` (+1 up, -1 down) from `note`, around
// the octave; the note itself when it is the pool's only one.
std::int32_t NextInPool(const NotePool& pool, std::int32_t note, int direction) {
    for (int step = 1; step < kSemitones; ++step) {
        const std::int32_t candidate = Wrapped(note + direction * step);
        if (InPool(pool, candidate)) {
            return candidate;
        }
    }
    return note;
}

// The roots a chord's root may move to, lowest interval first, none twice.
std::vector<std::int32_t> RootMoves(const NotePool& pool, std::int32_t root) {
    std::vector<std::int32_t> moves;
    const auto add = [&](std::int32_t note) {
        if (note != root && InPool(pool, note) &&
            std::find(moves.begin(), moves.end(), note) == moves.end()) {
            moves.push_back(note);
        }
    };
    if (pool.IsAllNotes()) {
        for (const int interval : {1, -1, 2, -2}) {
            add(Wrapped(root + interval));
        }
    } else {
        add(NextInPool(pool, root, 1));
        add(NextInPool(pool, root, -1));
    }
    add(Wrapped(root + kFourth));
    add(Wrapped(root + kFifth));
    return moves;
}

// Whether no chord sounds across the edges of [from, from + length).
bool IsWholeCell(const Riff& riff, int from, int length) {
    const int to = from + length;
    if (to > riff.length) {
        return false;
    }
    for (const GridChord& chord : riff.chords) {
        const int end = chord.start + chord.length;
        if ((chord.start < from && end > from) || (chord.start < to && end > to)) {
            return false;
        }
    }
    return true;
}

// The chords of [from, from + length), placed from 0.
std::vector<GridChord> CellOf(const Riff& riff, int from, int length) {
    std::vector<GridChord> cell;
    for (GridChord chord : riff.chords) {
        if (chord.start >= from && chord.start < from + length) {
            chord.start -= from;
            cell.push_back(chord);
        }
    }
    return cell;
}

// The rhythm of a cell: where its chords are struck, how long and how.
bool SameRhythm(const std::vector<GridChord>& a, const std::vector<GridChord>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const GridChord& x, const GridChord& y) {
                          return x.start == y.start && x.length == y.length &&
                                 x.accent == y.accent && x.palmMute == y.palmMute;
                      });
}

// The riff with the chords of [from, from + length) replaced by `cell`.
Riff WithCell(const Riff& riff, int from, int length, const std::vector<GridChord>& cell) {
    Riff varied;
    varied.length = riff.length;
    varied.inBars = riff.inBars;
    bool placed = false;
    const auto place = [&] {
        for (GridChord chord : cell) {
            chord.start += from;
            varied.chords.push_back(chord);
        }
        placed = true;
    };
    for (const GridChord& chord : riff.chords) {
        if (chord.start >= from && chord.start < from + length) {
            continue;
        }
        if (!placed && chord.start >= from + length) {
            place();
        }
        varied.chords.push_back(chord);
    }
    if (!placed) {
        place();
    }
    return varied;
}

// One change that may be made: what it is and where.
struct Candidate {
    enum class Op {
        MoveRoot,      // chord `index` to note `value`
        Swap,          // chords `index` and `index` + 1
        StyleCell,     // [start, start + length) gets the style's cell `value`
        OwnCell,       // ... or the riff's own cell `value`
        Split,         // a classic chord `index` into two halves
        Join,          // two classic chords from `index` into one
        TradeLengths,  // two classic neighbours from `index` exchange lengths
    };
    Op op = Op::MoveRoot;
    int index = 0;
    int value = 0;
    int start = 0;
    int length = 0;
};

VariationChange::Kind KindOf(Candidate::Op op) {
    switch (op) {
        case Candidate::Op::MoveRoot:
            return VariationChange::Kind::Root;
        case Candidate::Op::Swap:
            return VariationChange::Kind::Swap;
        default:
            return VariationChange::Kind::Rhythm;
    }
}

// What a variation of one riff may draw from.
class Changes {
public:
    Changes(const Riff& riff, const VariationRecipe& recipe) : riff_(riff), recipe_(recipe) {
        home_ = HomeOf(riff, recipe);
        for (std::size_t i = 0; i < riff.chords.size(); ++i) {
            AddRootMoves(static_cast<int>(i));
        }
        AddSwaps();
        if (riff.inBars) {
            AddCells();
        } else {
            AddClassicRhythms();
        }
    }

    // The candidates of each kind: root moves, rhythm, swaps.
    std::array<std::vector<Candidate>, 3>& Lists() { return lists_; }

    Riff Apply(const Candidate& candidate) const {
        Riff varied = riff_;
        auto& chords = varied.chords;
        const auto at = static_cast<std::size_t>(candidate.index);
        switch (candidate.op) {
            case Candidate::Op::MoveRoot:
                chords[at].note = candidate.value;
                break;
            case Candidate::Op::Swap: {
                const GridChord first = chords[at];
                const GridChord second = chords[at + 1];
                const int gap = second.start - (first.start + first.length);
                chords[at] = second;
                chords[at].start = first.start;
                chords[at + 1] = first;
                chords[at + 1].start = first.start + second.length + gap;
                break;
            }
            case Candidate::Op::StyleCell:
                return WithCell(riff_, candidate.start, candidate.length,
                                StyleCellChords(candidate));
            case Candidate::Op::OwnCell:
                return WithCell(riff_, candidate.start, candidate.length,
                                ownCells_[static_cast<std::size_t>(candidate.value)]);
            case Candidate::Op::Split: {
                GridChord half = chords[at];
                half.length /= 2;
                chords[at] = half;
                half.start += half.length;
                chords.insert(chords.begin() + candidate.index + 1, half);
                break;
            }
            case Candidate::Op::Join:
                chords[at].length *= 2;
                chords.erase(chords.begin() + candidate.index + 1);
                break;
            case Candidate::Op::TradeLengths:
                std::swap(chords[at].length, chords[at + 1].length);
                chords[at + 1].start = chords[at].start + chords[at].length;
                break;
        }
        return varied;
    }

    // Whether the riff a candidate gave is the change it names: a new cell
    // that only moved roots would be a root move, and not one by the rules.
    bool MakesWhatItSays(const Candidate& candidate, const Riff& varied) const {
        if (candidate.op != Candidate::Op::StyleCell && candidate.op != Candidate::Op::OwnCell) {
            return true;
        }
        return !SameRhythm(CellOf(riff_, candidate.start, candidate.length),
                           CellOf(varied, candidate.start, candidate.length));
    }

    // Where a candidate's change begins, in sixteenths.
    int StartOf(const Candidate& candidate) const {
        if (candidate.op == Candidate::Op::StyleCell || candidate.op == Candidate::Op::OwnCell) {
            return candidate.start;
        }
        return riff_.chords[static_cast<std::size_t>(candidate.index)].start;
    }

private:
    enum { kRoots, kRhythms, kSwaps };

    void AddRootMoves(int index) {
        const GridChord& chord = riff_.chords[static_cast<std::size_t>(index)];
        // A chug stays a chug on the home note.
        if (chord.palmMute) {
            return;
        }
        for (const std::int32_t note : RootMoves(recipe_.pool, chord.note)) {
            lists_[kRoots].push_back({Candidate::Op::MoveRoot, index, note, 0, 0});
        }
    }

    void AddSwaps() {
        const auto& chords = riff_.chords;
        for (std::size_t i = 0; i + 1 < chords.size(); ++i) {
            const GridChord& first = chords[i];
            const GridChord& second = chords[i + 1];
            GridChord moved = second;
            moved.start = first.start;
            if (moved == first) {
                continue;  // two equal chords: swapped, nothing changes
            }
            const int end = second.start + second.length;
            if (riff_.inBars && first.start / kSixteenthsPerBar != (end - 1) / kSixteenthsPerBar) {
                continue;  // it would move a chord across a bar line
            }
            lists_[kSwaps].push_back({Candidate::Op::Swap, static_cast<int>(i), 0, 0, 0});
        }
    }

    // Cells a beat long on every beat and half a bar long on beats 1 and 3,
    // that no chord sounds into or out of, each to be given any other cell
    // of its length: the style's or the riff's own.
    void AddCells() {
        for (const int length : {kBeat, kHalfBar}) {
            const int step = length == kBeat ? kBeat : kHalfBar;
            std::vector<int> starts;
            std::vector<std::vector<GridChord>> contents;
            for (int start = 0; start + length <= riff_.length; start += step) {
                if (IsWholeCell(riff_, start, length)) {
                    starts.push_back(start);
                    contents.push_back(CellOf(riff_, start, length));
                }
            }
            const std::size_t firstOwn = ownCells_.size();
            for (const auto& content : contents) {
                if (std::find(ownCells_.begin() + static_cast<std::ptrdiff_t>(firstOwn),
                              ownCells_.end(), content) == ownCells_.end()) {
                    ownCells_.push_back(content);
                }
            }
            const std::size_t firstStyle = styleCells_.size();
            if (recipe_.style != nullptr) {
                for (const std::string_view grid : RhythmCellsOf(*recipe_.style, length)) {
                    styleCells_.push_back(grid);
                }
            }
            for (std::size_t s = 0; s < starts.size(); ++s) {
                for (std::size_t c = firstStyle; c < styleCells_.size(); ++c) {
                    lists_[kRhythms].push_back(
                        {Candidate::Op::StyleCell, 0, static_cast<int>(c), starts[s], length});
                }
                for (std::size_t own = firstOwn; own < ownCells_.size(); ++own) {
                    if (ownCells_[own] != contents[s]) {
                        lists_[kRhythms].push_back(
                            {Candidate::Op::OwnCell, 0, static_cast<int>(own), starts[s], length});
                    }
                }
            }
        }
    }

    void AddClassicRhythms() {
        const auto& chords = riff_.chords;
        const int shortest = static_cast<int>(kTicksPerQuarter / 2 / kTicksPerSixteenth);
        const int longest = kSixteenthsPerBar;
        for (std::size_t i = 0; i < chords.size(); ++i) {
            const int index = static_cast<int>(i);
            if (chords[i].length > shortest && static_cast<int>(chords.size()) < kMaxNotes) {
                lists_[kRhythms].push_back({Candidate::Op::Split, index, 0, 0, 0});
            }
            if (i + 1 == chords.size()) {
                continue;
            }
            if (chords[i].length == chords[i + 1].length && chords[i].length < longest) {
                lists_[kRhythms].push_back({Candidate::Op::Join, index, 0, 0, 0});
            }
            // Of one root, that is the swap.
            if (chords[i].length != chords[i + 1].length && chords[i].note != chords[i + 1].note) {
                lists_[kRhythms].push_back({Candidate::Op::TradeLengths, index, 0, 0, 0});
            }
        }
    }

    // The chords of a style's cell placed where it goes: chugs on the home
    // note, accents and other chords on the root accented in that cell of
    // the riff, or else nearest before it, or after it, or else on the
    // pool's fifth (fourth, next note) above the home note; open chords on
    // the root struck last.
    std::vector<GridChord> StyleCellChords(const Candidate& candidate) const {
        const std::string_view grid = styleCells_[static_cast<std::size_t>(candidate.value)];
        const std::int32_t accentRoot = AccentRootNear(candidate.start, candidate.length);
        std::int32_t lastStruck = home_;
        for (const GridChord& chord : riff_.chords) {
            if (chord.start < candidate.start && !chord.palmMute) {
                lastStruck = chord.note;
            }
        }
        std::vector<GridChord> chords;
        for (std::size_t i = 0; i < grid.size(); ++i) {
            const char kind = grid[i];
            if (kind == cell::kRest || kind == cell::kHold) {
                continue;
            }
            int length = 1;
            while (i + static_cast<std::size_t>(length) < grid.size() &&
                   grid[i + static_cast<std::size_t>(length)] == cell::kHold) {
                ++length;
            }
            GridChord chord{static_cast<int>(i), length, home_, false, false};
            switch (kind) {
                case cell::kChug:
                    chord.palmMute = true;
                    break;
                case cell::kAccentedChug:
                    chord.palmMute = true;
                    chord.accent = true;
                    break;
                case cell::kHomeAccent:
                    chord.accent = true;
                    break;
                case cell::kAccent:
                    chord.note = accentRoot;
                    chord.accent = true;
                    break;
                case cell::kOtherChord:
                    chord.note = accentRoot;
                    break;
                default:  // an open chord
                    chord.note = lastStruck;
                    break;
            }
            if (kind == cell::kHomeAccent || kind == cell::kAccent || kind == cell::kOtherChord) {
                lastStruck = chord.note;
            }
            chords.push_back(chord);
        }
        return chords;
    }

    std::int32_t AccentRootNear(int from, int length) const {
        const auto isAccentRoot = [&](const GridChord& chord) {
            return !chord.palmMute && chord.note != home_;
        };
        std::optional<std::int32_t> before;
        std::optional<std::int32_t> after;
        for (const GridChord& chord : riff_.chords) {
            if (!isAccentRoot(chord)) {
                continue;
            }
            if (chord.start >= from && chord.start < from + length) {
                return chord.note;
            }
            if (chord.start < from) {
                before = chord.note;
            } else if (!after) {
                after = chord.note;
            }
        }
        if (before || after) {
            return before ? *before : *after;
        }
        for (const int interval : {kFifth, kFourth}) {
            if (InPool(recipe_.pool, Wrapped(home_ + interval))) {
                return Wrapped(home_ + interval);
            }
        }
        return NextInPool(recipe_.pool, home_, 1);
    }

    const Riff& riff_;
    const VariationRecipe& recipe_;
    std::int32_t home_ = 0;
    std::array<std::vector<Candidate>, 3> lists_;
    std::vector<std::vector<GridChord>> ownCells_;
    std::vector<std::string_view> styleCells_;
};

// Whether a riff in bars would be written in classic tokens alone (no
// rest, mark, count, bar line or other length), and so read as a classic
// line: a riff of another kind, saved and played otherwise.
bool ReadsAsClassic(const Riff& riff) {
    const std::string notes = NotesText(riff);
    for (std::size_t pos = 0; pos < notes.size();) {
        const std::size_t blank = notes.find(' ', pos);
        const TokenReading reading = ReadToken(std::string_view(notes).substr(pos, blank - pos));
        if (!reading.token || !IsClassic(*reading.token)) {
            return false;
        }
        pos = blank + 1;
    }
    return true;
}

// Whether a changed riff may be played in the place of `riff`: a chord
// still sounds, still on the first sixteenth if one did, and a riff in
// bars is still one.
bool IsPlayable(const Riff& varied, const Riff& riff) {
    if (varied.chords.empty()) {
        return false;
    }
    const bool startedOnChord = riff.chords.front().start == 0;
    if (startedOnChord && varied.chords.front().start != 0) {
        return false;
    }
    return !varied.inBars || !ReadsAsClassic(varied);
}

// The seed of step `step` of a walk: seed and step mixed (the 64-bit
// finaliser of MurmurHash3), so neighbouring seeds and steps draw apart.
std::uint32_t StepSeed(std::uint32_t seed, int step) {
    std::uint64_t x = (static_cast<std::uint64_t>(seed) << 32) | static_cast<std::uint32_t>(step);
    x ^= x >> 33;
    x *= 0xFF51AFD7ED558CCDull;
    x ^= x >> 33;
    x *= 0xC4CEB9FE1A85EC53ull;
    x ^= x >> 33;
    return static_cast<std::uint32_t>(x ^ (x >> 32));
}

struct Step {
    Riff riff;
    VariationChange change;
};

// One change to `riff`, drawn from `source`: a kind by its weight among the
// kinds that have a candidate left, then a candidate of that kind; one that
// gives a riff already met (or, when every change does, the riff itself)
// is put aside and another drawn.
std::optional<Step> ChangeOnce(const Riff& riff, const VariationRecipe& recipe,
                               RandomSource& source, const std::unordered_set<std::string>& met) {
    constexpr std::array<int, 3> kWeights = {kRootWeight, kRhythmWeight, kSwapWeight};
    for (const bool avoidMet : {true, false}) {
        Changes changes(riff, recipe);
        auto& lists = changes.Lists();
        for (;;) {
            int total = 0;
            for (std::size_t kind = 0; kind < lists.size(); ++kind) {
                total += lists[kind].empty() ? 0 : kWeights[kind];
            }
            if (total == 0) {
                break;
            }
            int draw = source.RandomBelow(total);
            std::size_t kind = 0;
            for (; kind < lists.size(); ++kind) {
                const int weight = lists[kind].empty() ? 0 : kWeights[kind];
                if (draw < weight) {
                    break;
                }
                draw -= weight;
            }
            auto& list = lists[kind];
            const auto pick = static_cast<std::size_t>(
                source.RandomBelow(static_cast<std::int32_t>(list.size())));
            const Candidate candidate = list[pick];
            Riff varied = changes.Apply(candidate);
            const bool fresh = avoidMet ? !met.contains(KeyOf(varied)) : !(varied == riff);
            if (fresh && changes.MakesWhatItSays(candidate, varied) && IsPlayable(varied, riff)) {
                return Step{std::move(varied),
                            VariationChange{KindOf(candidate.op), changes.StartOf(candidate)}};
            }
            list[pick] = list.back();
            list.pop_back();
        }
    }
    return std::nullopt;
}

void CheckArguments(std::int32_t firstNumber, int steps) {
    if (steps < 1 || steps > kMostVariationSteps) {
        throw std::invalid_argument("a walk of variations has 1 to " +
                                    std::to_string(kMostVariationSteps) + " steps, not " +
                                    std::to_string(steps));
    }
    if (firstNumber < 1 || firstNumber > std::numeric_limits<std::int32_t>::max() - (steps - 1)) {
        throw std::invalid_argument("riff numbers run from 1 to 2147483647");
    }
}

VariationWalk Walk(std::string_view lineOrNotes, std::int32_t firstNumber, std::uint32_t seed,
                   int steps, const VariationRecipe& recipe, bool keepEveryStep) {
    Reading reading = ReadForVariation(lineOrNotes);
    VariationWalk walk;
    if (reading.problem) {
        walk.problem = std::move(reading.problem);
        return walk;
    }
    Riff riff = std::move(reading.riff);
    std::unordered_set<std::string> met = {KeyOf(riff)};
    RandomSource source;
    for (int step = 1; step <= steps; ++step) {
        source.SeedRandom(StepSeed(seed, step));
        std::optional<Step> next = ChangeOnce(riff, recipe, source, met);
        if (!next) {
            walk.steps.clear();
            walk.problem = VariationProblem{VariationProblem::Kind::NothingToChange, 0, {}};
            return walk;
        }
        riff = std::move(next->riff);
        met.insert(KeyOf(riff));
        if (keepEveryStep || step == steps) {
            walk.steps.push_back(
                {RiffLine(firstNumber + (keepEveryStep ? step - 1 : 0), NotesText(riff)),
                 next->change});
        }
    }
    return walk;
}

}  // namespace

VariationResult VaryRiff(std::string_view lineOrNotes, std::int32_t number, std::uint32_t seed,
                         int step, const VariationRecipe& recipe) {
    CheckArguments(number, 1);
    CheckArguments(1, step);
    VariationWalk walk = Walk(lineOrNotes, number, seed, step, recipe, false);
    if (walk.problem) {
        return {std::nullopt, std::move(walk.problem)};
    }
    return {std::move(walk.steps.back()), std::nullopt};
}

VariationWalk WalkVariations(std::string_view lineOrNotes, std::int32_t firstNumber,
                             std::uint32_t seed, int steps, const VariationRecipe& recipe) {
    CheckArguments(firstNumber, steps);
    return Walk(lineOrNotes, firstNumber, seed, steps, recipe, true);
}

}  // namespace riffs
