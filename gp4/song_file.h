// The whole song file of a riff.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "riffs/tunings.h"

namespace gp4 {

inline constexpr std::string_view kFileExtension = ".gp4";

// A song file in the three parts the File window keeps: the header, the
// riff's measures as byte items, and what follows them. A classic line's
// header is the template's (with the tuning's strings) and its trailer the
// two empty measures; a line in bars has a header of its bars and nothing
// after them.
struct SongParts {
    std::vector<std::uint8_t> header;
    std::vector<std::string> measures;
    std::vector<std::uint8_t> trailer;
};
SongParts SongPartsOf(std::string_view riffLine,
                      const riffs::Tuning& tuning = riffs::StandardTuning());

// The song file of a riff line: its parts one after the other.
std::vector<std::uint8_t> SongFileBytes(std::string_view riffLine,
                                        const riffs::Tuning& tuning = riffs::StandardTuning());

}  // namespace gp4
