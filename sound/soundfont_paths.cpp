#include <cstdlib>
#include <system_error>

#include "sound/synthesizer.h"

namespace sound {

std::vector<std::filesystem::path> StandardSoundFontPaths() {
    // Debian's General MIDI fonts: the full FluidR3 font, the one the system
    // chose as its default, and the small TimGM6mb.
    const std::filesystem::path folder = "/usr/share/sounds/sf2";
    return {folder / "FluidR3_GM.sf2", folder / "default-GM.sf2", folder / "TimGM6mb.sf2"};
}

std::optional<std::filesystem::path> FindSoundFont(
    const std::optional<std::filesystem::path>& chosen) {
    if (chosen) {
        return chosen;
    }
    for (const auto& path : StandardSoundFontPaths()) {
        std::error_code error;
        if (std::filesystem::is_regular_file(path, error)) {
            return path;
        }
    }
    return std::nullopt;
}

std::optional<std::filesystem::path> SoundFontFromEnvironment() {
#ifdef _WIN32
    const wchar_t* value = _wgetenv(L"TOKS_SOUNDFONT");
#else
    const char* value = std::getenv("TOKS_SOUNDFONT");
#endif
    if (value == nullptr || *value == 0) {
        return std::nullopt;
    }
    return std::filesystem::path(value);
}

}  // namespace sound
