// The small General MIDI SoundFont the sound tests render with, for speed.
#pragma once

#include <filesystem>

namespace toks_test {

inline const std::filesystem::path kTestSoundFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";
inline constexpr const char* kTestSoundFontMissing =
    "the sound tests need /usr/share/sounds/sf2/TimGM6mb.sf2, from Debian's "
    "timgm6mb-soundfont package: run scripts/install-deps";

}  // namespace toks_test

// A Windows build made without the FluidSynth library has nothing to render
// with: the tests that render say so and are skipped there.
#ifdef TOKS_NO_SYNTHESIZER
#define TOKS_SKIP_WITHOUT_SYNTHESIZER() \
    GTEST_SKIP() << "this build has no FluidSynth library to render with"
#else
#define TOKS_SKIP_WITHOUT_SYNTHESIZER() static_cast<void>(0)
#endif
