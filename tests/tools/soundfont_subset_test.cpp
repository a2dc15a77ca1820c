#include "tools/soundfont_subset.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "riffs/backing.h"
#include "riffs/beats.h"
#include "sound/practice.h"
#include "sound/synthesizer.h"
#include "support/TempFolder.h"
#include "support/TestSoundFont.h"

namespace {

namespace fs = std::filesystem;

const fs::path kFullFont = "/usr/share/sounds/sf2/FluidR3_GM.sf2";

// In one read: a 148 MB font byte by byte takes minutes in a sanitizer build.
std::vector<std::uint8_t> ReadFile(const fs::path& path) {
    std::error_code error;
    const auto size = fs::file_size(path, error);
    if (error) {
        return {};
    }
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    std::ifstream in(path, std::ios::binary);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return bytes;
}

void WriteFile(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

// The presets of a font: bank and program of each phdr record but the last.
std::vector<std::pair<int, int>> PresetsOf(const std::vector<std::uint8_t>& font) {
    const std::string text(font.begin(), font.end());
    const std::size_t phdr = text.find("phdr");
    std::uint32_t size = 0;
    std::memcpy(&size, font.data() + phdr + 4, 4);
    std::vector<std::pair<int, int>> presets;
    for (std::size_t at = phdr + 8; at + 38 < phdr + 8 + size; at += 38) {
        presets.emplace_back(font[at + 22] | (font[at + 23] << 8),
                             font[at + 20] | (font[at + 21] << 8));
    }
    return presets;
}

// What the shipped font keeps is what TOKS plays: both guitars and the
// bass whole, and of the kit every drum the backing strikes and the clicks.
TEST(SoundFontSubset, TheShippedListKeepsWhatTOKSPlays) {
    namespace gm = riffs::general_midi;
    const std::vector<sound::PresetToKeep> kept = sound::ShippedPresets();
    std::vector<std::pair<int, int>> presets;
    for (const sound::PresetToKeep& preset : kept) {
        presets.emplace_back(preset.bank, preset.program);
        EXPECT_EQ(preset.keys.empty(), preset.bank == 0) << preset.program;
    }
    EXPECT_EQ(presets, (std::vector<std::pair<int, int>>{{0, gm::kOverdrivenGuitar},
                                                         {0, gm::kMutedGuitar},
                                                         {0, gm::kPickedBass},
                                                         {128, gm::kStandardDrumKit}}));
    std::vector<int> keys = riffs::DrumKeysOfBacking();
    keys.push_back(sound::kAccentClickKey);
    keys.push_back(sound::kClickKey);
    EXPECT_EQ(kept.back().keys, keys);
}

// The whole band through the cut font sounds exactly as through the whole
// one: a riff in every note over two octaves of roots, every third chord
// palm-muted and every fourth accented, with a count-in on the sticks, the
// metronome's sixteenths, the bass and each feel of the drums.
TEST(SoundFontSubset, TheGuitarTheBandAndTheClicksSoundExactlyAsInTheWholeFont) {
    TOKS_SKIP_WITHOUT_SYNTHESIZER();
    ASSERT_TRUE(fs::exists(kFullFont))
        << "needs Debian's fluid-soundfont-gm: run scripts/install-deps";
    const std::vector<std::uint8_t> cut =
        sound::SoundFontSubset(ReadFile(kFullFont), sound::ShippedPresets(), "test");
    EXPECT_LT(cut.size(), 8u << 20);  // 7.49 MB of 148
    EXPECT_EQ(PresetsOf(cut),
              (std::vector<std::pair<int, int>>{{0, 29}, {0, 28}, {0, 34}, {128, 0}}));

    toks_test::TempFolder folder("toks-subset");
    const fs::path cutPath = folder.path() / "cut.sf2";
    WriteFile(cutPath, cut);
    std::vector<riffs::TimedChord> chords;
    std::int64_t at = 0;
    for (int root = 35; root < 35 + 24; root += 1) {
        chords.push_back({at, 240, {root, root + 7, root + 12}, root % 4 == 0, root % 3 == 0});
        at += 240;
    }
    sound::Synthesizer whole(kFullFont);
    sound::Synthesizer part(cutPath);
    for (const riffs::DrumFeel& feel : riffs::kDrumFeels) {
        SCOPED_TRACE(feel.id);
        sound::PracticeOptions options;
        options.countIn = true;
        options.metronome = true;
        options.clicksPerBeat = 4;
        options.backing = {&feel, true};
        EXPECT_EQ(part.WhatTheBandLacks(options), "");
        const sound::Audio fromWhole = whole.RenderPractice(chords, options);
        ASSERT_FALSE(fromWhole.samples.empty());
        EXPECT_TRUE(fromWhole.samples == part.RenderPractice(chords, options).samples);
    }
    // The clicks alone, as before the band.
    sound::PracticeOptions clicks;
    clicks.countIn = true;
    clicks.metronome = true;
    EXPECT_TRUE(whole.RenderPractice(chords, clicks).samples ==
                part.RenderPractice(chords, clicks).samples);
}

// Debian's fonts, the default and the small one, have all the band plays.
TEST(SoundFontSubset, TheStandardFontsHaveWhatTheBandPlays) {
    TOKS_SKIP_WITHOUT_SYNTHESIZER();
    for (const fs::path& font : {kFullFont, toks_test::kTestSoundFont}) {
        SCOPED_TRACE(font);
        ASSERT_TRUE(fs::exists(font)) << "run scripts/install-deps";
        sound::Synthesizer synthesizer(font);
        for (const riffs::DrumFeel& feel : riffs::kDrumFeels) {
            sound::PracticeOptions options;
            options.countIn = true;
            options.backing = {&feel, true};
            EXPECT_EQ(synthesizer.WhatTheBandLacks(options), "") << feel.id;
        }
    }
}

TEST(SoundFontSubset, WhatIsNoSoundFontOrLacksAPresetIsRefused) {
    const std::vector<std::uint8_t> small = ReadFile(toks_test::kTestSoundFont);
    ASSERT_FALSE(small.empty()) << toks_test::kTestSoundFontMissing;
    std::vector<std::uint8_t> truncated(small.begin(), small.begin() + 2000);
    std::vector<std::uint8_t> notRiff = small;
    notRiff[0] = 'X';
    for (const auto& bytes : {notRiff, truncated, std::vector<std::uint8_t>{}}) {
        EXPECT_THROW(sound::SoundFontSubset(bytes, sound::ShippedPresets(), ""),
                     sound::SoundFontFormatError);
    }
    EXPECT_THROW(sound::SoundFontSubset(small, {{5, 29, {}}}, ""), sound::SoundFontFormatError);
    // The small font cut to its guitar alone is a font with that one preset.
    const std::vector<std::uint8_t> guitar = sound::SoundFontSubset(small, {{0, 29, {}}}, "g");
    EXPECT_EQ(PresetsOf(guitar), (std::vector<std::pair<int, int>>{{0, 29}}));
    EXPECT_LT(guitar.size(), small.size());
}

// A font with the overdriven guitar but not the muted one plays palm-muted
// chords on the overdriven guitar, as plain ones: they are heard, not lost.
TEST(SoundFontSubset, AFontWithoutTheMutedGuitarPlaysPalmMutesOnTheGuitar) {
    TOKS_SKIP_WITHOUT_SYNTHESIZER();
    const std::vector<std::uint8_t> small = ReadFile(toks_test::kTestSoundFont);
    ASSERT_FALSE(small.empty()) << toks_test::kTestSoundFontMissing;
    toks_test::TempFolder folder("toks-subset");
    const fs::path guitarOnly = folder.path() / "guitar.sf2";
    WriteFile(guitarOnly, sound::SoundFontSubset(small, {{0, 29, {}}}, "g"));
    const std::vector<riffs::TimedChord> plain = {{0, 480, {40, 47, 52}}};
    const std::vector<riffs::TimedChord> muted = {{0, 480, {40, 47, 52}, false, true}};
    sound::Synthesizer synthesizer(guitarOnly);
    const sound::Audio heard = synthesizer.Render(muted);
    EXPECT_FALSE(heard.samples.empty());
    EXPECT_TRUE(heard.samples == synthesizer.Render(plain).samples);
    // With the muted guitar in the font, the same chord sounds otherwise.
    sound::Synthesizer whole(toks_test::kTestSoundFont);
    EXPECT_FALSE(whole.Render(muted).samples == whole.Render(plain).samples);
}

}  // namespace
