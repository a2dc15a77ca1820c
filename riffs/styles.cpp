#include "riffs/styles.h"

#include <iterator>
#include <span>
#include <stdexcept>
#include <vector>

#include "riffs/grid.h"

namespace riffs {
namespace {

// A rhythm cell is written one character per sixteenth (styles.h).
using cell::kAccent;
using cell::kAccentedChug;
using cell::kChord;
using cell::kChug;
using cell::kHold;
using cell::kHomeAccent;
using cell::kOtherChord;
using cell::kRest;

constexpr int kBeatsPerBar = kSixteenthsPerBar / kSixteenthsPerBeat;
constexpr int kSemitones = 12;

// A cell of whole beats, how often a bar takes it on each of its beats, and
// how often it ends a riff: a cell that ends the last bar is drawn by its
// ending weight instead, so riffs close on what leads back to their start
// (a held chord, a rest, a stab, a fill of chugs).
struct Cell {
    std::string_view grid;
    std::array<int, kBeatsPerBar> weightOnBeat;
    int endWeight = 0;
};

// How the accents' roots move. The weights are by interval above the home
// note (index 0 unused: the home note takes no accent of this kind); every
// note of any scale has some chance, the style's colours the most.
struct RootRules {
    std::array<int, kSemitones> weightOfInterval;
    int keepPercent = 0;   // an accent takes the root of the accent before it in its bar
    int climbPercent = 0;  // it takes the pool's next note above that root
};

// The syncopated style fills a bar with groups of a few sixteenths laid
// across the beat: muted chugs that end in a rest, so every group's start
// is heard as a new attack, or a held chord in a group's place.
struct Group {
    std::string_view grid;
    int weight = 0;
};
struct Cycle {
    std::array<int, 6> lengths;  // sixteenths, 0 after the last
    int weight = 0;
};

struct StyleRules {
    std::string_view id;
    RootRules roots;
    std::span<const Cell> cells;  // empty for the grouped style
};

// Gallop metal: the eighth and two sixteenths on the muted home note is the
// engine; accents come as the gallop's first note, at the end of reverse
// gallops and as held chords, mostly in the second half of a bar.
constexpr Cell kGallopCells[] = {
    {"m-mm", {8, 8, 5, 3}, 1}, {"M-mm", {4, 0, 1, 0}, 0},     {"X-mm", {2, 3, 5, 3}, 0},
    {"mmX-", {0, 2, 3, 4}, 3}, {"mmmm", {0, 1, 1, 2}, 2},     {"m-m-", {0, 1, 1, 1}, 0},
    {"X--m", {0, 1, 1, 1}, 0}, {"X---", {0, 1, 2, 2}, 3},     {"X-..", {0, 0, 1, 1}, 3},
    {"..X-", {0, 0, 1, 1}, 1}, {"X-------", {0, 0, 2, 0}, 2},
};

// Punk and hardcore: straight eighths, the muted home note or an open chord
// held for half a bar, so roots change on beats 1 and 3; a chord pushed an
// eighth early; stops and quarter hits to end on.
constexpr Cell kPunkCells[] = {
    {"m-m-m-m-", {6, 0, 3, 0}, 0}, {"M-m-m-m-", {3, 0, 0, 0}, 0}, {"m-m-m-X-", {2, 0, 1, 0}, 1},
    {"x-x-x-x-", {0, 0, 3, 0}, 1}, {"X-x-x-x-", {2, 0, 5, 0}, 2}, {"m-m-", {1, 2, 1, 2}, 0},
    {"X-x-", {1, 2, 1, 2}, 1},     {"..X-", {0, 1, 0, 1}, 1},     {"X---", {0, 0, 1, 1}, 2},
    {"X-..", {0, 0, 0, 1}, 3},     {"X---X---", {0, 0, 1, 0}, 2}, {"X-x-X-..", {0, 0, 1, 0}, 3},
};

// Thrash: an unbroken stream of muted sixteenths, accents struck out of it
// on and off the beat, every third sixteenth across two beats.
constexpr Cell kThrashCells[] = {
    {"mmmm", {6, 6, 5, 3}, 1}, {"Mmmm", {3, 0, 1, 0}, 0},     {"mmX-", {1, 3, 3, 3}, 2},
    {"X-mm", {2, 2, 2, 1}, 0}, {"mmmX", {0, 2, 2, 1}, 0},     {"mXmm", {0, 1, 2, 1}, 0},
    {"X--m", {1, 1, 1, 1}, 0}, {"X-X-", {0, 1, 1, 2}, 2},     {"X---", {0, 0, 1, 2}, 3},
    {"X-..", {0, 0, 0, 1}, 3}, {"mmXmmXmm", {1, 0, 3, 0}, 0}, {"X--X--X-", {1, 0, 2, 0}, 3},
};

// Doom: half time, so the chords fall on beats 1 and 3 and last half a bar,
// the first of a half bar struck hard; rests as long as the chords; a
// pick-up of muted eighths now and then.
constexpr Cell kDoomCells[] = {
    {"M-------", {6, 0, 2, 0}, 1},     {"X-------", {1, 0, 5, 0}, 3}, {"M---o---", {2, 0, 1, 0}, 1},
    {"X---o---", {0, 0, 2, 0}, 1},     {"X-----x-", {0, 0, 2, 0}, 0}, {"M-----m-", {2, 0, 1, 0}, 1},
    {"X---....", {0, 0, 2, 0}, 4},     {"M---....", {1, 0, 1, 0}, 2}, {"........", {0, 0, 1, 0}, 2},
    {"m-m-X---", {0, 0, 2, 0}, 1},     {"o-------", {0, 0, 2, 0}, 2}, {"X---", {0, 0, 0, 2}, 2},
    {"o---", {0, 0, 0, 1}, 2},         {"m-m-", {0, 0, 0, 1}, 1},     {"....", {0, 0, 0, 1}, 2},
    {"M-----------", {2, 0, 0, 0}, 0},
};

// Syncopated modern metal: a bar is a cycle of groups of 2 to 6 sixteenths,
// mostly threes and fives, so its accents fall across the beat.
constexpr Cycle kCycles[] = {
    {{3, 3, 3, 3, 4}, 3},    {{3, 3, 5, 5}, 3}, {{5, 5, 6}, 2},    {{3, 5, 3, 5}, 2},
    {{3, 3, 2, 3, 3, 2}, 2}, {{6, 6, 4}, 2},    {{5, 3, 3, 5}, 1}, {{3, 3, 3, 3, 2, 2}, 1},
};
// Group lengths for the rest of a bar an answer draws anew, by length 0 to 6.
constexpr std::array<int, 7> kTailLengthWeights = {0, 0, 1, 4, 2, 3, 1};
// The chug groups of each length, and the held chords that may take a
// group's place. Every bar gives each length one chug group, so the figure
// repeats; the bar's first chug is accented, its downbeat.
constexpr Group kChugGroups2[] = {{"m.", 1}};
constexpr Group kChugGroups3[] = {{"m..", 3}, {"mm.", 3}, {"m-.", 2}};
constexpr Group kChugGroups4[] = {{"m...", 2}, {"mm..", 2}, {"m.m.", 2}, {"m-..", 1}};
constexpr Group kChugGroups5[] = {
    {"m.m..", 2}, {"mm...", 2}, {"m..m.", 2}, {"m.mm.", 1}, {"m-.m.", 1}};
constexpr Group kChugGroups6[] = {{"m..m..", 2}, {"mm.m..", 1}, {"m.m...", 1}, {"m-.m..", 1}};
constexpr Group kChordGroups2[] = {{"X-", 1}};
constexpr Group kChordGroups3[] = {{"X--", 2}, {"X-.", 1}};
constexpr Group kChordGroups4[] = {{"X---", 2}, {"X-..", 1}};
constexpr Group kChordGroups5[] = {{"X---.", 2}, {"X--..", 1}};
constexpr Group kChordGroups6[] = {{"X-----", 2}, {"X---..", 1}};
constexpr std::array<std::span<const Group>, 7> kChugGroups = {
    {{}, {}, kChugGroups2, kChugGroups3, kChugGroups4, kChugGroups5, kChugGroups6}};
constexpr std::array<std::span<const Group>, 7> kChordGroups = {
    {{}, {}, kChordGroups2, kChordGroups3, kChordGroups4, kChordGroups5, kChordGroups6}};
constexpr int kMotifChordPercent = 70;   // a motif turns one group into a held chord
constexpr int kSecondChordPercent = 20;  // and then a second one
constexpr int kTailChordPercent = 60;    // an answer ends on a held chord
constexpr int kLastTailChordPercent = 75;

// The root weights run by interval above the home note: -, b2, 2, b3, 3, 4,
// b5, 5, b6, 6, b7, 7.
constexpr StyleRules kRules[] = {
    {"gallop", {{0, 3, 1, 4, 1, 3, 2, 6, 6, 1, 6, 1}, 35, 10}, kGallopCells},
    {"punk", {{0, 1, 2, 4, 2, 6, 1, 6, 3, 2, 5, 1}, 20, 0}, kPunkCells},
    {"thrash", {{0, 6, 3, 4, 1, 3, 4, 3, 3, 1, 3, 1}, 25, 35}, kThrashCells},
    {"syncopated", {{0, 5, 1, 4, 1, 2, 4, 3, 4, 1, 3, 1}, 50, 10}, {}},
    {"doom", {{0, 5, 1, 4, 1, 3, 5, 3, 6, 1, 4, 1}, 20, 15}, kDoomCells},
};

const StyleRules* RulesOf(const Style& style) {
    for (const StyleRules& rules : kRules) {
        if (rules.id == style.id) {
            return &rules;
        }
    }
    return nullptr;
}

// Seeds a second apart must not give related riffs: the source's state is
// linear in its seed, so consecutive seeds give draws that differ by nearly
// the same amount, and a remainder of a draw by a small number repeats or
// steps along from seed to seed. Scrambling the seed first (a well-tested
// 32-bit integer hash) spreads neighbours apart.
std::uint32_t ScrambledSeed(std::uint32_t seed) {
    seed ^= seed >> 16;
    seed *= 0x7FEB352Du;
    seed ^= seed >> 15;
    seed *= 0x846CA68Bu;
    seed ^= seed >> 16;
    return seed;
}

bool Strikes(char kind) {
    return kind != kRest && kind != kHold;
}

bool IsAccented(char kind) {
    return kind == kAccentedChug || kind == kHomeAccent || kind == kAccent;
}

struct Slot {
    char kind = kRest;
    std::int32_t note = 0;
};

struct Bar {
    std::array<Slot, kSixteenthsPerBar> slots{};
    // Where a cell or group starts, so an answer keeps whole ones.
    std::array<bool, kSixteenthsPerBar> cellStarts{};
    // The grouped style's chug group of each length in this bar.
    std::array<std::string_view, 7> chugGroupOfLength{};

    // Whether the other bar puts its accents, open chords and rests where
    // this one does: bars that differ only in their muted chugs sound
    // alike, so an answer must differ in more.
    bool SameShape(const Bar& other) const { return Shape() == other.Shape(); }

    std::array<char, kSixteenthsPerBar> Shape() const {
        std::array<char, kSixteenthsPerBar> shape{};
        char sounding = kRest;
        for (std::size_t i = 0; i < slots.size(); ++i) {
            const char kind = slots[i].kind;
            if (kind != kHold) {
                sounding = kind == kAccentedChug ? kChug : kind;
            }
            shape[i] = sounding;
        }
        return shape;
    }

    bool HasAccentedChord() const {
        for (const Slot& slot : slots) {
            if (slot.kind == kAccent) {
                return true;
            }
        }
        return false;
    }
};

// Draws the bars of one riff. Every choice takes the same number of draws
// whatever the pool, so a seed gives the same rhythm in every key, scale and
// tuning, and only the accents' roots differ.
class Composer {
public:
    Composer(RandomSource& source, const StyleRules& rules, const NotePool& pool, std::int32_t home)
        : source_(source), rules_(rules), home_(home) {
        for (std::int32_t i = 0; i < pool.size(); ++i) {
            const std::int32_t note = pool[i];
            if (note != home) {
                candidates_.push_back(note);
                weights_.push_back(
                    rules.roots.weightOfInterval[static_cast<std::size_t>(Interval(note))]);
            }
        }
    }

    // The first bar: a motif that leaves the home note for an accented
    // chord at least once.
    Bar Motif(bool last) {
        Bar bar;
        for (int attempt = 0; attempt < kAttempts; ++attempt) {
            bar = Bar{};
            Fill(bar, 0, last);
            GiveRoots(bar, 0);
            if (bar.HasAccentedChord()) {
                return bar;
            }
        }
        // Its last chord becomes one.
        for (int i = kSixteenthsPerBar - 1; i >= 0; --i) {
            Slot& slot = bar.slots[static_cast<std::size_t>(i)];
            if (Strikes(slot.kind)) {
                slot = {kAccent, AccentRoot(-1)};
                break;
            }
        }
        return bar;
    }

    // A bar that keeps the motif's first half or three quarters (whole cells)
    // and draws the rest anew, so it answers with another end: its accents,
    // open chords or rests differ from the motif's and from `unlike`'s.
    Bar Answer(const Bar& motif, bool last, const Bar* unlike = nullptr) {
        std::vector<int> keeps;
        for (int at = kSixteenthsPerBar / 2; at <= kSixteenthsPerBar * 3 / 4; ++at) {
            if (motif.cellStarts[static_cast<std::size_t>(at)]) {
                keeps.push_back(at);
            }
        }
        if (keeps.empty()) {
            throw std::logic_error("a motif without a cell boundary in its second half");
        }
        Bar bar;
        for (int attempt = 0; attempt < kAttempts; ++attempt) {
            const int keep = keeps[static_cast<std::size_t>(Below(static_cast<int>(keeps.size())))];
            bar = motif;
            for (int i = keep; i < kSixteenthsPerBar; ++i) {
                bar.slots[static_cast<std::size_t>(i)] = Slot{};
                bar.cellStarts[static_cast<std::size_t>(i)] = false;
            }
            Fill(bar, keep, last);
            GiveRoots(bar, keep);
            if (!bar.SameShape(motif) && (unlike == nullptr || !bar.SameShape(*unlike))) {
                return bar;
            }
        }
        // Still the same: its last chord becomes another kind of accent.
        for (int i = kSixteenthsPerBar - 1; i >= 0; --i) {
            Slot& slot = bar.slots[static_cast<std::size_t>(i)];
            if (Strikes(slot.kind)) {
                if (slot.kind == kAccent) {
                    slot = {kHomeAccent, home_};
                } else {
                    slot = {kAccent, AccentRoot(-1)};
                }
                break;
            }
        }
        return bar;
    }

private:
    static constexpr int kAttempts = 8;

    int Below(int n) { return source_.RandomBelow(n); }

    template <typename Weights>
    int Pick(const Weights& weights) {
        int total = 0;
        for (const int weight : weights) {
            total += weight;
        }
        if (total <= 0) {
            throw std::logic_error("a style's choice with nothing to choose");
        }
        int draw = Below(total);
        int index = 0;
        for (const int weight : weights) {
            if (draw < weight) {
                return index;
            }
            draw -= weight;
            ++index;
        }
        return index - 1;
    }

    std::int32_t Interval(std::int32_t note) const {
        return ((note - home_) % kSemitones + kSemitones) % kSemitones;
    }

    static void Place(Bar& bar, int at, std::string_view grid) {
        bar.cellStarts[static_cast<std::size_t>(at)] = true;
        for (const char kind : grid) {
            bar.slots[static_cast<std::size_t>(at++)].kind = kind;
        }
    }

    void Fill(Bar& bar, int from, bool last) {
        if (rules_.cells.empty()) {
            FillGroups(bar, from, last);
        } else {
            FillCells(bar, from, last);
        }
    }

    void FillCells(Bar& bar, int from, bool last) {
        std::vector<int> weights(rules_.cells.size());
        for (int beat = from / kSixteenthsPerBeat; beat < kBeatsPerBar;) {
            for (std::size_t i = 0; i < rules_.cells.size(); ++i) {
                const Cell& cell = rules_.cells[i];
                const int end = beat + static_cast<int>(cell.grid.size()) / kSixteenthsPerBeat;
                weights[i] = end > kBeatsPerBar ? 0
                             : last && end == kBeatsPerBar
                                 ? cell.endWeight
                                 : cell.weightOnBeat[static_cast<std::size_t>(beat)];
            }
            const Cell& cell = rules_.cells[static_cast<std::size_t>(Pick(weights))];
            Place(bar, beat * kSixteenthsPerBeat, cell.grid);
            beat += static_cast<int>(cell.grid.size()) / kSixteenthsPerBeat;
        }
    }

    std::string_view PickGroup(std::span<const Group> groups) {
        std::array<int, 8> weights{};
        for (std::size_t i = 0; i < groups.size(); ++i) {
            weights[i] = groups[i].weight;
        }
        return groups[static_cast<std::size_t>(Pick(weights))].grid;
    }

    void FillGroups(Bar& bar, int from, bool last) {
        std::vector<int> lengths;
        if (from == 0) {
            std::array<int, std::size(kCycles)> weights{};
            for (std::size_t i = 0; i < std::size(kCycles); ++i) {
                weights[i] = kCycles[i].weight;
            }
            for (const int length : kCycles[static_cast<std::size_t>(Pick(weights))].lengths) {
                if (length > 0) {
                    lengths.push_back(length);
                }
            }
        } else {
            for (int room = kSixteenthsPerBar - from; room > 0;) {
                std::array<int, 7> weights{};
                for (int length = 2; length < 7; ++length) {
                    // Never leave a single sixteenth: no group is that short.
                    if (length <= room && room - length != 1) {
                        weights[static_cast<std::size_t>(length)] =
                            kTailLengthWeights[static_cast<std::size_t>(length)];
                    }
                }
                const int length = Pick(weights);
                lengths.push_back(length);
                room -= length;
            }
        }
        // Which groups become held chords: in a motif one or two after the
        // first, in an answer's new end its last.
        std::vector<bool> chord(lengths.size(), false);
        const std::size_t count = lengths.size();
        if (from == 0) {
            const bool one = Below(100) < kMotifChordPercent;
            const bool two = Below(100) < kSecondChordPercent;
            std::vector<int> weights(count, 1);
            weights[0] = 0;
            weights[count - 1] = 2;
            const auto first = static_cast<std::size_t>(Pick(weights));
            weights[first] = 0;
            const auto second = static_cast<std::size_t>(Pick(weights));
            chord[first] = one;
            chord[second] = one && two;
        } else {
            chord[count - 1] = Below(100) < (last ? kLastTailChordPercent : kTailChordPercent);
        }
        int at = from;
        for (std::size_t i = 0; i < count; ++i) {
            const auto length = static_cast<std::size_t>(lengths[i]);
            std::string_view& chug = bar.chugGroupOfLength[length];
            // Drawn even where it is kept, so the draws do not depend on
            // which lengths came before.
            const std::string_view fresh = PickGroup(kChugGroups[length]);
            const std::string_view held = PickGroup(kChordGroups[length]);
            if (chug.empty()) {
                chug = fresh;
            }
            Place(bar, at, chord[i] ? held : chug);
            if (at == 0 && !chord[i]) {
                bar.slots[0].kind = kAccentedChug;
            }
            at += lengths[i];
        }
    }

    // The roots of the chords from `from` on: the home note for chugs and
    // home accents, a drawn root for accents and other chords, the last
    // struck root for open chords.
    void GiveRoots(Bar& bar, int from) {
        std::int32_t lastAccent = -1;
        std::int32_t lastStruck = home_;
        for (int i = 0; i < kSixteenthsPerBar; ++i) {
            Slot& slot = bar.slots[static_cast<std::size_t>(i)];
            if (i >= from) {
                switch (slot.kind) {
                    case kChug:
                    case kAccentedChug:
                    case kHomeAccent:
                        slot.note = home_;
                        break;
                    case kAccent:
                    case kOtherChord:
                        slot.note = AccentRoot(lastAccent);
                        break;
                    case kChord:
                        slot.note = lastStruck;
                        break;
                    default:
                        break;
                }
            }
            if (slot.kind == kAccent || slot.kind == kOtherChord) {
                lastAccent = slot.note;
            }
            if (slot.kind == kAccent || slot.kind == kOtherChord || slot.kind == kHomeAccent) {
                lastStruck = slot.note;
            }
        }
    }

    // An accent's root after the accent `previous` of its bar (-1 for none).
    // Always two draws, so the draws never depend on the pool.
    std::int32_t AccentRoot(std::int32_t previous) {
        const int move = Below(100);
        const int pick = candidates_.empty() ? Below(1) : Pick(weights_);
        if (candidates_.empty()) {
            return home_;
        }
        if (previous < 0) {
            return candidates_[static_cast<std::size_t>(pick)];
        }
        if (move < rules_.roots.keepPercent) {
            return previous;
        }
        if (move < rules_.roots.keepPercent + rules_.roots.climbPercent) {
            return NextAbove(previous);
        }
        const std::int32_t root = candidates_[static_cast<std::size_t>(pick)];
        // Moving on: another root than the one before, when there is one.
        return root != previous || candidates_.size() == 1
                   ? root
                   : candidates_[(static_cast<std::size_t>(pick) + 1) % candidates_.size()];
    }

    // The pool's nearest note above `note` (the home note skipped), around
    // the octave.
    std::int32_t NextAbove(std::int32_t note) const {
        std::int32_t best = note;
        std::int32_t bestStep = kSemitones;
        for (const std::int32_t candidate : candidates_) {
            const std::int32_t step = ((candidate - note) % kSemitones + kSemitones) % kSemitones;
            if (step > 0 && step < bestStep) {
                best = candidate;
                bestStep = step;
            }
        }
        return best;
    }

    RandomSource& source_;
    const StyleRules& rules_;
    std::int32_t home_;
    std::vector<std::int32_t> candidates_;
    std::vector<int> weights_;
};

std::vector<GridChord> ChordsOf(std::span<const Bar> bars) {
    std::vector<GridChord> chords;
    for (std::size_t b = 0; b < bars.size(); ++b) {
        const auto& slots = bars[b].slots;
        for (int i = 0; i < kSixteenthsPerBar; ++i) {
            const Slot& slot = slots[static_cast<std::size_t>(i)];
            if (!Strikes(slot.kind)) {
                continue;
            }
            int length = 1;
            while (i + length < kSixteenthsPerBar &&
                   slots[static_cast<std::size_t>(i + length)].kind == kHold) {
                ++length;
            }
            chords.push_back({static_cast<int>(b) * kSixteenthsPerBar + i, length, slot.note,
                              IsAccented(slot.kind),
                              slot.kind == kChug || slot.kind == kAccentedChug});
        }
    }
    return chords;
}

}  // namespace

const Style* FindStyle(std::string_view id) {
    for (const Style& style : kStyles) {
        if (style.id == id) {
            return &style;
        }
    }
    return nullptr;
}

std::string StyleIds() {
    std::string ids;
    for (const Style& style : kStyles) {
        if (!ids.empty()) {
            ids += ", ";
        }
        ids += style.id;
    }
    return ids;
}

bool IsBarCount(int bars) {
    for (const int count : kBarCounts) {
        if (count == bars) {
            return true;
        }
    }
    return false;
}

std::int32_t HomeNote(const NotePool& pool, const Tuning& tuning) {
    if (!pool.IsAllNotes()) {
        return pool[0];
    }
    constexpr int kLowE = 40;  // the key of E2, where kNoteNames starts
    return ((tuning.openStrings[0] - kLowE) % kSemitones + kSemitones) % kSemitones;
}

std::vector<std::string_view> RhythmCellsOf(const Style& style, int sixteenths) {
    std::vector<std::string_view> cells;
    const StyleRules* rules = RulesOf(style);
    if (rules == nullptr) {
        return cells;
    }
    for (const Cell& cell : rules->cells) {
        if (static_cast<int>(cell.grid.size()) == sixteenths) {
            cells.push_back(cell.grid);
        }
    }
    // The grouped style's figures of that length, chugs and held chords.
    if (rules->cells.empty() && sixteenths >= 0 &&
        static_cast<std::size_t>(sixteenths) < kChugGroups.size()) {
        for (const auto& groups : {kChugGroups, kChordGroups}) {
            for (const Group& group : groups[static_cast<std::size_t>(sixteenths)]) {
                cells.push_back(group.grid);
            }
        }
    }
    return cells;
}

std::string DrawStyledRiff(RandomSource& source, const Style& style, int bars, std::uint32_t seed,
                           const NotePool& pool, const Tuning& tuning) {
    const StyleRules* rules = RulesOf(style);
    if (rules == nullptr) {
        throw std::invalid_argument("the style " + std::string(style.id) +
                                    " is not counted in bars");
    }
    if (!IsBarCount(bars)) {
        throw std::invalid_argument("a styled riff has 1, 2 or 4 bars, not " +
                                    std::to_string(bars));
    }
    source.SeedRandom(ScrambledSeed(seed));
    Composer composer(source, *rules, pool, HomeNote(pool, tuning));
    // One bar is a motif that loops on itself; two a statement and its
    // answer; four the statement, its answer, the statement again and a
    // second answer that turns back to the start.
    std::vector<Bar> riff;
    if (bars == 1) {
        riff.push_back(composer.Motif(true));
    } else {
        const Bar motif = composer.Motif(false);
        riff.push_back(motif);
        const Bar answer = composer.Answer(motif, bars == 2);
        riff.push_back(answer);
        if (bars == 4) {
            riff.push_back(motif);
            riff.push_back(composer.Answer(motif, true, &answer));
        }
    }
    return GridNotesText(ChordsOf(riff), bars);
}

}  // namespace riffs
