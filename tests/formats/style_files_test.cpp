// One riff of each style, made as the window and toks-cli make it from one
// second, pinned whole in every format of the table: a change to a style's
// draw or to a format's bytes shows here as the first byte that moved. The
// file made now is left in the build folder beside the test, to compare with
// the pinned one or to take its place when the change is meant.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "formats/formats.h"
#include "riffs/generator.h"
#include "riffs/styles.h"
#include "riffs/tunings.h"
#include "support/HexFixture.h"

namespace {

namespace fs = std::filesystem;

// The guitarist of the styles' own example: drop D, E minor, two bars.
constexpr std::uint32_t kSecond = 1'700'000'000;
constexpr int kBars = 2;
constexpr std::string_view kTuning = "drop-d";
constexpr std::string_view kScale = "natural-minor";
constexpr std::string_view kKey = "E";

// Formats whose files are text are pinned as they are, the others as hex.
const std::set<std::string_view> kTextFormats = {"musicxml"};

riffs::RiffRecipe RecipeOf(const riffs::Style& style) {
    riffs::RiffRecipe recipe;
    recipe.style = &style;
    recipe.notes = riffs::kMaxNotes;
    recipe.bars = kBars;
    recipe.pool = riffs::NotePool(*riffs::FindScale(kScale), riffs::FindKey(kKey));
    recipe.tuning = riffs::FindTuning(kTuning);
    return recipe;
}

// How toks-cli makes the same riff.
std::string CommandOf(const riffs::Style& style) {
    return "toks-cli riffs --style " + std::string(style.id) +
           (riffs::IsCountedInBars(style) ? " --bars " + std::to_string(kBars)
                                          : " --notes " + std::to_string(riffs::kMaxNotes)) +
           " --tuning " + std::string(kTuning) + " --scale " + std::string(kScale) + " --key " +
           std::string(kKey) + " --seed " + std::to_string(kSecond) + " --riff 1";
}

std::string FileName(const riffs::Style& style, const formats::Format& format) {
    return std::string(style.id) + std::string(format.extension) +
           (kTextFormats.contains(format.id) ? "" : ".hex");
}

// The bytes as the pinned file holds them: text as it is, or hex of 16
// bytes a line under comments that say what the file is.
std::string Pinned(const std::vector<std::uint8_t>& bytes, const riffs::Style& style,
                   const formats::Format& format, const std::string& line) {
    if (kTextFormats.contains(format.id)) {
        return std::string(bytes.begin(), bytes.end());
    }
    std::string what(format.oneFile);
    what[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(what[0])));
    std::ostringstream out;
    out << "# " << what << " of \"" << line << "\" in " << kTuning << ", at tempo "
        << riffs::kQuartersPerMinute << ",\n# the line that this prints: " << CommandOf(style)
        << "\n";
    static constexpr char kDigits[] = "0123456789abcdef";
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        out << kDigits[bytes[i] >> 4] << kDigits[bytes[i] & 0xf]
            << (i % 16 == 15 || i + 1 == bytes.size() ? '\n' : ' ');
    }
    return out.str();
}

std::vector<std::uint8_t> ReadPinned(const riffs::Style& style, const formats::Format& format) {
    const std::string name = FileName(style, format);
    if (!kTextFormats.contains(format.id)) {
        return toks_test::ReadHexFixture(TOKS_STYLE_FIXTURES, name);
    }
    std::ifstream in(fs::path(TOKS_STYLE_FIXTURES) / name, std::ios::binary);
    EXPECT_TRUE(in) << "missing fixture " << name;
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(StyleFiles, ARiffOfEachStyleIsPinnedInEveryFormat) {
    const fs::path madeNow = fs::path(TOKS_STYLE_FILES_MADE);
    fs::create_directories(madeNow);
    const formats::FileOptions options{.tempo = riffs::kQuartersPerMinute,
                                       .tuning = riffs::FindTuning(kTuning)};
    for (const riffs::Style& style : riffs::kStyles) {
        const std::string line = riffs::RiffLineOfRun(kSecond, 1, 1, RecipeOf(style));
        for (const formats::Format& format : formats::All()) {
            const std::string name = FileName(style, format);
            SCOPED_TRACE(name + ": " + line);
            const std::vector<std::uint8_t> bytes = format.bytesOf(line, options);
            std::ofstream(madeNow / name, std::ios::binary) << Pinned(bytes, style, format, line);
            SCOPED_TRACE("made now: " + (madeNow / name).string() +
                         "; pinned: " + (fs::path(TOKS_STYLE_FIXTURES) / name).string());
            toks_test::ExpectSameBytes(bytes, ReadPinned(style, format));
        }
    }
}

}  // namespace
