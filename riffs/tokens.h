// The rhythm vocabulary of a riff line beside the generator's classic tokens.
//
// A classic token is a note name and one of four lengths: "E(1/4)". The
// rhythm vocabulary adds what grooves are made of, in marks guitarists know:
//
//   E(1/16)      a sixteenth            E(1/8.)  a dotted eighth (also 1/4., 1/2.)
//   R(1/8)       a rest of an eighth    >E(1/8)  an accented chord
//   E(1/16)PM    a palm-muted chord     E(1/16)PMx4  four of them in a row (x2 to x16)
//   |            a bar line (4/4), where a bar ends
//
// A token is written [>]NOTE(LENGTH)[PM][xCOUNT] or R(LENGTH)[xCOUNT]; the
// order is fixed and every mark is case-sensitive, as the classic tokens are.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace riffs {

inline constexpr std::string_view kRestName = "R";
inline constexpr std::string_view kAccentMark = ">";
inline constexpr std::string_view kPalmMuteMark = "PM";
inline constexpr char kRepeatMark = 'x';
inline constexpr std::string_view kBarLine = "|";
inline constexpr int kFewestRepeats = 2;
inline constexpr int kMostRepeats = 16;

// Ticks of a quarter note, the resolution MIDI files use too; every length
// of the vocabulary is a whole number of them.
inline constexpr std::int64_t kTicksPerQuarter = 480;
inline constexpr std::int64_t kTicksPerSixteenth = kTicksPerQuarter / 4;
inline constexpr std::int64_t kTicksPerBar = 4 * kTicksPerQuarter;  // 4/4

// The lengths a token may give, as written between the parentheses.
struct Length {
    std::string_view text;
    std::int64_t ticks = 0;
};
inline constexpr Length kLengths[] = {
    {"1", 4 * kTicksPerQuarter},        {"1/2", 2 * kTicksPerQuarter},
    {"1/4", kTicksPerQuarter},          {"1/8", kTicksPerQuarter / 2},
    {"1/16", kTicksPerSixteenth},       {"1/2.", 3 * kTicksPerQuarter},
    {"1/4.", 3 * kTicksPerQuarter / 2}, {"1/8.", 3 * kTicksPerQuarter / 4},
};

// The text of a length in ticks, or nullopt when no token gives it.
std::optional<std::string_view> LengthText(std::int64_t ticks);

struct RiffToken {
    enum class Kind { Chord, Rest, BarLine };
    Kind kind = Kind::Chord;
    std::int32_t note = 0;   // a chord's root, as an index in kNoteNames
    std::int64_t ticks = 0;  // the length of one; 0 for a bar line
    bool accent = false;
    bool palmMute = false;
    int count = 1;  // how many in a row

    friend bool operator==(const RiffToken&, const RiffToken&) = default;
};

// What keeps a text from being a token, and the part of the text at fault.
struct TokenProblem {
    enum class Kind {
        NoLength,       // no "(" at all: `E`
        UnknownNote,    // the text before "(": `H(1/4)`, `Gb(1/4)`
        UnknownLength,  // the parentheses and what they hold: `(1/3)`, `(1/4` unclosed
        UnknownMark,    // text after ")" that is no mark: `P.M.`, `pm`
        BadCount,       // a count outside 2 to 16, or with a leading zero: `x1`, `x17`
        MarkOnRest,     // a rest accented or palm-muted: `>R(1/8)`, `R(1/8)PM`
    };
    Kind kind = Kind::UnknownNote;
    std::string_view part;
};

// Reads one token (the text between two blanks of a line). Exactly one of
// the two is set.
struct TokenReading {
    std::optional<RiffToken> token;
    std::optional<TokenProblem> problem;
};
TokenReading ReadToken(std::string_view text);

// A note name and one of the four classic lengths, nothing else: the
// generator's own tokens, read as they always were.
bool IsClassic(const RiffToken& token);

// The token written out, as ReadToken reads it back.
std::string TokenText(const RiffToken& token);

}  // namespace riffs
