#include "cli/cli.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "RunToks.h"
#include "gp4/song_file.h"
#include "midi/midi_file.h"
#include "musicxml/musicxml_file.h"
#include "riffs/generator.h"
#include "riffs/notation.h"
#include "saving/safe_writer.h"
#include "support/TempFolder.h"
#include "tab/tab.h"

#ifndef _WIN32
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

namespace fs = std::filesystem;

using toks_test::kClockSeconds;
using toks_test::Lines;
using toks_test::Result;
using toks_test::RunToks;

using toks_test::ReadBytes;

// A fresh, empty folder, removed at the end, with the paths the tests use.
class TempFolder : public toks_test::TempFolder {
public:
    TempFolder() : toks_test::TempFolder("toks-cli-test") {}

    const fs::path& Path() const { return path(); }
    std::string Out() const { return (path() / "take").string(); }
    fs::path Target(const std::string& riffName) const {
        return saving::TargetPath(path() / "take", riffName, gp4::kFileExtension);
    }
    std::vector<std::string> Entries() const { return Names(); }
    fs::path WriteText(const std::string& name, const std::string& text) const {
        toks_test::WriteText(path() / name, text);
        return path() / name;
    }
};

// The note name and the duration index of every token of a riff line.
struct Token {
    std::string name;
    std::size_t duration = 0;
};
std::vector<Token> Tokens(const std::string& line) {
    std::vector<Token> tokens;
    std::istringstream stream(line.substr(line.find(": ") + 2));
    for (std::string text; stream >> text;) {
        const std::size_t open = text.find('(');
        const auto duration = std::find(riffs::kDurationTokens.begin(),
                                        riffs::kDurationTokens.end(), text.substr(open));
        EXPECT_NE(duration, riffs::kDurationTokens.end()) << text;
        tokens.push_back({text.substr(0, open),
                          static_cast<std::size_t>(duration - riffs::kDurationTokens.begin())});
    }
    return tokens;
}

// A readable test name for a table row: its index, then the letters and
// digits of `text` with every other run of characters turned into one '_'.
std::string RowName(std::size_t index, const std::string& text) {
    std::string name = std::to_string(index) + "_";
    for (const char c : text) {
        if (std::isalnum(static_cast<unsigned char>(c)) != 0) {
            name += c;
        } else if (name.back() != '_') {
            name += '_';
        }
        if (name.size() >= 60) {
            break;
        }
    }
    if (name.back() == '_') {
        name.pop_back();
    }
    return name;
}

std::string Joined(const std::vector<std::string>& args) {
    std::string text;
    for (const std::string& arg : args) {
        text += arg + " ";
    }
    return text;
}

// --- riffs ---------------------------------------------------------------

// Seed 0 starts with E(1/8) F#(1) A#(1/8), the value the generator is known
// to give; the rest was pinned from this program once that prefix matched.
const std::vector<std::string> kSeedZeroLines = {
    "Riff1: E(1/8) F#(1) A#(1/8) C#(1/2) A#(1/4) E(1) E(1) G(1/8) ",
    "Riff2: E(1) E(1) F(1/4) C#(1/8) D#(1/8) E(1/8) E(1) F#(1/2) ",
    "Riff3: C#(1) E(1/4) E(1) E(1) E(1) F(1/2) A(1/8) E(1/2) ",
};

TEST(Riffs, PrintsPinnedLinesForAFixedSeed) {
    const Result result = RunToks({"riffs", "--seed", "0", "--count", "3"});
    EXPECT_EQ(result.status, 0);
    ASSERT_EQ(Lines(result.out), kSeedZeroLines);
    EXPECT_EQ(result.out.back(), '\n');
    EXPECT_EQ(result.err, "toks-cli: seed 0\n");
}

// The same riffs as tab blocks, as the window's "Копировать как табулатуру"
// puts them on the clipboard.
TEST(Riffs, TabFormatPrintsEachRiffAsATabBlock) {
    const Result lines = RunToks({"riffs", "--seed", "7", "--count", "3", "--notes", "4"});
    const Result tabs =
        RunToks({"riffs", "--seed", "7", "--count", "3", "--notes", "4", "--format", "tab"});
    EXPECT_EQ(tabs.status, 0) << tabs.err;
    EXPECT_EQ(tabs.out, tab::TabText(Lines(lines.out)));
    EXPECT_EQ(RunToks({"riffs", "--format", "TAB"}).status, 2);
}

TEST(Riffs, NotesAndFirstNumberShapeTheLines) {
    const Result result =
        RunToks({"riffs", "--seed", "0", "--count", "2", "--notes", "3", "--first", "41"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(Lines(result.out), (std::vector<std::string>{"Riff41: E(1/8) F#(1) A#(1/8) ",
                                                           "Riff42: E(1) E(1) F(1/4) "}));
}

TEST(Riffs, DefaultsAreEightRiffsOfEightNotesFromRiff1) {
    const Result result = RunToks({"riffs", "--seed", "0"});
    const std::vector<std::string> lines = Lines(result.out);
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines.front(), kSeedZeroLines.front());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(riffs::RiffNameOf(lines[i]), "Riff" + std::to_string(i + 1));
        EXPECT_EQ(Tokens(lines[i]).size(), 8u);
    }
}

// Each riff reseeds with the next second, so the note names of a later riff
// are those of a batch started at its seed; the durations are shifted by the
// remainder the previous riff left in the duration sum, which is the index of
// its last duration.
TEST(Riffs, DurationSumCarriesFromRiffToRiff) {
    const std::vector<std::string> batch =
        Lines(RunToks({"riffs", "--seed", "0", "--count", "2"}).out);
    const std::vector<std::string> alone =
        Lines(RunToks({"riffs", "--seed", "1", "--count", "1"}).out);
    ASSERT_EQ(batch.size(), 2u);
    ASSERT_EQ(alone.size(), 1u);

    const std::size_t carry = Tokens(batch[0]).back().duration;
    ASSERT_NE(carry, 0u) << "the fixture must carry a remainder to show anything";
    const std::vector<Token> carried = Tokens(batch[1]);
    const std::vector<Token> fresh = Tokens(alone[0]);
    ASSERT_EQ(carried.size(), fresh.size());
    for (std::size_t i = 0; i < carried.size(); ++i) {
        EXPECT_EQ(carried[i].name, fresh[i].name) << "note " << i;
        EXPECT_EQ(carried[i].duration, (fresh[i].duration + carry) % 4) << "note " << i;
    }
}

// Riff i of a run, made again alone with --riff i: the same line as the
// run's, durations carried and name kept, in every command that generates.
TEST(Riffs, ARiffOfARunIsMadeAgainAloneWithRiff) {
    struct Case {
        std::string seed;
        int index;
        std::string first;
    };
    for (const Case& c : {Case{"0", 1, "1"}, Case{"0", 2, "1"}, Case{"7", 5, "1"},
                          Case{"4294967295", 3, "1"}, Case{"123", 8, "40"}}) {
        SCOPED_TRACE(c.seed + " " + std::to_string(c.index) + " " + c.first);
        const std::vector<std::string> run =
            Lines(RunToks({"riffs", "--seed", c.seed, "--count", "8", "--first", c.first}).out);
        ASSERT_EQ(run.size(), 8u);
        const Result alone = RunToks(
            {"riffs", "--seed", c.seed, "--riff", std::to_string(c.index), "--first", c.first});
        EXPECT_EQ(alone.status, 0) << alone.err;
        EXPECT_EQ(Lines(alone.out), std::vector<std::string>{run[c.index - 1]});
    }
    TempFolder folder;
    const Result exported =
        RunToks({"export", "--out", folder.Out(), "--seed", "7", "--riff", "5"});
    EXPECT_EQ(exported.status, 0) << exported.err;
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{"take(Riff5).gp4"});
}

TEST(Riffs, SeedWrapsAroundAfterTheLargest) {
    const std::vector<std::string> wrapped =
        Lines(RunToks({"riffs", "--seed", "4294967295", "--count", "2", "--notes", "4"}).out);
    ASSERT_EQ(wrapped.size(), 2u);
    // The second riff is drawn from seed 0: E F# A# C#, with carried durations.
    EXPECT_EQ(wrapped[1], "Riff2: E(1) F#(1/2) A#(1) C#(1/4) ");
}

TEST(Riffs, MatchesTheEngineForLongerBatches) {
    const Result result =
        RunToks({"riffs", "--seed", "977", "--count", "25", "--notes", "5", "--first", "7"});
    EXPECT_EQ(Lines(result.out), riffs::GenerateRiffLines(977, 5, 25, 7));
}

TEST(Riffs, SeedComesFromTheClockOnlyWhenNotGiven) {
    int calls = 0;
    const auto clock = [&calls] {
        ++calls;
        return kClockSeconds;
    };
    const Result fromClock = RunToks({"riffs", "--count", "2"}, {}, clock);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(fromClock.err, "toks-cli: seed 1234\n");
    EXPECT_EQ(fromClock.out, RunToks({"riffs", "--count", "2", "--seed", "1234"}).out);

    const Result given = RunToks({"riffs", "--count", "2", "--seed", "0"}, {}, clock);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(given.err, "toks-cli: seed 0\n");
}

TEST(Riffs, LeadingZerosReadAsDecimal) {
    EXPECT_EQ(RunToks({"riffs", "--seed", "010", "--count", "2"}).out,
              RunToks({"riffs", "--seed", "10", "--count", "2"}).out);
}

TEST(Riffs, OutputThatCannotBeWrittenFailsTheRun) {
    const std::vector<const char*> argv = {"toks-cli", "riffs", "--seed", "0"};
    std::istringstream in;
    std::ostream broken(nullptr);  // every write fails
    std::ostringstream err;
    EXPECT_EQ(
        cli::RunCli(static_cast<int>(argv.size()), argv.data(), in, broken, err, [] { return 0u; }),
        1);
    EXPECT_NE(err.str().find("toks-cli: could not write the riffs to standard output"),
              std::string::npos)
        << err.str();
}

// Each line's song file holds exactly its bytes, and the output lists the
// paths written, in order.
void ExpectSongFilesAndPaths(const TempFolder& folder, const std::string& out,
                             const std::vector<std::string>& lines) {
    std::vector<std::string> expectedPaths;
    for (const std::string& line : lines) {
        const fs::path target = folder.Target(riffs::RiffNameOf(line));
        expectedPaths.push_back(target.string());
        EXPECT_EQ(ReadBytes(target), gp4::SongFileBytes(line)) << line;
    }
    EXPECT_EQ(Lines(out), expectedPaths);
}

// --- export --------------------------------------------------------------

// Only the notes of the key's scale, and the riffs the engine draws from
// them for the seed.
TEST(Riffs, AKeyAndScaleGiveRootsOfThatScaleOnly) {
    const Result result = RunToks(
        {"riffs", "--seed", "9", "--count", "40", "--key", "E", "--scale", "minor-pentatonic"});
    EXPECT_EQ(result.status, 0) << result.err;
    const std::vector<std::string> lines = Lines(result.out);
    EXPECT_EQ(lines, riffs::GenerateRiffLines(
                         9, 8, 40, 1, riffs::NotePool(*riffs::FindScale("minor-pentatonic"), 0)));
    std::set<std::string> roots;
    for (const std::string& line : lines) {
        for (const Token& token : Tokens(line)) {
            roots.insert(token.name);
        }
    }
    EXPECT_EQ(roots, (std::set<std::string>{"A", "B", "D", "E", "G"}));
    // A flat names its key as the sharp does, and names are read without
    // regard to case.
    const std::string bFlat =
        RunToks({"riffs", "--seed", "9", "--key", "A#", "--scale", "major"}).out;
    for (const std::string key : {"Bb", "bb", "a#", "BB"}) {
        EXPECT_EQ(RunToks({"riffs", "--seed", "9", "--key", key, "--scale", "major"}).out, bFlat)
            << key;
    }
    EXPECT_EQ(RunToks({"riffs", "--seed", "9", "--count", "40", "--key", "e", "--scale",
                       "minor-pentatonic"})
                  .out,
              result.out);
}

// --- styles --------------------------------------------------------------

riffs::RiffRecipe StyleRecipe(std::string_view style, int bars,
                              std::string_view tuning = "e-standard", riffs::NotePool pool = {}) {
    riffs::RiffRecipe recipe;
    recipe.style = riffs::FindStyle(style);
    recipe.bars = bars;
    recipe.pool = pool;
    recipe.tuning = riffs::FindTuning(tuning);
    return recipe;
}

std::vector<std::string> RunOf(std::uint32_t seed, int count, std::int32_t first,
                               const riffs::RiffRecipe& recipe) {
    std::vector<std::string> lines;
    riffs::ForEachRiffLine(seed, count, first, recipe,
                           [&lines](const std::string& line) { lines.push_back(line); });
    return lines;
}

// A style's riffs are the generator's for the seed, bars, pool and tuning;
// --riff makes one of them alone, from its own second.
TEST(Styles, EachStyleMakesTheGeneratorsRiffsAndRiffMakesOneAgain) {
    const riffs::NotePool eMinor(*riffs::FindScale("natural-minor"), 0);
    for (const riffs::Style& style : riffs::kStyles) {
        if (!riffs::IsCountedInBars(style)) {
            continue;
        }
        for (const int bars : riffs::kBarCounts) {
            const std::string name(style.id);
            SCOPED_TRACE(name + " " + std::to_string(bars));
            const std::vector<std::string> args = {
                "riffs",      "--style", name, "--bars",  std::to_string(bars), "--seed",
                "4294967294", "--first", "9",  "--scale", "natural-minor"};
            std::vector<std::string> run = args;
            run.insert(run.end(), {"--count", "4"});
            const Result result = RunToks(run);
            EXPECT_EQ(result.status, 0) << result.err;
            EXPECT_EQ(result.err, "toks-cli: seed 4294967294\n");
            const std::vector<std::string> lines = Lines(result.out);
            EXPECT_EQ(lines,
                      RunOf(4294967294u, 4, 9, StyleRecipe(name, bars, "e-standard", eMinor)));
            ASSERT_EQ(lines.size(), 4u);
            std::vector<std::string> alone = args;
            alone.insert(alone.end(), {"--riff", "3"});
            EXPECT_EQ(Lines(RunToks(alone).out), std::vector<std::string>{lines[2]});
        }
    }
    // Without --bars, two bars; --style classic is the riffs of older versions.
    EXPECT_EQ(Lines(RunToks({"riffs", "--style", "doom", "--seed", "5"}).out),
              RunOf(5, 8, 1, StyleRecipe("doom", 2)));
    EXPECT_EQ(RunToks({"riffs", "--style", "classic", "--notes", "3", "--seed", "0"}).out,
              RunToks({"riffs", "--notes", "3", "--seed", "0"}).out);
}

// With all twelve notes a style chugs on the tuning's open lowest string, so
// --tuning makes other riffs; with a key it chugs on the key's tonic in any
// tuning.
TEST(Styles, TheTuningChoosesTheHomeNoteOfAllNotes) {
    const std::vector<std::string> gallop = {"riffs", "--style", "gallop", "--seed",
                                             "77",    "--count", "3"};
    const auto withTuning = [&gallop](const std::vector<std::string>& more) {
        std::vector<std::string> args = gallop;
        args.insert(args.end(), more.begin(), more.end());
        const Result result = RunToks(args);
        EXPECT_EQ(result.status, 0) << result.err;
        return Lines(result.out);
    };
    const std::vector<std::string> dropD = withTuning({"--tuning", "drop-d"});
    EXPECT_EQ(dropD, RunOf(77, 3, 1, StyleRecipe("gallop", 2, "drop-d")));
    EXPECT_NE(dropD, withTuning({}));
    EXPECT_NE(dropD[0].find(" D(1/16)PM"), std::string::npos) << dropD[0];
    EXPECT_EQ(withTuning({"--tuning", "drop-d", "--scale", "natural-minor"}),
              withTuning({"--scale", "natural-minor"}));

    // The same riffs in every file, made for the tuning.
    TempFolder folder;
    const Result exported = RunToks({"export", "--out", folder.Out(), "--style", "gallop", "--seed",
                                     "77", "--count", "3", "--tuning", "drop-d"});
    EXPECT_EQ(exported.status, 0) << exported.err;
    for (const std::string& line : dropD) {
        EXPECT_EQ(ReadBytes(folder.Target(riffs::RiffNameOf(line))),
                  gp4::SongFileBytes(line, *riffs::FindTuning("drop-d")))
            << line;
    }
}

// In a tuning, the tab's strings and frets, and the files' frets and notes,
// are the tuning's; the lines are the same riffs.
TEST(Export, ATuningGivesItsTabSongsAndMidiFiles) {
    const riffs::Tuning& dropD = *riffs::FindTuning("drop-d");
    const std::vector<std::string> lines =
        Lines(RunToks({"riffs", "--seed", "5", "--count", "3"}).out);
    const Result tabs =
        RunToks({"riffs", "--seed", "5", "--count", "3", "--format", "tab", "--tuning", "drop-d"});
    EXPECT_EQ(tabs.status, 0) << tabs.err;
    EXPECT_EQ(tabs.out, tab::TabText(lines, dropD));
    TempFolder folder;
    for (const std::string format : {"gp4", "mid", "musicxml"}) {
        const Result result = RunToks({"export", "--out", folder.Out(), "--seed", "5", "--count",
                                       "3", "--format", format, "--tuning", "drop-d"});
        EXPECT_EQ(result.status, 0) << result.err;
        for (const std::string& line : lines) {
            const fs::path target =
                saving::TargetPath(folder.Path() / "take", riffs::RiffNameOf(line), "." + format);
            EXPECT_EQ(
                ReadBytes(target),
                format == "gp4" ? gp4::SongFileBytes(line, dropD)
                : format == "mid"
                    ? midi::MidiFileBytesOfLine(line, riffs::kQuartersPerMinute, dropD)
                    : musicxml::MusicXmlFileBytesOfLine(line, riffs::kQuartersPerMinute, dropD))
                << target;
        }
    }
}

TEST(Export, WritesEachRiffAsItsSongFileAndPrintsThePaths) {
    TempFolder folder;
    const Result result = RunToks({"export", "--out", folder.Out(), "--seed", "0", "--count", "3"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "toks-cli: seed 0\n");
    ExpectSongFilesAndPaths(folder, result.out, kSeedZeroLines);
    // Nothing else is left behind, no temporary files in particular.
    EXPECT_EQ(folder.Entries(),
              (std::vector<std::string>{"take(Riff1).gp4", "take(Riff2).gp4", "take(Riff3).gp4"}));
}

TEST(Export, UsesTheClockAndTheOptionsLikeRiffs) {
    TempFolder folder;
    const Result result =
        RunToks({"export", "--out", folder.Out(), "--count", "2", "--notes", "2", "--first", "9"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "toks-cli: seed 1234\n");
    for (const std::string& line :
         Lines(RunToks({"riffs", "--seed", "1234", "--count", "2", "--notes", "2", "--first", "9"})
                   .out)) {
        EXPECT_EQ(ReadBytes(folder.Target(riffs::RiffNameOf(line))), gp4::SongFileBytes(line));
    }
    EXPECT_EQ(folder.Entries(), (std::vector<std::string>{"take(Riff10).gp4", "take(Riff9).gp4"}));
}

TEST(Export, RelativePathIsUsedAsGiven) {
    TempFolder folder;
    const fs::path previous = fs::current_path();
    fs::current_path(folder.Path());
    const Result result = RunToks({"export", "--out", "take", "--seed", "0", "--count", "1"});
    fs::current_path(previous);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "take(Riff1).gp4\n");
    EXPECT_EQ(ReadBytes(folder.Target("Riff1")), gp4::SongFileBytes(kSeedZeroLines[0]));
}

// Arguments are UTF-8 on every system (on Windows the program makes them
// so): a name in another script is written as given and printed as given.
TEST(Export, ANameInAnyScriptIsWrittenAndPrintedAsItIs) {
    TempFolder folder;
    const std::u8string name = u8"рифф";
    const std::u8string out = (folder.Path() / name).u8string();
    const Result result = RunToks(
        {"export", "--out", std::string(out.begin(), out.end()), "--seed", "0", "--count", "1"});
    EXPECT_EQ(result.status, 0) << result.err;
    const fs::path written = folder.Path() / (name + u8"(Riff1).gp4");
    EXPECT_EQ(ReadBytes(written), gp4::SongFileBytes(kSeedZeroLines[0]));
    const std::u8string shown = written.u8string() + u8"\n";
    EXPECT_EQ(result.out, std::string(shown.begin(), shown.end()));
}

// Lines from a file keep blank lines out, take CRLF endings, and may number
// and size their riffs freely within the generated form.
const std::string kLinesText =
    "Riff1: E(1/8) F#(1) A#(1/8) C#(1/2) A#(1/4) E(1) E(1) G(1/8) \r\n"
    "\r\n"
    "\n"
    "Riff2147483647: D#(1/8) \r\n"
    "Riff12: F(1) G(1/2) G#(1/4) A(1/8) B(1) C(1/2) D(1/4) D#(1/8) \n"
    "Riff5: E(1) ";
const std::vector<std::string> kLines = {
    "Riff1: E(1/8) F#(1) A#(1/8) C#(1/2) A#(1/4) E(1) E(1) G(1/8) ",
    "Riff2147483647: D#(1/8) ",
    "Riff12: F(1) G(1/2) G#(1/4) A(1/8) B(1) C(1/2) D(1/4) D#(1/8) ",
    "Riff5: E(1) ",
};

void ExpectLinesExported(const TempFolder& folder, const Result& result) {
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    ExpectSongFilesAndPaths(folder, result.out, kLines);
}

TEST(ExportLines, ReadsRiffLinesFromAFile) {
    TempFolder folder;
    const fs::path lines = folder.WriteText("lines.txt", kLinesText);
    const Result result =
        RunToks({"export", "--out", folder.Out(), "--lines", lines.string()}, {}, [] {
            ADD_FAILURE() << "the clock is not needed";
            return 0u;
        });
    ExpectLinesExported(folder, result);
}

TEST(ExportLines, ReadsRiffLinesFromStandardInput) {
    TempFolder folder;
    ExpectLinesExported(folder,
                        RunToks({"export", "--out", folder.Out(), "--lines", "-"}, kLinesText));
}

// Lines of the rhythm vocabulary are taken as the window takes them: the
// generator's riffs of each style through a pipe, and a hand-written line
// with every kind of token that does not fill its last bar.
TEST(ExportLines, TakesLinesOfTheRhythmVocabularyInEveryFormat) {
    std::string text =
        "Riff90: >E(1/8)PM R(1/16) E(1/16)PMx2 G(1/8.) R(1/2) | A#(1/2.) D(1/16)x4 | R(1) | "
        "C(1/4.) E(1) \n";
    int first = 1;
    for (const std::string style : {"gallop", "punk", "thrash", "syncopated", "doom"}) {
        const Result riffs = RunToks({"riffs", "--style", style, "--seed", "5", "--count", "2",
                                      "--first", std::to_string(first)});
        ASSERT_EQ(riffs.status, 0) << riffs.err;
        text += riffs.out;
        first += 2;
    }
    const std::vector<std::string> lines = Lines(text);
    ASSERT_EQ(lines.size(), 11u);
    for (const std::string format : {"gp4", "mid", "musicxml"}) {
        TempFolder folder;
        const Result result =
            RunToks({"export", "--format", format, "--out", folder.Out(), "--lines", "-"}, text);
        ASSERT_EQ(result.status, 0) << format << ": " << result.err;
        EXPECT_EQ(Lines(result.out).size(), lines.size()) << format;
        for (const std::string& line : lines) {
            const std::string extension = format == "gp4" ? ".gp4" : "." + format;
            const fs::path target =
                saving::TargetPath(folder.Path() / "take", riffs::RiffNameOf(line), extension);
            const std::vector<std::uint8_t> expected =
                format == "gp4"   ? gp4::SongFileBytes(line)
                : format == "mid" ? midi::MidiFileBytesOfLine(line)
                                  : musicxml::MusicXmlFileBytesOfLine(line);
            EXPECT_EQ(ReadBytes(target), expected) << format << ": " << line;
        }
    }
}

// --- failed writes -------------------------------------------------------

TEST(ExportFailure, FolderThatDoesNotExistFailsEveryFile) {
    TempFolder folder;
    const fs::path chosen = folder.Path() / "missing" / "take";
    const Result result =
        RunToks({"export", "--out", chosen.string(), "--seed", "0", "--count", "2"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "");
    const std::vector<std::string> messages = Lines(result.err);
    ASSERT_EQ(messages.size(), 3u);  // the seed, then one line per riff
    for (const std::string riff : {"Riff1", "Riff2"}) {
        const std::string target = saving::TargetPath(chosen, riff, gp4::kFileExtension).string();
        EXPECT_NE(result.err.find("toks-cli: could not write " + target + ": No such file"),
                  std::string::npos)
            << result.err;
    }
    EXPECT_FALSE(fs::exists(folder.Path() / "missing"));
}

TEST(ExportFailure, OneUnwritableTargetDoesNotStopTheOthers) {
    TempFolder folder;
    fs::create_directory(folder.Target("Riff2"));
    const Result result = RunToks({"export", "--out", folder.Out(), "--seed", "0", "--count", "3"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(Lines(result.out), (std::vector<std::string>{folder.Target("Riff1").string(),
                                                           folder.Target("Riff3").string()}));
    EXPECT_NE(result.err.find("could not write " + folder.Target("Riff2").string() + ": "),
              std::string::npos)
        << result.err;
    EXPECT_EQ(ReadBytes(folder.Target("Riff1")), gp4::SongFileBytes(kSeedZeroLines[0]));
    EXPECT_EQ(ReadBytes(folder.Target("Riff3")), gp4::SongFileBytes(kSeedZeroLines[2]));
}

// An export of several groups (256 files each): a group is written while the
// next is made, and every path is still listed in the order of the riffs,
// failures in any group (the last one too) told, each file whole.
TEST(ExportFailure, ManyGroupsAreListedInOrderWithTheirFailures) {
    TempFolder folder;
    const Result riffLines = RunToks({"riffs", "--seed", "0", "--count", "700"});
    ASSERT_EQ(riffLines.status, 0) << riffLines.err;
    const std::vector<std::string> lines = Lines(riffLines.out);
    ASSERT_EQ(lines.size(), 700u);
    fs::create_directory(folder.Target("Riff300"));
    fs::create_directory(folder.Target("Riff700"));
    const Result result =
        RunToks({"export", "--out", folder.Out(), "--seed", "0", "--count", "700"});
    EXPECT_EQ(result.status, 1);
    std::vector<std::string> written;
    for (const std::string& line : lines) {
        const std::string riff = riffs::RiffNameOf(line);
        if (riff != "Riff300" && riff != "Riff700") {
            written.push_back(folder.Target(riff).string());
            EXPECT_EQ(ReadBytes(folder.Target(riff)), gp4::SongFileBytes(line)) << line;
        }
    }
    EXPECT_EQ(Lines(result.out), written);
    for (const char* riff : {"Riff300", "Riff700"}) {
        EXPECT_NE(result.err.find("could not write " + folder.Target(riff).string() + ": "),
                  std::string::npos)
            << result.err;
    }
    EXPECT_EQ(folder.Entries().size(), 700u);  // the 698 files and the two folders
}

// A file the user made read-only is kept, even for root, and said so.
TEST(ExportFailure, AReadOnlyFileIsKeptAndTheOthersWritten) {
    TempFolder folder;
    toks_test::WriteText(folder.Target("Riff2"), "older take");
    fs::permissions(folder.Target("Riff2"), fs::perms(0444));
    const Result result = RunToks({"export", "--out", folder.Out(), "--seed", "0", "--count", "3"});
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("toks-cli: could not write " + folder.Target("Riff2").string() +
                              ": the file is read-only\n"),
              std::string::npos)
        << result.err;
    EXPECT_EQ(ReadBytes(folder.Target("Riff2")),
              (std::vector<std::uint8_t>{'o', 'l', 'd', 'e', 'r', ' ', 't', 'a', 'k', 'e'}));
    EXPECT_EQ(ReadBytes(folder.Target("Riff3")), gp4::SongFileBytes(kSeedZeroLines[2]));
}

TEST(ExportFailure, LinesFromAFileAlsoGoOnAfterAFailure) {
    TempFolder folder;
    fs::create_directory(folder.Target("Riff1"));
    const fs::path lines = folder.WriteText("lines.txt", "Riff1: E(1) \nRiff2: F(1) \n");
    const Result result = RunToks({"export", "--out", folder.Out(), "--lines", lines.string()});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, folder.Target("Riff2").string() + "\n");
    EXPECT_NE(result.err.find(folder.Target("Riff1").string()), std::string::npos);
}

// --- MIDI files ----------------------------------------------------------

TEST(ExportMidi, WritesEachRiffAsItsMidiFileAndPrintsThePaths) {
    TempFolder folder;
    const Result result = RunToks(
        {"export", "--format", "mid", "--out", folder.Out(), "--seed", "0", "--count", "3"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "toks-cli: seed 0\n");
    std::vector<std::string> paths;
    for (const std::string& line : kSeedZeroLines) {
        const fs::path target =
            saving::TargetPath(folder.Path() / "take", riffs::RiffNameOf(line), ".mid");
        paths.push_back(target.string());
        EXPECT_EQ(ReadBytes(target), midi::MidiFileBytesOfLine(line)) << line;
    }
    EXPECT_EQ(Lines(result.out), paths);
    EXPECT_EQ(folder.Entries(),
              (std::vector<std::string>{"take(Riff1).mid", "take(Riff2).mid", "take(Riff3).mid"}));
}

TEST(ExportMidi, TakesLinesFromStandardInputAndGoesOnAfterAFailedFile) {
    TempFolder folder;
    fs::create_directory(folder.Path() / "take(Riff2147483647).mid");
    const Result result =
        RunToks({"export", "--out", folder.Out(), "--lines", "-", "--format", "mid"}, kLinesText);
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("could not write " +
                              (folder.Path() / "take(Riff2147483647).mid").string() + ": "),
              std::string::npos)
        << result.err;
    EXPECT_EQ(Lines(result.out).size(), 3u) << result.out;
    for (const std::string& line : {kLines[0], kLines[2], kLines[3]}) {
        const fs::path target =
            saving::TargetPath(folder.Path() / "take", riffs::RiffNameOf(line), ".mid");
        EXPECT_EQ(ReadBytes(target), midi::MidiFileBytesOfLine(line)) << line;
    }
    EXPECT_EQ(folder.Entries(),
              (std::vector<std::string>{"take(Riff1).mid", "take(Riff12).mid",
                                        "take(Riff2147483647).mid", "take(Riff5).mid"}));
}

// --tempo changes the MIDI file's tempo event and nothing else; song files
// keep the tempo they are written with and refuse it.
TEST(ExportMidi, TheTempoGoesIntoTheTempoEventOnly) {
    TempFolder folder;
    const std::string line = "Riff1: E(1/4) G#(1/8) ";
    const Result result = RunToks(
        {"export", "--format", "mid", "--tempo", "90", "--out", folder.Out(), "--lines", "-"},
        line + "\n");
    ASSERT_EQ(result.status, 0) << result.err;
    const std::vector<std::uint8_t> at90 = ReadBytes(folder.Path() / "take(Riff1).mid");
    EXPECT_EQ(at90, midi::MidiFileBytesOfLine(line, 90));
    const std::vector<std::uint8_t> at120 = midi::MidiFileBytesOfLine(line);
    ASSERT_EQ(at90.size(), at120.size());
    std::size_t differing = 0;
    for (std::size_t i = 0; i < at90.size(); ++i) {
        differing += at90[i] != at120[i] ? 1 : 0;
    }
    EXPECT_LE(differing, 3u);  // the three bytes of microseconds per quarter

    // A score takes the tempo as its metronome mark.
    const Result score = RunToks(
        {"export", "--format", "musicxml", "--tempo", "90", "--out", folder.Out(), "--lines", "-"},
        line + "\n");
    ASSERT_EQ(score.status, 0) << score.err;
    EXPECT_EQ(ReadBytes(folder.Path() / "take(Riff1).musicxml"),
              musicxml::MusicXmlFileBytesOfLine(line, 90));

    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"export", "--tempo", "90", "--out", folder.Out()},
          {"export", "--format", "gp4", "--tempo", "120", "--out", folder.Out()},
          {"export", "--format", "mid", "--tempo", "301", "--out", folder.Out()}}) {
        const Result refused = RunToks(args);
        EXPECT_EQ(refused.status, 2);
        EXPECT_NE(refused.err.find("--tempo"), std::string::npos) << refused.err;
    }
    EXPECT_EQ(folder.Entries(),
              (std::vector<std::string>{"take(Riff1).mid", "take(Riff1).musicxml"}));
}

// With --backing a MIDI file has the band's tracks beside the guitar: the
// drums in --drums' feel (rock when none is named) and the bass.
TEST(ExportMidi, TheBackingAddsTheDrumsAndTheBass) {
    const std::string line = "Riff2: E(1/8) G(1/4) A(1/2) D#(1/8) ";
    for (const auto& [feel, args] :
         {std::pair{"rock", std::vector<std::string>{}},
          std::pair{"gallop", std::vector<std::string>{"--drums", "gallop"}}}) {
        TempFolder folder;
        std::vector<std::string> all = {"export", "--format",   "mid",     "--backing",
                                        "--out",  folder.Out(), "--lines", "-"};
        all.insert(all.end(), args.begin(), args.end());
        const Result result = RunToks(all, line + "\n");
        ASSERT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(
            ReadBytes(saving::TargetPath(folder.Path() / "take", "Riff2", midi::kFileExtension)),
            midi::MidiFileBytesOfLine(line, riffs::kQuartersPerMinute, riffs::StandardTuning(),
                                      {riffs::FindDrumFeel(feel), true}))
            << feel;
    }
}

TEST(ExportMidi, GuitarProIsTheDefaultFormat) {
    TempFolder named;
    TempFolder unnamed;
    const std::vector<std::string> batch = {"--seed", "7", "--count", "2"};
    std::vector<std::string> withFormat = {"export", "--out", named.Out(), "--format", "gp4"};
    std::vector<std::string> withoutFormat = {"export", "--out", unnamed.Out()};
    withFormat.insert(withFormat.end(), batch.begin(), batch.end());
    withoutFormat.insert(withoutFormat.end(), batch.begin(), batch.end());
    ASSERT_EQ(RunToks(withFormat).status, 0);
    ASSERT_EQ(RunToks(withoutFormat).status, 0);
    EXPECT_EQ(named.Entries(), (std::vector<std::string>{"take(Riff1).gp4", "take(Riff2).gp4"}));
    EXPECT_EQ(unnamed.Entries(), named.Entries());
    EXPECT_EQ(ReadBytes(named.Target("Riff2")), ReadBytes(unnamed.Target("Riff2")));
}

TEST(ExportMidi, BadLinesAreRejectedAsForSongFiles) {
    TempFolder folder;
    for (const std::string& text :
         {std::string("Riff1: E(1) \nRiff2: H(1) \n"), std::string("Riff1: \n")}) {
        const Result gp4 = RunToks({"export", "--out", folder.Out(), "--lines", "-"}, text);
        const Result mid =
            RunToks({"export", "--format", "mid", "--out", folder.Out(), "--lines", "-"}, text);
        EXPECT_EQ(mid.status, 2) << text;
        EXPECT_EQ(mid.out, "") << text;
        EXPECT_EQ(mid.err, gp4.err) << text;
    }
    EXPECT_TRUE(folder.Entries().empty());
}

// --- usage errors --------------------------------------------------------

struct UsageCase {
    std::vector<std::string> args;  // "{out}" stands for the output path
    std::string fragment;           // part of the message
};

class UsageError : public testing::TestWithParam<UsageCase> {};

TEST_P(UsageError, ExitsWithStatus2AndWritesNothing) {
    TempFolder folder;
    const fs::path linesFile = folder.WriteText("lines.txt", "Riff1: E(1) \n");
    std::vector<std::string> args = GetParam().args;
    for (std::string& arg : args) {
        if (arg == "{out}") {
            arg = folder.Out();
        } else if (arg == "{lines}") {
            arg = linesFile.string();
        }
    }
    int calls = 0;
    const Result result = RunToks(args, "Riff1: E(1) \n", [&calls] {
        ++calls;
        return 0u;
    });
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_TRUE(result.err.starts_with("toks-cli: ")) << result.err;
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    EXPECT_NE(result.err.find(GetParam().fragment), std::string::npos) << result.err;
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{"lines.txt"});
}

// "{out}" stands for a path in the test's empty folder, "{lines}" for a valid
// riff lines file in it.
const std::vector<UsageCase> kUsageCases = {
    {{}, "a command is required: riffs, export, render, vary or library"},
    {{"--bogus"}, "not expected: --bogus"},
    {{"play"}, "not expected: play"},
    {{"riffs", "--bogus"}, "not expected: --bogus"},
    {{"riffs", "--count"}, "--count"},
    {{"riffs", "--first", "2147483640", "--count", "9"}, "above 2147483647"},
    {{"riffs", "--riff", "3", "--count", "5"}, "--count excludes --riff"},
    {{"riffs", "--riff", "0"}, "--riff"},
    {{"riffs", "--first", "2147483640", "--riff", "9"}, "above 2147483647"},
    {{"export", "--out", "{out}", "--lines", "{lines}", "--riff", "2"}, "--lines"},
    {{"export"}, "--out is required"},
    {{"export", "--seed", "0"}, "--out is required"},
    {{"export", "--out", ""}, "--out: must not be empty"},
    {{"export", "--out", "{out}", "--count", "0"}, "--count: must be a whole number from 1 to"},
    {{"export", "--out", "{out}", "--count", "-1"}, "--count"},
    {{"export", "--out", "{out}", "--count", "1.5"}, "--count"},
    {{"export", "--out", "{out}", "--count", "abc"}, "--count"},
    {{"export", "--out", "{out}", "--count", "2147483648"}, "--count"},
    {{"export", "--out", "{out}", "--notes", "0"}, "--notes: must be a whole number from 1 to 8"},
    {{"export", "--out", "{out}", "--notes", "9"}, "from 1 to 8, not \"9\""},
    {{"export", "--out", "{out}", "--seed", "1.5"}, "--seed"},
    {{"export", "--out", "{out}", "--seed", "-3"}, "--seed"},
    {{"export", "--out", "{out}", "--seed=-3"}, "--seed"},
    {{"export", "--out", "{out}", "--seed", "abc"}, "--seed"},
    {{"export", "--out", "{out}", "--seed", "0x10"}, "--seed"},
    {{"export", "--out", "{out}", "--seed", "+5"}, "--seed"},
    {{"export", "--out", "{out}", "--seed", "4294967296"},
     "--seed: must be a whole number from 0 to 4294967295, not \"4294967296\""},
    {{"export", "--out", "{out}", "--seed", "99999999999999999999999"}, "--seed"},
    {{"export", "--out", "{out}", "--seed", "1", "--seed", "2"}, "--seed"},
    {{"export", "--out", "{out}", "--first", "0"}, "--first"},
    {{"export", "--out", "{out}", "--first", "2147483647", "--count", "2"},
     "would number the last riff 2147483648"},
    {{"export", "--out", "{out}", "--lines", "{lines}", "--notes", "3"}, "--lines"},
    {{"export", "--out", "{out}", "--lines", "-", "--count", "1"}, "--lines"},
    {{"export", "--out", "{out}", "--lines", "{lines}", "--seed", "0"}, "--lines"},
    {{"export", "--out", "{out}", "--lines", "{lines}", "--first", "2"}, "--lines"},
    {{"export", "--out", "{out}", "--lines", "/nonexistent/riffs.txt"},
     "could not read /nonexistent/riffs.txt: No such file"},
    {{"export", "--out", "{out}", "--lines", "/"}, "could not read /: Is a directory"},
    {{"export", "--out", "{out}", "--format", "wav"}, "--format: wav not in {gp4,mid,musicxml}"},
    {{"export", "--out", "{out}", "--format", "MID"}, "--format"},
    {{"export", "--out", "{out}", "--format", ""}, "--format"},
    {{"export", "--out", "{out}", "--format"}, "--format"},
    // A path that names a folder would give hidden files such as .(Riff1).gp4.
    {{"export", "--out", "."}, "--out: must end in a name for the files"},
    {{"export", "--out", ".."}, "--out: must end in a name for the files"},
    {{"export", "--out", "songs/"}, "--out: must end in a name for the files"},
    {{"render", "--out", "/tmp/."}, "--out: must end in a name for the files"},
    // Each path written is printed on a line of its own: a control character
    // would break it in two, or act on the terminal.
    {{"export", "--out", "songs/new\nline"},
     "--out: must not hold control characters (a line feed, a tab, an escape...), as each "
     "file's path is printed on a line of its own; not \"songs/new\\nline\""},
    {{"export", "--out", "songs/a\ttab"}, "--out: must not hold control characters"},
    {{"export", "--out", "songs/cr\r"}, "--out: must not hold control characters"},
    {{"render", "--out", "\x1b]0;title\x07take"}, "not \"\\x1b]0;title\\x07take\""},
    {{"export", "--out", "songs/del\x7f"}, "--out: must not hold control characters"},
    {{"export", "--out", "songs/next\xC2\x85line"}, "not \"songs/next\\u0085line\""},
    // Tunings, keys and scales by name, the valid ones listed.
    {{"riffs", "--format", "tab", "--tuning", "drop-x"},
     "--tuning: unknown tuning \"drop-x\"; one of: e-standard, e-flat-standard, d-standard"},
    {{"riffs", "--tuning", "drop-d"}, "--tuning is for --format tab"},
    {{"export", "--out", "{out}", "--tuning", "Drop-D"}, "unknown tuning \"Drop-D\""},
    {{"render", "--out", "{out}", "--tuning", ""}, "unknown tuning"},
    {{"riffs", "--scale", "dorian"},
     "--scale: unknown scale \"dorian\"; one of: all, natural-minor, harmonic-minor"},
    {{"riffs", "--key", "H", "--scale", "major"}, "--key: unknown key \"H\"; one of: E, F"},
    {{"riffs", "--key", "A"}, "--key requires --scale"},
    {{"export", "--out", "{out}", "--lines", "{lines}", "--scale", "blues"},
     "the lines of --lines carry their notes already"},
    {{"render", "--out", "{out}", "--lines", "{lines}", "--key", "A", "--scale", "major"},
     "the lines of --lines carry their notes already"},
    // Styles by name, and the length each counts in.
    {{"riffs", "--style", "polka"},
     "--style: unknown style \"polka\"; one of: classic, gallop, punk, thrash, syncopated, doom"},
    {{"export", "--out", "{out}", "--style", "Gallop"}, "unknown style \"Gallop\""},
    {{"riffs", "--style", "gallop", "--bars", "3"}, "--bars: must be 1, 2 or 4, not \"3\""},
    {{"riffs", "--style", "gallop", "--bars", "8"}, "--bars: must be 1, 2 or 4, not \"8\""},
    {{"riffs", "--style", "gallop", "--bars", "0"}, "--bars: must be 1, 2 or 4"},
    {{"riffs", "--style", "gallop", "--bars", "two"}, "--bars: must be 1, 2 or 4"},
    {{"riffs", "--style", "doom", "--notes", "4"},
     "--notes is for the classic style: a doom riff is counted in bars (--bars 1, 2 or 4)"},
    {{"render", "--out", "{out}", "--style", "punk", "--notes", "8"}, "--notes is for the classic"},
    {{"export", "--out", "{out}", "--bars", "2"},
     "--bars is for a style counted in bars (--style gallop, punk, thrash, syncopated or doom): "
     "a classic riff is counted in notes (--notes)"},
    {{"riffs", "--style", "classic", "--bars", "1"}, "--bars is for a style counted in bars"},
    {{"riffs", "--style", "classic", "--tuning", "drop-d"},
     "--tuning is for --format tab and for riffs in a style (--style)"},
    {{"export", "--out", "{out}", "--lines", "{lines}", "--style", "punk"},
     "--style excludes --lines"},
    {{"render", "--out", "{out}", "--lines", "{lines}", "--bars", "4"}, "--bars excludes --lines"},
    // The band is MIDI's only: song files and scores keep one track.
    {{"export", "--out", "{out}", "--backing"}, "--backing is for MIDI files (--format mid)"},
    {{"export", "--out", "{out}", "--format", "musicxml", "--backing"}, "--backing is for MIDI"},
    {{"export", "--out", "{out}", "--format", "mid", "--drums", "rock"},
     "--drums requires --backing"},
    {{"export", "--out", "{out}", "--format", "mid", "--backing", "--drums", "polka"},
     "--drums: unknown drum feel \"polka\"; one of: rock, half-time, d-beat, skank, gallop"},
};

INSTANTIATE_TEST_SUITE_P(Cli, UsageError, testing::ValuesIn(kUsageCases),
                         [](const testing::TestParamInfo<UsageCase>& info) {
                             return RowName(info.index, Joined(info.param.args));
                         });

// The largest first number whose batch still fits is accepted.
TEST(Riffs, LastRiffMayCarryTheLargestNumber) {
    const Result result =
        RunToks({"riffs", "--seed", "0", "--count", "2", "--first", "2147483646"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(riffs::RiffNameOf(Lines(result.out).back()), "Riff2147483647");
}

// --- malformed --lines input ---------------------------------------------

struct BadLinesCase {
    std::string text;
    std::string message;  // what follows "toks-cli: standard input: "
};

class BadLines : public testing::TestWithParam<BadLinesCase> {};

TEST_P(BadLines, ExitWithStatus2BeforeWritingAnyLine) {
    TempFolder folder;
    const Result result =
        RunToks({"export", "--out", folder.Out(), "--lines", "-"}, GetParam().text);
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "toks-cli: standard input: " + GetParam().message + "\n");
    EXPECT_TRUE(folder.Entries().empty());
}

const std::string kGood = "Riff1: E(1) \n";

// Each bad line comes after a good one, so nothing at all may be written.
const std::vector<BadLinesCase> kBadLinesCases = {
    {kGood + "Riff2: G(1/2) A(1/4) \nRiff3: H(1) \n", "line 3: unknown note name \"H\""},
    {kGood + "Riff2 E(1) \n", "line 2: missing \": \" after the riff name"},
    {kGood + "Riff2:E(1) \n", "line 2: missing \": \" after the riff name"},
    {kGood + "Riff2x: E(1) \n", "line 2: missing \": \" after the riff name"},
    {kGood + "Riff5: E(1) F(1) G(1) A(1) B(1) C(1) D(1) E(1) F(1) \n", "line 2: more than 8 notes"},
    {kGood + "Riff4: E(1) \tF(1) \n", "line 2: unknown note name \"\\tF\""},
    {kGood + "Riff1: e(1) \n", "line 2: unknown note name \"e\""},
    {kGood + "Riff1: Bb(1) \n", "line 2: unknown note name \"Bb\""},
    {kGood + "Riff1: E(1/3) \n", "line 2: unknown duration \"(1/3)\""},
    {kGood + "Riff1: E(1)(1) \n", "line 2: unknown duration \"(1)(1)\""},
    {kGood + "Riff1: E \n", "line 2: note \"E\" has no duration"},
    {kGood + "Riff1:  E(1) \n", "line 2: two blanks in a row"},
    {kGood + "Riff1: E(1)  F(1) \n", "line 2: two blanks in a row"},
    {kGood + "Riff1: \n", "line 2: no notes after the riff name"},
    {kGood + "riff1: E(1) \n", "line 2: must begin with \"Riff\""},
    {kGood + " Riff1: E(1) \n", "line 2: must begin with \"Riff\""},
    {kGood + "Riff: E(1) \n", "line 2: missing riff number after \"Riff\""},
    {kGood + "Riff0: E(1) \n", "line 2: riff number must be at least 1"},
    {kGood + "Riff01: E(1) \n", "line 2: riff number \"01\" has a leading zero"},
    {kGood + "Riff2147483648: E(1) \n",
     "line 2: riff number \"2147483648\" is larger than 2147483647"},
    {kGood + "Riff99999999999999999999: E(1) \n",
     "line 2: riff number \"99999999999999999999\" is larger than 2147483647"},
    // Blank lines are skipped but still counted, CRLF or not.
    {"Riff1: E(1) \r\n\r\n\nRiff2: H(1) \r\n", "line 4: unknown note name \"H\""},
    // Other control characters stay part of the line, shown escaped.
    {"Riff1: E(1)\v \n", "line 1: unknown duration \"(1)\\x0b\""},
    {"", "no riff lines"},
    {"\n\r\n\n", "no riff lines"},
    // A line with a token of the rhythm vocabulary is a riff in bars: a token
    // that is none of the vocabulary is named with where it stands, and the
    // riff keeps to 16 bars of 4/4 with bar lines where bars end.
    {kGood + "Riff2: E(1/8)PM E(1/16)PMx4 H(1/4) \n",
     "line 2: token 3 (column 29): unknown note name \"H\""},
    {kGood + "Riff2: >E(1/8) E(1/3) \n", "line 2: token 2 (column 16): unknown length \"(1/3)\""},
    {kGood + "Riff2: R(1/8) E \n", "line 2: token 2 (column 15): chord \"E\" has no length"},
    {kGood + "Riff2: E(1/16)pm \n",
     "line 2: token 1 (column 8): unknown mark \"pm\" (PM and a count such as x4 follow the "
     "length)"},
    {kGood + "Riff2: E(1/4) E(1/4)P.M. \n",
     "line 2: token 2 (column 15): unknown mark \"P.M.\" (PM and a count such as x4 follow the "
     "length)"},
    {kGood + "Riff2: E(1/16)x17 \n", "line 2: token 1 (column 8): count \"x17\" is not x2 to x16"},
    {kGood + "Riff2: E(1/16)x1 \n", "line 2: token 1 (column 8): count \"x1\" is not x2 to x16"},
    {kGood + "Riff2: >R(1/8) E(1/16) \n",
     "line 2: token 1 (column 8): a rest takes no accent or palm mute: \">R(1/8)\""},
    {kGood + "Riff2: E(1/16) | E(1/4) \n",
     "line 2: token 2 (column 16): a bar line stands only where a bar of 4/4 ends"},
    {kGood + "Riff2: | E(1/16) \n",
     "line 2: token 1 (column 8): a bar line stands only where a bar of 4/4 ends"},
    {kGood + "Riff2: E(1) | E(1/2) | E(1/16) \n",
     "line 2: token 4 (column 22): a bar line stands only where a bar of 4/4 ends"},
    {kGood + "Riff2: E(1)x16 R(1/16) \n",
     "line 2: token 2 (column 16): the riff is longer than 16 bars of 4/4"},
    {kGood + "Riff2: R(1)x2 R(1/16) \n", "line 2: no chord, only rests"},
    {kGood + "Riff2: E(1/16)  E(1) \n", "line 2: two blanks in a row"},
    {kGood + "Riff2: E(1/16) E(1)\v \n",
     "line 2: token 2 (column 16): unknown mark \"\\x0b\" (PM and a count such as x4 follow the "
     "length)"},
};

INSTANTIATE_TEST_SUITE_P(Cli, BadLines, testing::ValuesIn(kBadLinesCases),
                         [](const testing::TestParamInfo<BadLinesCase>& info) {
                             return RowName(info.index, info.param.message);
                         });

// --- bounds of --lines input ----------------------------------------------

// Whatever a line holds, the message quotes at most 80 characters of it,
// with control characters and bytes that are not UTF-8 escaped, and a line
// over 4096 bytes is only measured. Each case is one bad line after a good one.
const std::string kLongToken(200, 'X');
const std::vector<BadLinesCase> kBoundsCases = {
    {kGood + "Riff2: " + std::string(4090, 'E') + "\n",
     "line 2: too long (4097 bytes; a riff line has at most 4096)"},
    {kGood + "Riff2: " + std::string(5'000'000, 'E') + "(1) \n",
     "line 2: too long (5000011 bytes; a riff line has at most 4096)"},
    // 4096 bytes is still a line, and its excerpt is cut.
    {kGood + "Riff2: " + std::string(4089, 'E') + "\n",
     "line 2: note \"" + std::string(80, 'E') + "...\" (4089 bytes) has no duration"},
    {kGood + "Riff2: " + kLongToken + "(1) \n",
     "line 2: unknown note name \"" + std::string(80, 'X') + "...\" (200 bytes)"},
    {kGood + "Riff2: \x1b[2J\x1b]0;title\x07(1) \n",
     "line 2: unknown note name \"\\x1b[2J\\x1b]0;title\\x07\""},
    {kGood + "Riff2: \xff\xc3(\xe2\x80\xae) \n", "line 2: unknown note name \"\\xff\\xc3\""},
    {kGood + "Riff2: E(1/4\xe2\x80\xae) \n", "line 2: unknown duration \"(1/4\\u202e)\""},
    {kGood + "Riff2: E\xc2\x9b(1) \n", "line 2: unknown note name \"E\\u009b\""},
    {kGood + "Riff2: Ми\"\\(1) \n", "line 2: unknown note name \"Ми\\\"\\\\\""},
    {kGood + std::string("Riff2: E(1)\0 \n", 14), "line 2: unknown duration \"(1)\\x00\""},
    {"Riff" + std::string(5000, '9') + ": E(1) \n",
     "line 1: too long (5011 bytes; a riff line has at most 4096)"},
    {"Riff" + std::string(100, '9') + ": E(1) \n",
     "line 1: riff number \"" + std::string(80, '9') +
         "...\" (100 bytes) is larger than 2147483647"},
    // The byte-order mark counts only at the very start.
    {kGood + "\xEF\xBB\xBFRiff2: E(1) \n", "line 2: must begin with \"Riff\""},
    // A lone CR ends a line.
    {"Riff1: E(1) \rRiff2: H(1) \r", "line 2: unknown note name \"H\""},
};

INSTANTIATE_TEST_SUITE_P(Bounds, BadLines, testing::ValuesIn(kBoundsCases),
                         [](const testing::TestParamInfo<BadLinesCase>& info) {
                             return RowName(info.index, info.param.message);
                         });

// A byte-order mark and old Mac line ends are plain text files too.
TEST(ExportLines, AcceptsAByteOrderMarkAndEveryKindOfLineEnd) {
    for (const std::string& text :
         {"\xEF\xBB\xBF" + kLinesText, std::string("\xEF\xBB\xBF") +
                                           "Riff1: E(1/8) F#(1) A#(1/8) C#(1/2) A#(1/4) E(1) E(1) "
                                           "G(1/8) \r\rRiff2147483647: D#(1/8) \r"
                                           "Riff12: F(1) G(1/2) G#(1/4) A(1/8) B(1) C(1/2) D(1/4) "
                                           "D#(1/8) \nRiff5: E(1) \r\n"}) {
        TempFolder folder;
        ExpectLinesExported(folder,
                            RunToks({"export", "--out", folder.Out(), "--lines", "-"}, text));
    }
}

// --- repeated riff names ------------------------------------------------

// Two lines of one name would write one file twice, the second silently
// replacing the first: the input is refused as a whole.
TEST(ExportLines, RepeatedNamesAreReportedWithTheirLinesAndNothingIsWritten) {
    struct Case {
        std::string text;
        std::vector<std::string> messages;  // after "toks-cli: standard input: "
    };
    std::string many;
    for (int i = 0; i < 13; ++i) {
        many += "Riff7: E(1) \n";
    }
    const std::string twoBatches =
        RunToks({"riffs", "--count", "3", "--seed", "1", "--notes", "2"}).out +
        RunToks({"riffs", "--count", "3", "--seed", "50", "--notes", "2"}).out;
    for (const Case& c : {
             Case{twoBatches,
                  {"riff name Riff1 is on lines 1 and 4; each name may be used once",
                   "riff name Riff2 is on lines 2 and 5; each name may be used once",
                   "riff name Riff3 is on lines 3 and 6; each name may be used once"}},
             Case{"Riff9: E(1) \nRiff2: E(1) \n\nRiff9: F(1) \nRiff9: E(1) \n",
                  {"riff name Riff9 is on lines 1, 4 and 5; each name may be used once"}},
             Case{many,
                  {"riff name Riff7 is on lines 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 and 3 more; each "
                   "name may be used once"}},
             // Bad lines are reported first; names are compared once all
             // lines are good.
             Case{"Riff1: E(1) \nRiff1: H(1) \n", {"line 2: unknown note name \"H\""}},
         }) {
        TempFolder folder;
        const Result result = RunToks({"export", "--out", folder.Out(), "--lines", "-"}, c.text);
        EXPECT_EQ(result.status, 2);
        EXPECT_EQ(result.out, "");
        std::vector<std::string> expected;
        for (const std::string& message : c.messages) {
            expected.push_back("toks-cli: standard input: " + message);
        }
        EXPECT_EQ(Lines(result.err), expected);
        EXPECT_TRUE(folder.Entries().empty());
    }
}

// A list longer than memory holds goes to a temporary file while it is
// checked: the names and their lines are still found, across it.
TEST(ExportLines, ALongListIsCheckedWholeThroughItsTemporaryFile) {
    TempFolder folder;
    toks_test::TempFolder temporary("toks-cli-spool");
    // The temporary folder the system names: TMPDIR, or TMP on Windows.
#ifdef _WIN32
    const char* const variable = "TMP";
    const auto put = [variable](const std::string& value) { _putenv_s(variable, value.c_str()); };
#else
    const char* const variable = "TMPDIR";
    const auto put = [variable](const std::string& value) { ::setenv(variable, value.c_str(), 1); };
#endif
    const char* const keptFolder = std::getenv(variable);
    const std::string kept = keptFolder != nullptr ? keptFolder : "";
    put(temporary.path().string());
    std::string text;
    std::uint64_t lineNumber = 0;
    for (int riff = 1; riff <= 150'000; ++riff) {
        if (riff % 1000 == 0) {
            text += "\n";  // blank lines count in the line numbers
            ++lineNumber;
        }
        text += "Riff" + std::to_string(riff) + ": E(1/8) \n";
        ++lineNumber;
    }
    text += "Riff3: F(1) \nRiff149999: G(1) \n";
    const Result result =
        RunToks({"export", "--format", "mid", "--out", folder.Out(), "--lines", "-"}, text);
    put(kept);
#ifndef _WIN32
    if (keptFolder == nullptr) {
        ::unsetenv(variable);
    }
#endif
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(Lines(result.err),
              (std::vector<std::string>{
                  "toks-cli: standard input: riff name Riff3 is on lines 3 and " +
                      std::to_string(lineNumber + 1) + "; each name may be used once",
                  "toks-cli: standard input: riff name Riff149999 is on lines 150148 and " +
                      std::to_string(lineNumber + 2) + "; each name may be used once"}));
    EXPECT_TRUE(folder.Entries().empty());
    // The temporary file has gone with the run.
    EXPECT_TRUE(temporary.Names().empty());
}

TEST(BadLinesReport, EveryBadLineUpToTenThenACount) {
    TempFolder folder;
    // One good line, then twelve bad ones.
    std::string text = kGood;
    for (int i = 2; i <= 13; ++i) {
        text += "Riff" + std::to_string(i) + ": X(1) \n";
    }
    const Result result = RunToks({"export", "--out", folder.Out(), "--lines", "-"}, text);
    EXPECT_EQ(result.status, 2);
    const std::vector<std::string> messages = Lines(result.err);
    ASSERT_EQ(messages.size(), 11u) << result.err;
    EXPECT_EQ(messages[0], "toks-cli: standard input: line 2: unknown note name \"X\"");
    EXPECT_EQ(messages[9], "toks-cli: standard input: line 11: unknown note name \"X\"");
    EXPECT_EQ(messages[10], "toks-cli: standard input: 2 more bad lines not shown");
    EXPECT_TRUE(folder.Entries().empty());
}

// Blanks alone make a blank line, skipped as an empty one is.
TEST(ExportLines, SkipsLinesOfBlanksOnly) {
    TempFolder folder;
    const Result result = RunToks({"export", "--out", folder.Out(), "--lines", "-"},
                                  "Riff1: E(1) \n   \n\t\n \t \nRiff2: F(1) \n");
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(folder.Entries().size(), 2u);
}

// `export --lines -` of one line over and over without end: the exit
// status, the messages, and how many times the input was asked for more.
struct EndlessExport {
    int status = 0;
    std::vector<std::string> messages;
    std::size_t served = 0;
    bool wroteNothing = false;
};
EndlessExport ExportEndlessly(const std::string& line) {
    struct Endless : std::streambuf {
        std::string line;
        std::size_t served = 0;
        int_type underflow() override {
            ++served;
            setg(line.data(), line.data(), line.data() + line.size());
            return traits_type::to_int_type(line[0]);
        }
    } endless;
    endless.line = line + "\n";
    std::istream in(&endless);
    std::ostringstream out;
    std::ostringstream err;
    TempFolder folder;
    const std::string outPath = folder.Out();
    const char* argv[] = {"toks-cli", "export", "--out", outPath.c_str(), "--lines", "-"};
    EndlessExport result;
    result.status = cli::RunCli(6, argv, in, out, err, [] { return 0u; });
    result.messages = Lines(err.str());
    result.served = endless.served;
    result.wroteNothing = folder.Entries().empty();
    return result;
}

// The first bad line settles the outcome; an endless stream of bad lines,
// as /dev/urandom gives, is not read for ever.
TEST(BadLinesReport, StopsReadingAfterAThousandBadLines) {
    const EndlessExport result = ExportEndlessly("Riff1: H(1) ");
    EXPECT_EQ(result.status, 2);
    // A thousand lines and what the reader buffers ahead of them.
    EXPECT_LT(result.served, 100000u);
    ASSERT_FALSE(result.messages.empty());
    EXPECT_EQ(result.messages.back(),
              "toks-cli: standard input: stopped reading after 1000 bad lines; this is no list of "
              "riff lines");
    EXPECT_TRUE(result.wroteNothing);
}

// One name over and over is no list of riffs either: reading stops after a
// thousand repeats, so memory stays what a valid list needs.
TEST(BadLinesReport, StopsReadingAfterAThousandRepeatedNames) {
    const EndlessExport result = ExportEndlessly("Riff1: E(1) ");
    EXPECT_EQ(result.status, 2);
    EXPECT_LT(result.served, 100000u);
    EXPECT_EQ(result.messages,
              (std::vector<std::string>{
                  "toks-cli: standard input: riff name Riff1 is on lines 1, 2, 3, 4, 5, 6, 7, 8, "
                  "9, 10 and 991 more; each name may be used once",
                  "toks-cli: standard input: stopped reading after 1000 lines with a repeated riff "
                  "name"}));
    EXPECT_TRUE(result.wroteNothing);
}

// A line as TOKS shows it elsewhere is the same riff: the header of its tab
// and a line copied without its last blank lack the blank after the last
// note, an editor may add blanks or a tab at the end. Each gives the very
// file of the line as the list holds it.
TEST(ExportLines, TakesALineAsTOKSShowsItElsewhere) {
    const std::string line = "Riff3: E(1/4) G#(1/8) A(1) D#(1/2) ";
    const std::string tabHeader = tab::TabText(line).substr(0, tab::TabText(line).find('\n'));
    TempFolder folder;
    ASSERT_EQ(RunToks({"export", "--out", folder.Out(), "--lines", "-"}, line + "\n").status, 0);
    const std::vector<std::uint8_t> expected = toks_test::ReadBytes(folder.Target("Riff3"));
    for (const std::string& shown :
         {tabHeader, line.substr(0, line.size() - 1), line + "  ", line + "\t", line + " \t "}) {
        SCOPED_TRACE("\"" + shown + "\"");
        TempFolder other;
        const Result result =
            RunToks({"export", "--out", other.Out(), "--lines", "-"}, shown + "\n");
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(toks_test::ReadBytes(other.Target("Riff3")), expected);
    }
}

// A lines file named in any script is read: its name comes as UTF-8, as
// every path of the command line does (Windows once read it in its ANSI
// code page and found no such file).
TEST(ExportLines, ALinesFileNamedInAnyScriptIsRead) {
    TempFolder folder;
    const fs::path lines = folder.Path() / fs::path(u8"Риффы café.txt");
    toks_test::WriteText(lines, "Riff1: E(1) \n");
    const std::u8string name = lines.u8string();
    const Result result = RunToks(
        {"export", "--out", folder.Out(), "--lines", std::string(name.begin(), name.end())});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_TRUE(fs::exists(folder.Target("Riff1")));
}

TEST(BadLinesReport, FileMessagesNameTheFile) {
    TempFolder folder;
    const fs::path lines = folder.WriteText("lines.txt", "Riff1: E(1) \nRiff2: H(1) \n");
    const Result result = RunToks({"export", "--out", folder.Out(), "--lines", lines.string()});
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err, "toks-cli: " + lines.string() + ": line 2: unknown note name \"H\"\n");
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{"lines.txt"});
}

// --- a standard output that cannot be written -----------------------------

#ifndef _WIN32
// Standard output on a full disk, as /dev/full is: the run stops soon,
// whatever its size, and fails; files already written stay, whole.
TEST(FullOutput, StopsTheRunAndFails) {
    struct Case {
        std::vector<std::string> args;  // "{out}" stands for the output path
        std::string input;
        std::string message;
        std::size_t filesLeft;
    };
    for (const Case& c : {
             Case{{"riffs", "--seed", "0", "--count", "2147483647"},
                  "",
                  "toks-cli: could not write the riffs to standard output",
                  0},
             Case{{"export", "--out", "{out}", "--seed", "0", "--count", "2147483647"},
                  "",
                  "toks-cli: could not write the list of files to standard output; stopped "
                  "after 256 files, which are kept",
                  256},
             Case{{"export", "--out", "{out}", "--lines", "-"},
                  kLinesText,
                  "toks-cli: could not write the list of files to standard output; stopped "
                  "after 4 files, which are kept",
                  4},
         }) {
        SCOPED_TRACE(Joined(c.args));
        TempFolder folder;
        std::vector<std::string> args = c.args;
        std::replace(args.begin(), args.end(), std::string("{out}"), folder.Out());
        std::vector<const char*> argv{"toks-cli"};
        for (const std::string& arg : args) {
            argv.push_back(arg.c_str());
        }
        std::istringstream in(c.input);
        std::ofstream full("/dev/full", std::ios::binary);
        ASSERT_TRUE(full.is_open());
        std::ostringstream err;
        EXPECT_EQ(cli::RunCli(static_cast<int>(argv.size()), argv.data(), in, full, err,
                              [] { return 0u; }),
                  1);
        EXPECT_NE(err.str().find(c.message + "\n"), std::string::npos) << err.str();
        EXPECT_EQ(folder.Entries().size(), c.filesLeft);
    }
    // What was written is whole.
    TempFolder folder;
    std::ofstream full("/dev/full", std::ios::binary);
    std::istringstream in(kLinesText);
    std::ostringstream err;
    const std::string out = folder.Out();
    const char* argv[] = {"toks-cli", "export", "--out", out.c_str(), "--lines", "-"};
    EXPECT_EQ(cli::RunCli(6, argv, in, full, err, [] { return 0u; }), 1);
    for (const std::string& line : kLines) {
        EXPECT_EQ(ReadBytes(folder.Target(riffs::RiffNameOf(line))), gp4::SongFileBytes(line));
    }
}

// The program itself, run in a process of its own: `arrange` sets its
// standard streams up; its standard error goes to a file. The wait status
// and what it wrote to standard error.
struct Process {
    int status = 0;
    std::string err;
};
Process RunToksCliProcess(std::vector<std::string> args, const TempFolder& folder,
                          const std::function<void(posix_spawn_file_actions_t&)>& arrange) {
    args.insert(args.begin(), TOKS_CLI_PATH);
    std::vector<char*> argv;
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    const std::string errPath = (folder.Path() / "err.txt").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    arrange(actions);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errPath.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    Process process;
    pid_t child = 0;
    const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0 || waitpid(child, &process.status, 0) != child) {
        ADD_FAILURE() << "could not run " << argv[0];
        return process;
    }
    const std::vector<std::uint8_t> errBytes = ReadBytes(errPath);
    process.err.assign(errBytes.begin(), errBytes.end());
    return process;
}

// Its standard output closed or on a full disk, as a script may leave it. A
// closed one must not be taken by a file the program opens: what is meant
// for the terminal would land in a song file.
TEST(ProgramOutput, AClosedOrFullStandardOutputFailsTheRunAndSpoilsNoFile) {
    enum class Stdout { Closed, Full };
    for (const Stdout kind : {Stdout::Closed, Stdout::Full}) {
        for (const std::string command : {"riffs", "export"}) {
            SCOPED_TRACE(command + (kind == Stdout::Closed ? " closed" : " full"));
            TempFolder folder;
            std::vector<std::string> args = {command, "--seed", "0", "--count", "3"};
            if (command == "export") {
                args.insert(args.end(), {"--out", folder.Out()});
            }
            const Process process =
                RunToksCliProcess(args, folder, [kind](posix_spawn_file_actions_t& actions) {
                    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY,
                                                     0);
                    if (kind == Stdout::Closed) {
                        posix_spawn_file_actions_addclose(&actions, STDOUT_FILENO);
                    } else {
                        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/full",
                                                         O_WRONLY, 0);
                    }
                });
            ASSERT_TRUE(WIFEXITED(process.status));
            EXPECT_EQ(WEXITSTATUS(process.status), 1);
            EXPECT_NE(process.err.find("to standard output"), std::string::npos) << process.err;
            if (command == "export") {
                for (const std::string& line : kSeedZeroLines) {
                    EXPECT_EQ(ReadBytes(folder.Target(riffs::RiffNameOf(line))),
                              gp4::SongFileBytes(line));
                }
            }
        }
    }
}

// A reader that stops early (`toks-cli riffs | head -1`): the run ends with
// status 1, as any failed output does, not killed by SIGPIPE, and says
// nothing, as the reader is gone on purpose.
TEST(ProgramOutput, AReaderThatStopsEarlyEndsTheRunWithStatus1) {
    for (const std::string command : {"riffs", "export"}) {
        SCOPED_TRACE(command);
        TempFolder folder;
        std::vector<std::string> args = {command, "--seed", "0", "--count", "100000"};
        if (command == "export") {
            args.insert(args.end(), {"--out", folder.Out()});
        }
        int pipeEnds[2];
        ASSERT_EQ(::pipe(pipeEnds), 0);
        ::close(pipeEnds[0]);  // the reader is gone before the first line
        const Process process =
            RunToksCliProcess(args, folder, [&pipeEnds](posix_spawn_file_actions_t& actions) {
                posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
            });
        ::close(pipeEnds[1]);
        ASSERT_TRUE(WIFEXITED(process.status)) << "ended by signal " << WTERMSIG(process.status);
        EXPECT_EQ(WEXITSTATUS(process.status), 1);
        EXPECT_EQ(process.err, "toks-cli: seed 0\n");
    }
}
#endif

// --- help and version ----------------------------------------------------

struct HelpCase {
    std::vector<std::string> args;
    std::vector<std::string> mentions;
};

class Help : public testing::TestWithParam<HelpCase> {};

TEST_P(Help, PrintsToStandardOutputAndSucceeds) {
    const Result result = RunToks(GetParam().args);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    for (const std::string& mention : GetParam().mentions) {
        EXPECT_NE(result.out.find(mention), std::string::npos) << mention << "\n" << result.out;
    }
}

const std::vector<HelpCase> kHelpCases = {
    {{"--help"}, {"Usage: toks-cli", "riffs", "export", "--version"}},
    {{"riffs", "--help"},
     {"Usage: toks-cli riffs", "--notes", "--count", "--seed", "--first", "--style NAME",
      "classic: every chord a random root", "gallop: palm-muted gallops",
      "punk: ", "thrash: ", "syncopated: ", "doom: ", "--bars N", "1, 2 or 4 (default 2)"}},
    {{"render", "--help"}, {"Usage: toks-cli render", "--style NAME", "--bars N"}},
    {{"export", "--help"},
     {"Usage: toks-cli export", "--out", "--lines", "--seed", "--format",
      "FORMAT:{gp4,mid,musicxml}", "--style NAME", "--bars N"}},
    {{"--version"}, {"toks-cli " TOKS_VERSION "\n"}},
};

INSTANTIATE_TEST_SUITE_P(Cli, Help, testing::ValuesIn(kHelpCases),
                         [](const testing::TestParamInfo<HelpCase>& info) {
                             return RowName(info.index, Joined(info.param.args));
                         });

}  // namespace
