// The text form of a riff. A riff exists only as a riff line such as
// "Riff3: E(1/4) G#(1/8) A(1) ": the riff name, a colon and a blank, then
// one token per note (a note name directly followed by a duration token),
// each followed by one blank.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace riffs {

// The twelve note names, chromatically upward from E, sharps only. The index
// of a name is the fret at which the note lies on the lowest string.
inline constexpr std::array<std::string_view, 12> kNoteNames = {"E",  "F", "F#", "G",  "G#", "A",
                                                                "A#", "B", "C",  "C#", "D",  "D#"};

// The durations as the generator writes them, longest first, and the bare
// texts between their parentheses that DurationToCode compares. The two
// tables must stay in step.
inline constexpr std::array<std::string_view, 4> kDurationTokens = {"(1)", "(1/2)", "(1/4)",
                                                                    "(1/8)"};
inline constexpr std::array<std::string_view, 4> kDurationTexts = {"1", "1/2", "1/4", "1/8"};

// The Guitar Pro 4 duration byte of each entry of kDurationTexts, and of a
// duration text that names none of them (a sixteenth note). The whole and the
// half note are given in their unsigned byte form, 254 and 255 for -2 and -1.
inline constexpr std::array<std::int32_t, 4> kDurationCodes = {254, 255, 0, 1};
inline constexpr std::int32_t kUnknownDurationCode = 2;

// The fret given for a note part that names no note.
inline constexpr std::int32_t kUnknownNoteFret = 16;

// The fret of a token's note on the lowest string: 0 for E up to 11 for D#,
// 16 when the text before the first "(" is not exactly one of the names.
std::int32_t NoteToFret(std::string token);

// The Guitar Pro 4 duration byte of a token, read from the text between its
// first pair of parentheses: 254, 255, 0 or 1, and 2 for anything else.
std::int32_t DurationToCode(std::string token);

// The riff name of a line: the text before its first ":", or empty when the
// line has no colon.
std::string RiffNameOf(std::string line);

}  // namespace riffs
