// toks-cli library and vary, in process, each test with a library file of
// its own (TOKS_LIBRARY): riffs added with the choice they were made in,
// listed as text and JSON, exported as the export command writes files,
// removed; refusals that change nothing; variations as the window walks
// them.
#include <gtest/gtest.h>
#include <algorithm>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "RunToks.h"
#include "formats/formats.h"
#include "library/library.h"
#include "riffs/generator.h"
#include "riffs/variation.h"
#include "support/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using toks_test::Lines;
using toks_test::Result;
using toks_test::RunToks;

// Gives each test a fresh temporary folder and points TOKS_LIBRARY at a library file inside it, so
// commands run in process by RunToks and the test's own Library::Open calls reach the same file.
// Tests can therefore prepare the library directly, run a command, then read back what was stored.
// The variable belongs to the whole process, which is why its earlier value is taken at
// construction and put back in TearDown.
class LibraryCommand : public testing::Test {
protected:
    // Names the library but does not create it; the first test relies on the file being absent at
    // its start.
    void SetUp() override { Point(file_.string()); }
    void TearDown() override { Point(old_); }

    // nullopt means the variable was not set at all, so on POSIX it is removed again rather than
    // left behind as an empty value.
    static void Point(const std::optional<std::string>& value) {
#ifdef _WIN32
        _putenv_s("TOKS_LIBRARY", value ? value->c_str() : "");
#else
        if (value) {
            ::setenv("TOKS_LIBRARY", value->c_str(), 1);
        } else {
            ::unsetenv("TOKS_LIBRARY");
        }
#endif
    }

    // Each call overwrites the same lines.txt, so a path from an earlier call then reads the newer
    // lines. Run the command that needs the first contents before calling this again.
    std::string WriteLines(const std::vector<std::string>& lines) const {
        std::string text;
        for (const std::string& line : lines) {
            text += line + "\n";
        }
        const fs::path file = folder_ / "lines.txt";
        toks_test::WriteText(file, text);
        return file.string();
    }
    // Opens the file anew on each call, so it reports what a command really stored. Opening
    // creates a library where there is none, so a test that cares whether the file exists must
    // check that first.
    std::vector<library::RiffRow> Kept() const {
        auto opened = library::Library::Open(file_);
        EXPECT_TRUE(opened.ok()) << opened.detail;
        return opened.value->ReadAll().value;
    }

    toks_test::TempFolder folder_{"toks-cli-library"};
    // Must stay below folder_: members are initialised in declaration order and this path is built
    // from the folder.
    const fs::path file_ = folder_ / "library.sqlite3";
    // Runs before SetUp changes the variable. The text is copied into a string because the pointer
    // from getenv may not survive a later setenv.
    std::optional<std::string> old_ = std::getenv("TOKS_LIBRARY") != nullptr
                                          ? std::optional<std::string>(std::getenv("TOKS_LIBRARY"))
                                          : std::nullopt;
};

// The trailing space belongs to the stored line: Line(), the JSON and the exporters keep it, the
// plain listing drops it. The numbers 3, 7 and 12 differ from the ids 1, 2 and 3 the riffs
// receive, so a mix-up of name and id shows.
const std::vector<std::string> kLines = {"Riff3: E(1/4) G#(1/8) A(1) D#(1/2) ", "Riff7: C(1/8) ",
                                         "Riff12: F(1) F#(1/2) "};

TEST_F(LibraryCommand, AddsListsExportsAndRemovesKeptRiffs) {
    // Reading a library that is not there makes none.
    Result listed = RunToks({"library", "list"});
    EXPECT_EQ(listed.status, 0);
    EXPECT_EQ(listed.out, "");
    EXPECT_FALSE(fs::exists(file_));

    const std::string lines = WriteLines(kLines);
    // The note carries a tab, quotes and a newline to exercise the escaping of both list forms
    // below. Options are given once and apply to each line added, which is why the tags are
    // checked on the third riff.
    const Result added = RunToks(
        {"library", "add", "--lines", lines, "--tuning", "drop-d", "--scale", "blues", "--key",
         "Bb", "--note", "tab\there \"quoted\"\nnext", "--tag", "doom", "--tag", "медленно"});
    ASSERT_EQ(added.status, 0) << added.err;
    EXPECT_EQ(added.out,
              "1\tRiff3: E(1/4) G#(1/8) A(1) D#(1/2)\n2\tRiff7: C(1/8)\n"
              "3\tRiff12: F(1) F#(1/2)\n");
    const std::vector<library::RiffRow> kept = Kept();
    ASSERT_EQ(kept.size(), 3u);
    EXPECT_EQ(kept[0].riff.Line(), kLines[0]);
    EXPECT_EQ(kept[0].riff.tuning, "drop-d");
    EXPECT_EQ(kept[0].riff.scale, "blues");
    // A flat key is stored under its sharp name: Bb goes in, A# comes out.
    EXPECT_EQ(kept[0].riff.key, "A#");
    EXPECT_EQ(kept[0].riff.style, "classic");
    // With no --style the riff is classic, which has no bar count; the next test shows --bars
    // being refused for it.
    EXPECT_EQ(kept[0].riff.bars, std::nullopt);
    EXPECT_EQ(kept[0].riff.keptAt, toks_test::kClockSeconds);
    EXPECT_EQ(kept[2].riff.tags, (std::vector<std::string>{"doom", "медленно"}));

    // Kept once per tuning: again in drop D nothing new, in E standard anew.
    Result again = RunToks({"library", "add", "--lines", lines, "--tuning", "drop-d"});
    EXPECT_EQ(again.status, 0);
    // A riff already kept is still printed with its existing id and the status stays 0; the notice
    // goes to stderr.
    EXPECT_EQ(Lines(again.out).front(), "1\tRiff3: E(1/4) G#(1/8) A(1) D#(1/2)");
    EXPECT_NE(again.err.find("line 1: Riff3 is kept already, as 1"), std::string::npos);
    // "-" reads the lines from the second argument of RunToks. No tuning is named, so C(1/8) goes
    // in under e-standard as id 4, beside id 2 in drop-d.
    EXPECT_EQ(RunToks({"library", "add", "--lines", "-", "--style", "gallop"}, kLines[1]).status,
              0);
    ASSERT_EQ(Kept().size(), 4u);
    EXPECT_EQ(Kept()[3].riff.bars, 2);  // a style counted in bars: two unless told

    listed = RunToks({"library", "list"});
    ASSERT_EQ(listed.status, 0) << listed.err;
    const std::vector<std::string> rows = Lines(listed.out);
    // The inner find gives the tab after the id and the outer one the tab after the line, so the
    // substring is the first two columns.
    ASSERT_EQ(rows.size(), 4u);
    // id, line, tuning, style, kept, best, time, tags, note; on one line.
    EXPECT_EQ(rows[0].substr(0, rows[0].find('\t', rows[0].find('\t') + 1)),
              "1\tRiff3: E(1/4) G#(1/8) A(1) D#(1/2)");
    EXPECT_NE(rows[0].find("\tdrop-d\tclassic\t"), std::string::npos);
    // With no take logged, the best tempo is a dash and the time zero. Tabs and newlines become
    // backslash escapes, while quotes stay as they are because this form does not quote its
    // fields.
    EXPECT_NE(rows[0].find("\t-\t0:00:00\tdoom,медленно\ttab\\there \"quoted\"\\nnext"),
              std::string::npos)
        << rows[0];
    EXPECT_NE(rows[3].find("\te-standard\tgallop\t"), std::string::npos);

    const Result json = RunToks({"library", "list", "--json"});
    ASSERT_EQ(json.status, 0);
    EXPECT_EQ(json.out.front(), '[');
    EXPECT_NE(
        json.out.find("{\"id\": 1, \"name\": \"Riff3\", \"line\": \"Riff3: E(1/4) G#(1/8) "
                      "A(1) D#(1/2) \", \"tuning\": \"drop-d\", \"scale\": \"blues\", "
                      "\"key\": \"A#\", \"style\": \"classic\", \"bars\": null, \"keptAt\": " +
                      std::to_string(toks_test::kClockSeconds)),
        std::string::npos)
        << json.out;
    EXPECT_NE(json.out.find("\"note\": \"tab\\there \\\"quoted\\\"\\nnext\", \"tags\": [\"doom\", "
                            "\"медленно\"]"),
              std::string::npos);
    EXPECT_NE(json.out.find("\"bars\": 2"), std::string::npos);
    EXPECT_EQ(json.out.substr(json.out.size() - 4), "}\n]\n");

    // Every riff in its own tuning; the two Riff7 told apart by their ids.
    const formats::Format& midi = *formats::Find("mid");
    // A stem, not a file name: the riff's name in brackets and the extension are appended, giving
    // take(Riff3).mid. The id is added where two exported riffs share a name.
    const std::string out = (folder_ / "take").string();
    const Result exported = RunToks({"library", "export", "--format", "mid", "--out", out});
    ASSERT_EQ(exported.status, 0) << exported.err;
    EXPECT_EQ(Lines(exported.out).size(), 4u);
    EXPECT_EQ(toks_test::ReadBytes(folder_ / "take(Riff3).mid"),
              midi.bytesOf(kLines[0], {120, riffs::FindTuning("drop-d")}));
    EXPECT_TRUE(fs::exists(folder_ / "take(Riff7-id2).mid"));
    EXPECT_TRUE(fs::exists(folder_ / "take(Riff7-id4).mid"));
    // An id given twice is exported once, and without --format the default format is used, here
    // with the extension gp4.
    const Result one =
        RunToks({"library", "export", "--out", out + "-one", "--id", "3", "--id", "3"});
    EXPECT_EQ(one.status, 0);
    EXPECT_EQ(one.out, (folder_ / "take-one(Riff12).gp4").string() + "\n");
    EXPECT_EQ(toks_test::ReadBytes(folder_ / "take-one(Riff12).gp4"),
              formats::Default().bytesOf(kLines[2], {120, riffs::FindTuning("drop-d")}));

    // Removing: every id is checked first; the riff goes, its history stays.
    library::Take take;
    // History is found by the full text of the line, trailing space included, not by id. That is
    // how HistoryOf can still answer 150 after id 3 is removed.
    take.notes = kLines[2];
    take.startedAt = 1'700'000'000;
    take.AddPass(150);
    ASSERT_TRUE(library::Library::Open(file_).value->LogTake(take).ok());
    // The valid id comes first on purpose: removing while walking the arguments would lose riff 3
    // before 99 is found unknown.
    const Result refused = RunToks({"library", "remove", "--id", "3", "--id", "99"});
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(refused.err, "toks-cli: no kept riff has the id 99; nothing is removed\n");
    EXPECT_EQ(Kept().size(), 4u);
    const Result removed = RunToks({"library", "remove", "--id", "3"});
    EXPECT_EQ(removed.status, 0);
    EXPECT_EQ(removed.out, "3\tRiff12: F(1) F#(1/2)\n");
    EXPECT_EQ(Kept().size(), 3u);
    EXPECT_EQ(library::Library::Open(file_).value->HistoryOf(kLines[2]).value.summary.bestTempo,
              150);
}

TEST_F(LibraryCommand, RefusesWhatItCannotDoAndChangesNothing) {
    const std::string lines = WriteLines(kLines);
    // The first line is valid and the second has an unknown note, so keeping lines one by one
    // while reading would leave Riff1 behind.
    const std::string bad = (folder_ / "bad.txt").string();
    toks_test::WriteText(bad, "Riff1: E(1/4) \nRiff2: H(1/4) \n");
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    // The order matters: the export and remove cases expect an empty library, which holds because
    // each add before them is refused. Messages are fragments searched for in stderr.
    for (const Case& c : {
             Case{{"library", "add", "--lines", bad}, "bad.txt: line 2: "},
             Case{{"library", "add", "--lines", lines, "--bars", "2"}, "--bars is for a style"},
             Case{{"library", "add", "--lines", lines, "--style", "doom", "--bars", "3"},
                  "--bars must be 1, 2 or 4"},
             Case{{"library", "add", "--lines", lines, "--key", "E"}, "--key requires --scale"},
             Case{{"library", "add", "--lines", lines, "--tag", "two\nlines"},
                  "the library does not take that text"},
             Case{{"library", "export", "--out", (folder_ / "take").string()},
                  "the library holds no riffs"},
             Case{{"library", "export", "--out", (folder_ / "take").string(), "--id", "1"},
                  "no kept riff has the id 1"},
             Case{{"library", "remove", "--id", "1"}, "no kept riff has the id 1"},
             Case{{"library"}, "A subcommand is required"},
             Case{{"vary", "--lines", bad}, "bad.txt: line 2: "},
             Case{{"vary", "--lines", lines, "--count", "1001"}, "--count"},
         }) {
        SCOPED_TRACE(c.args.back());
        const Result result = RunToks(c.args);
        EXPECT_EQ(result.status, 2);
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
        EXPECT_EQ(result.out, "");
        // The existence check comes first because Kept() would itself create the missing file.
        EXPECT_TRUE(!fs::exists(file_) || Kept().empty());
    }
    // The whole folder is compared, so a stray export would show. The library file is there
    // because a refused command may create it, but it holds no riffs.
    EXPECT_EQ(toks_test::TempFolder::NamesIn(folder_.path()),
              (std::vector<std::string>{"bad.txt", "library.sqlite3", "lines.txt"}));

    // A file that is no library is told and left as it is.
    const std::string text = "no library\n";
    toks_test::WriteText(file_, text);
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"library", "list"},
          std::vector<std::string>{"library", "add", "--lines", lines}}) {
        const Result result = RunToks(args);
        EXPECT_EQ(result.status, 2);
        // rfind with position 0 matches at the start alone, so this checks that the message begins
        // with this text.
        EXPECT_EQ(
            result.err.rfind(
                "toks-cli: the library " + file_.string() + ": the file is not a TOKS library", 0),
            0u)
            << result.err;
    }
    EXPECT_EQ(toks_test::ReadBytes(file_), std::vector<std::uint8_t>(text.begin(), text.end()));
}

// The library file may have been changed by another program: a kept riff
// that is no riff line is told before any file is written, and one whose
// name would lead out of the chosen folder writes nothing there or beside.
TEST_F(LibraryCommand, ExportRefusesAKeptRiffThatIsNoRiffLine) {
    // This folder makes the escape possible: out/take(x)/../../escaped().gp4 leads to
    // escaped().gp4 beside "out". Without it POSIX could not resolve the path, and the test would
    // pass even if the name were used unchecked.
    fs::create_directories(folder_ / "out" / "take(x)");
    const std::string out = (folder_ / "out" / "take").string();
    struct Case {
        std::string name;
        std::string notes;
        std::string problem;
    };
    // The first has sound notes and a name that is a path, the second an unknown note, the third
    // known notes but too great a length.
    for (const Case& c : {
             Case{"x)/../../escaped(", "E(1/4) ", "the riff of id "},
             Case{"Riff1", "H(1/4) G(1/8) ", "unknown note name"},
             Case{"Riff2", "C(1)x16 C(1)x16 ", "longer than 16 bars"},
         }) {
        SCOPED_TRACE(c.name + ": " + c.notes);
        // Leaves each case with one riff in a new library, so the refusal cannot come from the
        // case before.
        fs::remove(file_);
        library::KeptRiff kept;
        kept.name = c.name;
        kept.notes = c.notes;
        kept.tuning = "e-standard";
        kept.scale = "all";
        kept.key = "E";
        kept.style = "classic";
        {
            // Keep stores these fields without checking that they form a riff line, which the add
            // command would refuse. The inner scope closes the library before the command opens
            // it.
            auto opened = library::Library::Open(file_);
            ASSERT_TRUE(opened.ok()) << opened.detail;
            ASSERT_TRUE(opened.value->Keep(kept).ok());
        }
        const Result result = RunToks({"library", "export", "--out", out});
        EXPECT_EQ(result.status, 2);
        EXPECT_NE(result.err.find(c.problem), std::string::npos) << result.err;
        EXPECT_NE(result.err.find("nothing is written"), std::string::npos) << result.err;
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(toks_test::TempFolder::NamesIn(folder_ / "out"),
                  std::vector<std::string>{"take(x)"});
        EXPECT_TRUE(fs::is_empty(folder_ / "out" / "take(x)"));
    }
    // Looks one level above the chosen folder, where the first case's file would land.
    EXPECT_EQ(toks_test::TempFolder::NamesIn(folder_.path()),
              (std::vector<std::string>{"library.sqlite3", "out"}));
}

// What another program wrote into the library's text fields cannot break
// the list into more columns or lines, nor reach the terminal as a command.
TEST_F(LibraryCommand, TheListShowsEveryFieldOnItsLineWhateverTheFileHolds) {
    library::KeptRiff kept;
    kept.name = "Riff1";
    kept.notes = "E(1/4) ";
    // A raw tab here would add a column, and the newline in the note below would add a line.
    kept.tuning = "drop-d\tx";
    kept.scale = "all";
    kept.key = "E";
    // Escape, "]0;", text and bell form the sequence that sets a terminal's window title, so
    // printing it raw would act on the terminal.
    kept.style = "gallop\x1b]0;title\x07";
    kept.note = "a\nb";
    {
        auto opened = library::Library::Open(file_);
        ASSERT_TRUE(opened.ok()) << opened.detail;
        ASSERT_TRUE(opened.value->Keep(kept).ok());
    }
    const Result listed = RunToks({"library", "list"});
    EXPECT_EQ(listed.status, 0) << listed.err;
    const std::vector<std::string> lines = Lines(listed.out);
    ASSERT_EQ(lines.size(), 1u) << listed.out;
    // Nine columns, from id to note, are parted by eight tabs; a ninth tab would mean one leaked
    // from a field.
    EXPECT_EQ(std::count(lines[0].begin(), lines[0].end(), '\t'), 8) << lines[0];
    EXPECT_EQ(lines[0].find('\x1b'), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("drop-d\\tx"), std::string::npos) << lines[0];
}

#ifndef _WIN32
// A library that may be read but not written is listed; adding is refused
// with status 1, the library being fine.
TEST_F(LibraryCommand, AReadOnlyLibraryIsListedButNotWritten) {
    ASSERT_EQ(RunToks({"library", "add", "--lines", WriteLines({kLines[0]})}).status, 0);
    fs::permissions(file_,
                    fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    EXPECT_EQ(Lines(RunToks({"library", "list"}).out).size(), 1u);
    const Result added = RunToks({"library", "add", "--lines", WriteLines({kLines[1]})});
    EXPECT_EQ(added.status, 1);
    EXPECT_NE(added.err.find("read-only"), std::string::npos) << added.err;
    // Writing is allowed again before Kept() opens the file, so the count does not depend on how a
    // read-only library opens.
    fs::permissions(file_, fs::perms::owner_write, fs::perm_options::add);
    EXPECT_EQ(Kept().size(), 1u);
}
#endif

// vary walks as the window's "Вариация": steps 1 to N from each line, each
// a change further, numbered after the largest number, the seed told.
TEST_F(LibraryCommand, VaryPrintsEachLinesWalkNumberedAfterTheLargest) {
    const std::string lines = WriteLines(kLines);
    const Result varied = RunToks({"vary", "--lines", lines, "--count", "3", "--seed", "6"});
    ASSERT_EQ(varied.status, 0) << varied.err;
    // The seed goes to stderr, leaving stdout with riff lines alone, which can be fed to another
    // command.
    EXPECT_EQ(varied.err, "toks-cli: seed 6\n");
    std::vector<std::string> expected;
    // One past the largest number, 12. With three steps a line, Riff3 gives 13 to 15, Riff7 16 to
    // 18 and Riff12 19 to 21; each walk starts from the same seed 6.
    std::int32_t next = 13;
    for (const std::string& line : kLines) {
        for (const riffs::Variation& step : riffs::WalkVariations(line, next, 6, 3).steps) {
            expected.push_back(step.line);
        }
        next += 3;
    }
    EXPECT_EQ(Lines(varied.out), expected);
    // Step k is what "Вариация" pressed k times gives.
    EXPECT_EQ(expected[2], riffs::VaryRiff(kLines[0], 15, 6, 3).variation->line);

    // The clock seeds it when no seed is given; the scale and style are the
    // recipe's.
    const Result clocked = RunToks({"vary", "--lines", "-", "--scale", "minor-pentatonic", "--key",
                                    "A", "--style", "doom", "--tuning", "drop-d"},
                                   kLines[0]);
    EXPECT_EQ(clocked.err, "toks-cli: seed " + std::to_string(toks_test::kClockSeconds) + "\n");
    // The same choices as the options above: scale and key together make the note pool, then
    // tuning and style.
    const riffs::VariationRecipe recipe{
        riffs::NotePool(*riffs::FindScale("minor-pentatonic"), riffs::FindKey("A")),
        riffs::FindTuning("drop-d"), riffs::FindStyle("doom")};
    // With no --count one variation is printed. The single input line is Riff3, so its number is
    // 4, and the step is 1.
    EXPECT_EQ(
        clocked.out,
        riffs::VaryRiff(kLines[0], 4, toks_test::kClockSeconds, 1, recipe).variation->line + "\n");
}

}  // namespace
