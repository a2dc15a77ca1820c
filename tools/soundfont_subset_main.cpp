// toks-soundfont-subset FONT OUT
//
// Writes OUT, the SoundFont TOKS ships where the system has none (Windows):
// FONT's General MIDI overdriven guitar (bank 0, program 29, counted from 0)
// whole, and of its standard drum kit (bank 128, program 0) the two wood
// blocks the count-in and the metronome click with. Run at build time on a
// General MIDI font such as FluidR3_GM.sf2.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "sound/practice.h"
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
            font, {{0, 29, {}}, {0, 28, {}}, {128, 0, {sound::kAccentClickKey, sound::kClickKey}}},
            "TOKS: the overdriven guitar (bank 0, program 29), the muted guitar of its "
            "palm-muted chords (bank 0, program 28) and the wood blocks of the drum kit "
            "(bank 128, program 0, keys 76 and 77) of " +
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
