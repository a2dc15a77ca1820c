// The checks a SoundFont passes before FluidSynth sees it (sound/font_file):
// any bytes as the file, which is accepted only as a whole RIFF "sfbk" file
// and refused with a SoundFontError otherwise.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "fuzz_check.h"
#include "sound/font_file.h"
#include "sound/synthesizer.h"

namespace {

// A folder of the run's own for the file, removed when the run ends.
struct FontFolder {
    std::filesystem::path path = std::filesystem::temp_directory_path() /
                                 ("toks-fuzz-soundfont-" + std::to_string(::getpid()));
    FontFolder() { std::filesystem::create_directories(path); }
    ~FontFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

const std::filesystem::path& FontPath() {
    static const FontFolder folder;
    static const std::filesystem::path path = folder.path / "font.sf2";
    return path;
}

std::uint32_t LittleEndian32(const std::uint8_t* bytes) {
    return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
           static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    {
        std::ofstream file(FontPath(), std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    const bool whole = size >= 12 &&
                       std::string(reinterpret_cast<const char*>(data), 4) == "RIFF" &&
                       std::string(reinterpret_cast<const char*>(data) + 8, 4) == "sfbk" &&
                       size >= std::uint64_t{LittleEndian32(data + 4)} + 8;
    try {
        const sound::FontFile font(FontPath());
        FUZZ_CHECK(whole);
        FUZZ_CHECK(!font.LoaderName().empty());
    } catch (const sound::SoundFontError&) {
        FUZZ_CHECK(!whole);
    }
    return 0;
}
