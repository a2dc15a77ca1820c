// toks-soundfont-subset FONT OUT
//
// Writes OUT, the SoundFont TOKS ships where the system has none (Windows):
// what TOKS plays of FONT (sound::ShippedPresets): its General MIDI
// overdriven and muted guitars (bank 0, programs 29 and 28, counted from 0)
// and picked bass (34) whole, and of its standard drum kit (bank 128,
// program 0) the wood blocks of the clicks, the sticks of the count-in and
// the drums of the backing. Run at build time on a General MIDI font such
// as FluidR3_GM.sf2.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "tools/soundfont_subset.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: toks-soundfont-subset FONT OUT\n";
        return 2;
    }
    std::error_code sizeError;
    const auto size = std::filesystem::file_size(argv[1], sizeError);
    std::vector<std::uint8_t> font(sizeError ? 0 : static_cast<std::size_t>(size));
    std::ifstream in(argv[1], std::ios::binary);
    in.read(reinterpret_cast<char*>(font.data()), static_cast<std::streamsize>(font.size()));
    if (sizeError || !in) {
        std::cerr << "toks-soundfont-subset: cannot read " << argv[1] << '\n';
        return 1;
    }
    std::vector<std::uint8_t> cut;
    try {
        cut = sound::SoundFontSubset(
            font, sound::ShippedPresets(),
            "TOKS: the overdriven guitar (bank 0, program 29), the muted guitar of its "
            "palm-muted chords (bank 0, program 28), the picked bass (bank 0, program 34) and "
            "of the drum kit (bank 128, program 0) the sticks, bass drum, snare, closed hi-hat, "
            "crash and ride cymbals and wood blocks (keys 31, 36, 38, 42, 49, 51, 76 and 77) "
            "of " +
                std::filesystem::path(argv[1]).filename().string() +
                ", cut by toks-soundfont-subset; every kept sample and zone is unchanged.");
    } catch (const sound::SoundFontFormatError& error) {
        std::cerr << "toks-soundfont-subset: " << argv[1] << ": " << error.what() << '\n';
        return 1;
    }
    const std::string part = std::string(argv[2]) + ".part";
    std::ofstream out(part, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(cut.data()), static_cast<std::streamsize>(cut.size()));
    out.close();
    std::error_code error;
    if (!out || (std::filesystem::rename(part, argv[2], error), error)) {
        std::cerr << "toks-soundfont-subset: cannot write " << argv[2] << '\n';
        std::filesystem::remove(part, error);
        return 1;
    }
    std::cout << argv[2] << ": " << cut.size() << " bytes\n";
    return 0;
}
