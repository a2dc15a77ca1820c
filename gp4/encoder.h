// Encoding a riff line into the measures of its song. A classic line is the
// beat block of measure 1: one power chord on the three lowest strings per
// riff token. A line of the rhythm vocabulary is one block per 4/4 bar (see
// gp4/bars.h): chords, tied chords and rests, with accents and palm mutes.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "gp4/bars.h"
#include "riffs/beats.h"
#include "riffs/tunings.h"

namespace gp4 {

inline constexpr std::size_t kItemsPerBeat = 12;

// The beat block as byte items: the beat count as four little-endian items,
// then twelve items per token. Tokens are the texts between consecutive
// blanks from the line's first blank on; text after the last blank is no
// token. A line without any blank gives the beat count 0 and no beat. The
// frets are those of the tuning. A line in bars gives a block per bar, each
// its beat count and its beats.
std::vector<std::string> EncodeRiffLine(std::string_view line,
                                        const riffs::Tuning& tuning = riffs::StandardTuning());

// The beat block of a classic line's beats, as one measure.
std::vector<std::string> EncodeMeasure(std::span<const riffs::Beat> beats,
                                       const riffs::Tuning& tuning);
// The blocks of a line's bars.
std::vector<std::string> EncodeBars(std::span<const Bar> bars, const riffs::Tuning& tuning);

}  // namespace gp4
