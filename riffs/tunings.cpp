#include "riffs/tunings.h"

#include "riffs/notation.h"

namespace riffs {
namespace {

constexpr int kStandardLowString = 40;  // E2
constexpr int kFourthUpFrets = 2;       // a fourth above, plus two frets: the fifth
constexpr int kSemitones = 12;

template <typename Table>
std::string IdsOf(const Table& table) {
    std::string ids;
    for (const auto& entry : table) {
        if (!ids.empty()) {
            ids += ", ";
        }
        ids += entry.id;
    }
    return ids;
}

// The pointer leads into the table itself, so it stays valid as long as the table does; kTunings
// and kScales last for the whole program.
template <typename Table>
const typename Table::value_type* FindById(const Table& table, std::string_view id) {
    for (const auto& entry : table) {
        if (entry.id == id) {
            return &entry;
        }
    }
    return nullptr;
}

}  // namespace

const Tuning* FindTuning(std::string_view id) {
    return FindById(kTunings, id);
}

std::string TuningIds() {
    return IdsOf(kTunings);
}

std::int32_t RootFretIn(const Tuning& tuning, std::int32_t standardFret) {
    // The marker 16 for an unknown note must pass through untouched: wrapped, it would become a
    // real fret, 4 in standard tuning.
    if (standardFret < 0 || standardFret >= kSemitones) {
        return standardFret;
    }
    // In drop D the lowest string is 38, so the shift is 2 and D# (11) becomes 13, wrapped to fret
    // 1.
    const int shift = kStandardLowString - tuning.openStrings[0];
    return ((standardFret + shift) % kSemitones + kSemitones) % kSemitones;
}

std::array<int, 3> PowerChordFrets(const Tuning& tuning, std::int32_t rootFret) {
    const int up = tuning.drop ? 0 : kFourthUpFrets;
    return {rootFret, rootFret + up, rootFret + up};
}

std::array<int, 3> PowerChordKeys(const Tuning& tuning, std::int32_t rootFret) {
    const std::array<int, 3> frets = PowerChordFrets(tuning, rootFret);
    return {tuning.openStrings[0] + frets[0], tuning.openStrings[1] + frets[1],
            tuning.openStrings[2] + frets[2]};
}

std::string_view OpenStringName(const Tuning& tuning, int stringFromLowest) {
    return tuning.stringNames[static_cast<std::size_t>(stringFromLowest)];
}

const Scale* FindScale(std::string_view id) {
    return FindById(kScales, id);
}

std::string ScaleIds() {
    return IdsOf(kScales);
}

int FindKey(std::string_view name) {
    // Read without regard to case: "e", "f#" and "BB" are E, F# and B flat.
    const auto upper = [](char c) {
        return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    };
    if (name.empty() || name.size() > 2) {
        return -1;
    }
    const char letter = upper(name[0]);
    int natural = -1;
    for (std::size_t i = 0; i < kNoteNames.size(); ++i) {
        if (kNoteNames[i].size() == 1 && kNoteNames[i][0] == letter) {
            natural = static_cast<int>(i);
        }
    }
    if (natural < 0) {
        return -1;
    }
    if (name.size() == 1) {
        return natural;
    }
    // A sharp names the note above, a flat the note below, and only when
    // that is one of the five sharps of kNoteNames: "E#" and "Fb" name none.
    const char mark = upper(name[1]);
    const int altered = mark == '#'   ? (natural + 1) % kSemitones
                        : mark == 'B' ? (natural + kSemitones - 1) % kSemitones
                                      : -1;
    if (altered < 0 || kNoteNames[static_cast<std::size_t>(altered)].size() != 2) {
        return -1;
    }
    return altered;
}

std::string KeyNames() {
    std::string names;
    for (const std::string_view name : kNoteNames) {
        names += (names.empty() ? "" : ", ") + std::string(name);
    }
    return names;
}

NotePool::NotePool(const Scale& scale, int key) {
    // All twelve notes keep the order of kNoteNames whatever the key, so the
    // generator's riffs stay those it always made.
    const bool all = scale.steps.size() == static_cast<std::size_t>(kSemitones);
    for (const int step : scale.steps) {
        // Key A (5) with the minor pentatonic gives 5, 8, 10, 0, 3: A, C, D, E, G.
        notes_[static_cast<std::size_t>(size_++)] = all ? step : (key + step) % kSemitones;
    }
}

}  // namespace riffs
