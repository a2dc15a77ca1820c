// A SoundFont 2 file cut down to a few presets, and to a few keys of them: the
// presets' and their instruments' zones that can sound for those keys, the
// samples those zones play (with their stereo partners) and nothing else.
// What is kept is kept byte for byte, so a note the cut font can play sounds
// exactly as in the whole font. TOKS ships such a font on Windows: what it
// plays of a General MIDI font (ShippedPresets).
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "riffs/general_midi.h"

namespace sound {

struct PresetToKeep {
    int bank = 0;
    int program = 0;
    // The keys to keep, 0-127; all of them when empty.
    std::vector<int> keys;
};

class SoundFontFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The bytes of the cut font. Its INFO chunk is the whole font's, with
// `comment` as its ICMT (what was cut and from what). Throws
// SoundFontFormatError when `font` is not a SoundFont 2 file this reads
// (RIFF sfbk with 16-bit samples and the nine hydra lists) or lacks a
// preset asked for.
std::vector<std::uint8_t> SoundFontSubset(const std::vector<std::uint8_t>& font,
                                          const std::vector<PresetToKeep>& keep,
                                          const std::string& comment);

// What TOKS plays of a General MIDI font, and so what the font shipped on
// Windows keeps: the overdriven guitar and the muted guitar of palm-muted
// chords whole, the backing's picked bass whole, and of the standard drum
// kit the wood blocks of the clicks, the sticks of the count-in and the
// drums the backing's feels strike (riffs::DrumKeysOfBacking; a test checks
// the two lists agree).
inline std::vector<PresetToKeep> ShippedPresets() {
    namespace gm = riffs::general_midi;
    return {{0, gm::kOverdrivenGuitar, {}},
            {0, gm::kMutedGuitar, {}},
            {0, gm::kPickedBass, {}},
            {128,
             gm::kStandardDrumKit,
             {gm::kSticks, gm::kBassDrum, gm::kSnareDrum, gm::kClosedHiHat, gm::kCrashCymbal,
              gm::kRideCymbal, gm::kHiWoodBlock, gm::kLowWoodBlock}}};
}

}  // namespace sound
