// The generator's styles: the classic draw, and ways of inventing riffs in
// whole 4/4 bars on a sixteenth grid, each from rhythm cells a guitarist
// knows (gallops, eighths, sixteenth chugs, groups across the beat, held
// chords). In every style but the classic one the home note is chugged
// palm-muted between accented chords on other notes of the scale, the
// first bar states a motif and the bars after it answer it, and a riff
// depends on its own seed alone.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "riffs/random.h"
#include "riffs/tunings.h"

namespace riffs {

struct Style {
    std::string_view id;           // as toks-cli and the settings spell it: "gallop"
    std::string_view caption;      // as the dialog lists it: "Галоп"
    std::string_view summary;      // a line for the dialog, in the window's language
    std::string_view description;  // a line for toks-cli's help and manual page
};

// The classic draw first: the default, and the riffs TOKS always made.
inline constexpr std::array<Style, 6> kStyles = {{
    {"classic", "Классический",
     "Каждый аккорд — случайная нота и одна из четырёх длительностей, как всегда",
     "every chord a random root and one of four lengths, the riffs of older versions"},
    {"gallop", "Галоп",
     "Галопы (восьмая и две шестнадцатых) на приглушённой тонике между акцентами",
     "palm-muted gallops (an eighth and two sixteenths) on the tonic between accented chords"},
    {"punk", "Панк",
     "Ровные восьмые: приглушённая тоника и открытые аккорды, смена на 1-й и 3-й долях",
     "straight eighths: the palm-muted tonic and open chords changing on beats 1 and 3"},
    {"thrash", "Трэш", "Поток приглушённых шестнадцатых на тонике, из него выбиваются акценты",
     "a stream of palm-muted sixteenths on the tonic with accented chords struck out of it"},
    {"syncopated", "Синкопы",
     "Группы по три и пять шестнадцатых поперёк долей, паузы, редкие долгие аккорды",
     "groups of three and five sixteenths across the beat, rests, rare held chords"},
    {"doom", "Дум", "Половинный размер: долгие акцентированные аккорды и паузы",
     "half-time: long accented chords and rests"},
}};

inline constexpr const Style& ClassicStyle() {
    return kStyles[0];
}

// Whether riffs of the style are counted in bars (every style but the
// classic one, whose riffs are counted in notes).
inline constexpr bool IsCountedInBars(const Style& style) {
    return style.id != ClassicStyle().id;
}

// The style of an id, or nullptr.
const Style* FindStyle(std::string_view id);

// The ids of all styles, joined by ", " (for messages and help).
std::string StyleIds();

// How many 4/4 bars a riff of a style may have, and the default.
inline constexpr std::array<int, 3> kBarCounts = {1, 2, 4};
inline constexpr int kDefaultBars = 2;
bool IsBarCount(int bars);

// The note a style's riffs come home to and chug on: the key's tonic when
// a scale narrows the pool, or, with all twelve notes, the note of the
// tuning's open lowest string. An index in kNoteNames.
std::int32_t HomeNote(const NotePool& pool, const Tuning& tuning);

// A rhythm cell, one character a sixteenth: the figures a style's bars are
// made of, and what a variation may put in place of a beat of a riff.
namespace cell {
inline constexpr char kChug = 'm';          // a palm-muted chord on the home note
inline constexpr char kAccentedChug = 'A';  // the same, struck harder
inline constexpr char kHomeAccent = 'M';    // an accented open chord on the home note
inline constexpr char kAccent = 'X';        // an accented chord on another note of the scale
inline constexpr char kChord = 'x';       // an open chord on the last accent's root (home if none)
inline constexpr char kOtherChord = 'o';  // an open chord on another note, drawn as an accent's
inline constexpr char kRest = '.';
inline constexpr char kHold = '-';  // the chord before sounds on
}  // namespace cell

// The cells of `sixteenths` sixteenths (4 a beat, 8 half a bar) a style
// draws its bars from, as it lists them; for the syncopated style its
// groups of that length, chugs and held chords. None for the classic style.
std::vector<std::string_view> RhythmCellsOf(const Style& style, int sixteenths);

// The notes text of one riff of `bars` bars (one of kBarCounts) in a style
// counted in bars, made after reseeding `source` from `seed` alone: every
// token followed by one blank, bars apart with "|". Roots come from the
// pool. Throws std::invalid_argument for the classic style or a bar count
// not offered.
std::string DrawStyledRiff(RandomSource& source, const Style& style, int bars, std::uint32_t seed,
                           const NotePool& pool = {}, const Tuning& tuning = StandardTuning());

}  // namespace riffs
