#include <cstdlib>
#include <string>
#ifdef _WIN32
#include <windows.h>
#endif
#include <system_error>

#include "sound/synthesizer.h"

namespace sound {

std::vector<std::filesystem::path> StandardSoundFontPaths() {
#ifdef _WIN32
    // Windows has no General MIDI font of its own to share: TOKS ships one
    // beside its programs.
    std::wstring program(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            GetModuleFileNameW(nullptr, program.data(), static_cast<DWORD>(program.size()));
        if (length == 0) {
            return {};
        }
        if (length < program.size()) {
            program.resize(length);
            break;
        }
        program.resize(program.size() * 2);
    }
    return {std::filesystem::path(program).parent_path() / kShippedSoundFontName};
#else
    // Debian's General MIDI fonts: the full FluidR3 font, the one the system
    // chose as its default, and the small TimGM6mb.
    const std::filesystem::path folder = "/usr/share/sounds/sf2";
    return {folder / "FluidR3_GM.sf2", folder / "default-GM.sf2", folder / "TimGM6mb.sf2"};
#endif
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
