// Encoding a riff line into the beat block of measure 1: one power chord on
// the three lowest strings per riff token.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "riffs/tunings.h"

namespace gp4 {

inline constexpr std::size_t kItemsPerBeat = 12;

// The beat block as byte items: the beat count as four little-endian items,
// then twelve items per token. Tokens are the texts between consecutive
// blanks from the line's first blank on; text after the last blank is no
// token. A line without any blank gives the beat count 0 and no beat. The
// frets are those of the tuning.
std::vector<std::string> EncodeRiffLine(std::string_view line,
                                        const riffs::Tuning& tuning = riffs::StandardTuning());

}  // namespace gp4
