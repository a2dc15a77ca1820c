// The tunings a guitar may be in and the keys and scales riffs may keep to.
//
// A riff line names the pitches its roots sound: "E(1/4)" is an E whatever
// the guitar's tuning. The tuning decides only where that E is played: on the
// lowest string at the fret (note - open string) mod 12, so 0 to 11, with the
// fifth and the octave on the next two strings. In a drop tuning those two
// strings are a fifth and an octave above the lowest, so the three notes
// share one fret (a one-finger shape); in the others each is a fourth above
// the string below it, so the fifth and the octave lie two frets up.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace riffs {

struct Tuning {
    std::string_view id;       // as toks-cli and the settings spell it: "drop-d"
    std::string_view caption;  // as the window shows it
    // The open strings as MIDI key numbers, lowest first (E2 is 40).
    std::array<int, 6> openStrings{};
    bool drop = false;
    // The open strings' names, lowest first, as guitarists spell this
    // tuning: with flats when its name has a flat (E♭ standard: Eb Ab Db Gb
    // Bb Eb), with sharps when it has a sharp (C♯ standard: C# F# B E G#
    // C#), and otherwise as the notes are commonly named (C standard: C F Bb
    // Eb G C; B standard: B E A D F# B). In ASCII, as tab is written; the
    // caption spells them the same with ♭ and ♯.
    std::array<std::string_view, 6> stringNames{};

    friend bool operator==(const Tuning& a, const Tuning& b) { return a.id == b.id; }
};

// Standard tuning first: the default, and what every format meant before
// tunings could be chosen.
inline constexpr std::array<Tuning, 10> kTunings = {{
    {"e-standard",
     "E стандартный (E A D G B E)",
     {40, 45, 50, 55, 59, 64},
     false,
     {"E", "A", "D", "G", "B", "E"}},
    {"e-flat-standard",
     "E♭ стандартный (E♭ A♭ D♭ G♭ B♭ E♭)",
     {39, 44, 49, 54, 58, 63},
     false,
     {"Eb", "Ab", "Db", "Gb", "Bb", "Eb"}},
    {"d-standard",
     "D стандартный (D G C F A D)",
     {38, 43, 48, 53, 57, 62},
     false,
     {"D", "G", "C", "F", "A", "D"}},
    {"c-sharp-standard",
     "C♯ стандартный (C♯ F♯ B E G♯ C♯)",
     {37, 42, 47, 52, 56, 61},
     false,
     {"C#", "F#", "B", "E", "G#", "C#"}},
    {"c-standard",
     "C стандартный (C F B♭ E♭ G C)",
     {36, 41, 46, 51, 55, 60},
     false,
     {"C", "F", "Bb", "Eb", "G", "C"}},
    {"b-standard",
     "B стандартный (B E A D F♯ B)",
     {35, 40, 45, 50, 54, 59},
     false,
     {"B", "E", "A", "D", "F#", "B"}},
    {"drop-d",
     "Drop D (D A D G B E)",
     {38, 45, 50, 55, 59, 64},
     true,
     {"D", "A", "D", "G", "B", "E"}},
    {"drop-c-sharp",
     "Drop C♯ (C♯ G♯ C♯ F♯ A♯ D♯)",
     {37, 44, 49, 54, 58, 63},
     true,
     {"C#", "G#", "C#", "F#", "A#", "D#"}},
    {"drop-c",
     "Drop C (C G C F A D)",
     {36, 43, 48, 53, 57, 62},
     true,
     {"C", "G", "C", "F", "A", "D"}},
    {"drop-b",
     "Drop B (B F♯ B E G♯ C♯)",
     {35, 42, 47, 52, 56, 61},
     true,
     {"B", "F#", "B", "E", "G#", "C#"}},
}};

inline constexpr const Tuning& StandardTuning() {
    return kTunings[0];
}

// The tuning of an id, or nullptr.
const Tuning* FindTuning(std::string_view id);

// The ids of all tunings, joined by ", " (for messages and help).
std::string TuningIds();

// The fret on the tuning's lowest string of a riff line's note, given as
// NoteToFret reads it (its fret in standard tuning, 0 to 11). Any other value
// (a token naming no note) is kept as it is.
std::int32_t RootFretIn(const Tuning& tuning, std::int32_t standardFret);

// The frets of a power chord whose root is at `rootFret` on the lowest
// string: root, fifth and octave, on the lowest string and the next two.
std::array<int, 3> PowerChordFrets(const Tuning& tuning, std::int32_t rootFret);

// The MIDI keys of that chord: root, fifth and octave.
std::array<int, 3> PowerChordKeys(const Tuning& tuning, std::int32_t rootFret);

// The name of a string's open note as the tuning spells it (stringNames):
// "E", "Eb", "C#". The tab writes the highest string's in lower case.
std::string_view OpenStringName(const Tuning& tuning, int stringFromLowest);

// A scale: its notes as steps in semitones above its key note, in the
// order the draw favours them. The draw's first place comes most often and
// each later one less often (over seven places about 29, 19, 15, 12, 10, 8
// and 7 %), so the key note comes first and its fifth second, as riffs lean
// on them, then the notes riffs of the scale put their chords on most.
struct Scale {
    std::string_view id;       // "minor-pentatonic"
    std::string_view caption;  // as the window shows it
    std::span<const int> steps;
};

namespace detail {
// The order of kNoteNames from E: the generator's riffs before scales.
inline constexpr std::array<int, 12> kChromaticSteps = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
// Then the flat seventh and the flat sixth (i-bVI-bVII), the flat third
// and the fourth (i-bIII-iv-bVII); the second last, as its power chord's
// fifth is not in the scale.
inline constexpr std::array<int, 7> kNaturalMinorSteps = {0, 7, 10, 8, 3, 5, 2};
// Then the flat sixth (i-bVI-V) and the fourth, whose fifths are in the
// scale; the flat third, the raised seventh and the second, whose are not.
inline constexpr std::array<int, 7> kHarmonicMinorSteps = {0, 7, 8, 5, 3, 11, 2};
// Then the flat seventh, the flat third and the fourth (I-bIII-IV-bVII).
inline constexpr std::array<int, 5> kMinorPentatonicSteps = {0, 7, 10, 3, 5};
// The minor pentatonic's order, then the flat fifth, the blue note that
// passes between the fourth and the fifth.
inline constexpr std::array<int, 6> kBluesSteps = {0, 7, 10, 3, 5, 6};
// Then the flat second, the colour of Phrygian riffs (I-bII), the flat
// sixth and seventh (I-bVI-bVII), the flat third and the fourth.
inline constexpr std::array<int, 7> kPhrygianSteps = {0, 7, 1, 8, 10, 3, 5};
// Then the fourth (I-IV-V), the sixth (I-V-vi-IV), the second and the
// third; the seventh last, as its power chord's fifth is not in the scale.
inline constexpr std::array<int, 7> kMajorSteps = {0, 7, 5, 9, 2, 4, 11};
}  // namespace detail

// All twelve notes first: the default, whose riffs are those of the
// generator before scales could be chosen.
inline constexpr std::array<Scale, 7> kScales = {{
    {"all", "Все ноты", detail::kChromaticSteps},
    {"natural-minor", "Натуральный минор", detail::kNaturalMinorSteps},
    {"harmonic-minor", "Гармонический минор", detail::kHarmonicMinorSteps},
    {"minor-pentatonic", "Минорная пентатоника", detail::kMinorPentatonicSteps},
    {"blues", "Блюзовая гамма", detail::kBluesSteps},
    {"phrygian", "Фригийский лад", detail::kPhrygianSteps},
    {"major", "Мажор", detail::kMajorSteps},
}};

inline constexpr const Scale& AllNotes() {
    return kScales[0];
}

// The scale of an id, or nullptr.
const Scale* FindScale(std::string_view id);

// The ids of all scales, joined by ", ".
std::string ScaleIds();

// The index in kNoteNames of a key's name ("E" to "D#"; a flat name such as
// "Bb" is taken for its sharp), read without regard to case ("e", "bb"), or
// -1.
int FindKey(std::string_view name);

// The key names, "E" to "D#", joined by ", ".
std::string KeyNames();

// The notes a riff's roots are drawn from, as indices into kNoteNames. All
// twelve in the order of kNoteNames, unless a key and a scale narrow them:
// then the scale's notes from its key note, in the order of its steps.
class NotePool {
public:
    NotePool() : NotePool(AllNotes(), 0) {}
    NotePool(const Scale& scale, int key);

    std::int32_t size() const { return size_; }
    std::int32_t operator[](std::int32_t i) const { return notes_[static_cast<std::size_t>(i)]; }

    bool IsAllNotes() const { return size_ == 12 && notes_[0] == 0; }

private:
    std::array<std::int32_t, 12> notes_{};
    std::int32_t size_ = 0;
};

}  // namespace riffs
