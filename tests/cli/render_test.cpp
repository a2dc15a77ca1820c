// toks-cli render: the WAV files of riffs, through the export's path (names,
// line checks, safe writer, exit statuses), with the SoundFont checked first.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "RunToks.h"
#include "cli/cli.h"
#include "riffs/beats.h"
#include "riffs/notation.h"
#include "saving/safe_writer.h"
#include "sound/synthesizer.h"
#include "support/TempFolder.h"
#include "support/TestSoundFont.h"

namespace {

namespace fs = std::filesystem;
using toks_test::Lines;
using toks_test::Result;
using toks_test::RunToks;

// Sets an environment variable for the life of the object; puts back what
// was there.
class EnvironmentVariable {
public:
    EnvironmentVariable(const char* name, const std::optional<std::string>& value) : name_(name) {
        // Copied into a string before Set runs, because the pointer getenv returns may stop being
        // valid once the environment changes.
        if (const char* old = std::getenv(name)) {
            old_ = old;
        }
        Set(value);
    }
    // Objects for one variable may be nested as long as they end in reverse order: a test's own
    // object puts back what the fixture set, then the fixture's puts back what was there before
    // the test.
    ~EnvironmentVariable() { Set(old_); }
    // A copy would put the old value back a second time, at the end of its own life.
    EnvironmentVariable(const EnvironmentVariable&) = delete;
    EnvironmentVariable& operator=(const EnvironmentVariable&) = delete;

private:
    // No value means the variable is removed, which is also how the destructor restores a variable
    // that was not set before.
    void Set(const std::optional<std::string>& value) {
#ifdef _WIN32
        // On Windows an empty string removes the variable, so one call serves both cases.
        _putenv_s(name_, value ? value->c_str() : "");
#else
        if (value) {
            ::setenv(name_, value->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
#endif
    }

    // Only the pointer is kept and the destructor still reads it, so the name must outlive the
    // object; the tests pass string literals.
    const char* name_;
    // Stays empty when the variable was not set at construction.
    std::optional<std::string> old_;
};

// Runs the command with a fresh folder for each test and compares the files it leaves with bytes
// rendered in this process. Out is what the command is given, Target is where a line's file is
// expected, and WavOf is what that file should hold.
class Render : public testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so a missing font is reported once,
    // by its own message.
    void SetUp() override {
        ASSERT_TRUE(fs::is_regular_file(toks_test::kTestSoundFont))
            << toks_test::kTestSoundFontMissing;
    }

    // The base of the file names, not a file itself: the riff's name and the extension are added
    // to it, as in "take(Riff4).wav".
    std::string Out() const { return (folder_ / "take").string(); }
    // Only the line's name matters here, so tests may pass just "Riff2:" and get the path of
    // take(Riff2).wav.
    fs::path Target(const std::string& line) const {
        return saving::TargetPath(folder_ / "take", riffs::RiffNameOf(line),
                                  sound::kWavFileExtension);
    }
    // The bytes the renderer in this process makes of a line.
    static std::vector<std::uint8_t> WavOf(const std::string& line,
                                           const riffs::Tuning& tuning = riffs::StandardTuning()) {
        // Made at the first call and kept for later ones, so the font is loaded once for these
        // comparisons. They therefore rely on an earlier render leaving no trace in a later one.
        static sound::Synthesizer synthesizer(toks_test::kTestSoundFont);
        // The tuning goes into both steps, reading the beats and turning them into chords; the two
        // must agree.
        const auto chords = riffs::TimedChordsOf(riffs::ReadBeats(line, tuning), tuning);
        return sound::WavFileBytes(synthesizer.Render(chords));
    }
    const std::string font_ = toks_test::kTestSoundFont.string();
    toks_test::TempFolder folder_{"toks-render-test"};
    // The tests name their SoundFont; one in the developer's environment
    // must not change what they check.
    EnvironmentVariable noChosenFont_{"TOKS_SOUNDFONT", std::nullopt};
};

// Gives the same batch options to render and to riffs. The fixed seed makes both commands generate
// the same lines, so the text printed by riffs tells which names and sounds the WAV files must
// have.
TEST_F(Render, WritesTheRiffsOfTheBatchAsTheRendererInProcessDoes) {
    TOKS_SKIP_WITHOUT_SYNTHESIZER();
    // Two riffs counted from 4 must be named Riff4 and Riff5, which shows that --first reaches the
    // file names.
    const std::vector<std::string> batch = {"--seed",  "1700000000", "--count", "2",
                                            "--notes", "3",          "--first", "4"};
    std::vector<std::string> renderArgs = {"render", "--soundfont", font_, "--out", Out()};
    renderArgs.insert(renderArgs.end(), batch.begin(), batch.end());
    std::vector<std::string> riffsArgs = {"riffs"};
    riffsArgs.insert(riffsArgs.end(), batch.begin(), batch.end());

    const Result rendered = RunToks(renderArgs);
    const std::vector<std::string> lines = Lines(RunToks(riffsArgs).out);
    ASSERT_EQ(rendered.status, 0) << rendered.err;
    // The whole error output is compared: the seed is reported even when it was given, and nothing
    // else is.
    EXPECT_EQ(rendered.err, "toks-cli: seed 1700000000\n");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(riffs::RiffNameOf(lines[0]), "Riff4");
    // Standard output holds the path of each written file, one a line, in the order of the batch.
    EXPECT_EQ(Lines(rendered.out),
              (std::vector<std::string>{Target(lines[0]).string(), Target(lines[1]).string()}));
    EXPECT_EQ(folder_.Names(), (std::vector<std::string>{"take(Riff4).wav", "take(Riff5).wav"}));
    for (const std::string& line : lines) {
        EXPECT_EQ(toks_test::ReadBytes(Target(line)), WavOf(line)) << line;
    }
}

// A riff sounds the same notes in any tuning: a drop-D take of a line
// without D sounds as the standard one does, and one with a low D sounds it
// an octave below what standard tuning reaches.
TEST_F(Render, PlaysTheChordsOfTheTuning) {
    TOKS_SKIP_WITHOUT_SYNTHESIZER();
    const std::string input = "Riff1: E(1/4) G(1/8) \nRiff2: D(1/4) \n";
    const Result result = RunToks(
        {"render", "--soundfont", font_, "--out", Out(), "--lines", "-", "--tuning", "drop-d"},
        input);
    ASSERT_EQ(result.status, 0) << result.err;
    const riffs::Tuning& dropD = *riffs::FindTuning("drop-d");
    // Riff1 has no D, so its drop-D file must equal the standard render.
    EXPECT_EQ(toks_test::ReadBytes(Target("Riff1: ")), WavOf("Riff1: E(1/4) G(1/8) "));
    EXPECT_EQ(toks_test::ReadBytes(Target("Riff2: ")), WavOf("Riff2: D(1/4) ", dropD));
    // Guards the check above: if the tuning were ignored both by the command and in this process,
    // the two would still agree, but this line would fail.
    EXPECT_NE(toks_test::ReadBytes(Target("Riff2: ")), WavOf("Riff2: D(1/4) "));
}

// The names come from the lines, so the gap between 7 and 9 stays. With no riffs generated there
// is no seed to report, and the error output must be empty.
TEST_F(Render, WritesTheLinesGivenOnStandardInput) {
    TOKS_SKIP_WITHOUT_SYNTHESIZER();
    const std::string input = "Riff7: E(1/4) G#(1/8) \nRiff9: D#(1) \n";
    const Result result =
        RunToks({"render", "--soundfont", font_, "--out", Out(), "--lines", "-"}, input);
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(folder_.Names(), (std::vector<std::string>{"take(Riff7).wav", "take(Riff9).wav"}));
    EXPECT_EQ(toks_test::ReadBytes(Target("Riff7:")), WavOf("Riff7: E(1/4) G#(1/8) "));
    EXPECT_EQ(toks_test::ReadBytes(Target("Riff9:")), WavOf("Riff9: D#(1) "));
}

TEST_F(Render, TheOptionChoosesTheSoundFontBeforeTheEnvironment) {
    TOKS_SKIP_WITHOUT_SYNTHESIZER();
    // Names a file that does not exist. If the environment won over the option, the run would end
    // with status 2, as in the missing_environment case below.
    const EnvironmentVariable chosen("TOKS_SOUNDFONT", (folder_ / "none.sf2").string());
    const Result result =
        RunToks({"render", "--soundfont", font_, "--out", Out(), "--count", "1", "--seed", "7"});
    EXPECT_EQ(result.status, 0) << result.err;
    // Without --first the numbering starts at 1.
    EXPECT_EQ(folder_.Names(), std::vector<std::string>{"take(Riff1).wav"});
}

// One way of having no usable SoundFont, and the message it must give. An absent option or
// environment leaves that source out altogether, which is not the same as an empty string: the
// empty_option case does pass --soundfont, with an empty value.
struct NoSoundFontCase {
    // Also the ending of the test's name, so it must be unique and hold only letters, digits and
    // underscores.
    std::string what;
    std::optional<std::string> option;       // --soundfont
    std::optional<std::string> environment;  // TOKS_SOUNDFONT
    // Looked for within the error output after "{dir}" is filled in, so other text may stand
    // around it.
    std::string message;
};

// GoogleTest finds this by the argument's type and prints the case's name instead of its raw
// bytes.
void PrintTo(const NoSoundFontCase& c, std::ostream* os) {
    *os << c.what;
}

class RenderWithoutSoundFont : public Render,
                               public testing::WithParamInterface<NoSoundFontCase> {};

// "{dir}" stands for the test's folder.
TEST_P(RenderWithoutSoundFont, ExitsWithStatus2NamingTheFileAndWritesNothing) {
    const NoSoundFontCase& c = GetParam();
    // Replaces the first "{dir}" only, whose length is the 5 below; no text in the cases has more
    // than one. Text without it comes back unchanged.
    const auto expand = [this](std::string text) {
        if (const auto at = text.find("{dir}"); at != std::string::npos) {
            text.replace(at, 5, folder_.path().string());
        }
        return text;
    };
    // Written for every case, not just not_a_soundfont, so the folder check at the end can expect
    // the same single file each time.
    toks_test::WriteText(folder_ / "text.sf2", "no SoundFont");
    // Must live until the runs below are over, since its destructor takes the value back.
    const EnvironmentVariable environment(
        "TOKS_SOUNDFONT", c.environment ? std::optional(expand(*c.environment)) : std::nullopt);
    // Generated riffs and riffs read from --lines alike.
    for (const std::vector<std::string>& riffs :
         {std::vector<std::string>{"--count", "2", "--seed", "1"},
          std::vector<std::string>{"--lines", "-"}}) {
        std::vector<std::string> args = {"render", "--out", Out()};
        args.insert(args.end(), riffs.begin(), riffs.end());
        if (c.option) {
            args.insert(args.end(), {"--soundfont", expand(*c.option)});
        }
        // The input is passed in both rounds, though only the second asks for it with --lines.
        const Result result = RunToks(args, "Riff1: E(1) \n");
        EXPECT_EQ(result.status, 2) << result.err;
        EXPECT_EQ(result.out, "");
        EXPECT_NE(result.err.find(expand(c.message)), std::string::npos) << result.err;
        // Only the file made above may be there: no WAV file, whichever way the riffs came.
        EXPECT_EQ(folder_.Names(), std::vector<std::string>{"text.sf2"});
    }
}

// The last argument names each test after its case, so a failure shows which font setting caused
// it.
INSTANTIATE_TEST_SUITE_P(
    Fonts, RenderWithoutSoundFont,
    testing::Values(NoSoundFontCase{"missing_option", "{dir}/none.sf2", std::nullopt,
                                    "toks-cli: The SoundFont \"{dir}/none.sf2\" does not exist.\n"},
                    NoSoundFontCase{"missing_environment", std::nullopt, "{dir}/gone.sf2",
                                    "toks-cli: The SoundFont \"{dir}/gone.sf2\" does not exist.\n"},
                    NoSoundFontCase{"not_a_soundfont", "{dir}/text.sf2", std::nullopt,
                                    "toks-cli: The file \"{dir}/text.sf2\" is not a SoundFont.\n"},
                    NoSoundFontCase{"empty_option", "", std::nullopt,
                                    "--soundfont: must not be empty"}),
    [](const auto& info) { return info.param.what; });

// Status 1 stands for a write that failed during the work, against status 2 for a request refused
// beforehand. The run goes on after the failure: Riff2 must be written in full.
TEST_F(Render, AFailedWriteIsStatus1AndTheOtherRiffsAreWritten) {
    TOKS_SKIP_WITHOUT_SYNTHESIZER();
    // A folder where the first riff's file would go.
    fs::create_directory(folder_ / "take(Riff1).wav");
    const Result result = RunToks({"render", "--soundfont", font_, "--out", Out(), "--lines", "-"},
                                  "Riff1: E(1/8) \nRiff2: A(1/8) \n");
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("could not write " + (folder_ / "take(Riff1).wav").string()),
              std::string::npos)
        << result.err;
    // The failed riff's path must not be listed, so a caller can take each printed path as a file
    // that was written.
    EXPECT_EQ(Lines(result.out), std::vector<std::string>{Target("Riff2:").string()});
    EXPECT_EQ(toks_test::ReadBytes(Target("Riff2:")), WavOf("Riff2: A(1/8) "));
}

// What is cheap to check is checked before the SoundFont is loaded: a bad
// command line or bad lines are reported alone, even with a SoundFont that
// would not load.
TEST_F(Render, BadOptionsAndLinesAreReportedBeforeTheSoundFontIsLoaded) {
    // Exists but cannot be loaded. Loading it would give the "is not a SoundFont" message, so the
    // missing word "SoundFont" below shows that the run ended earlier.
    toks_test::WriteText(folder_ / "text.sf2", "no SoundFont");
    const std::string badFont = (folder_ / "text.sf2").string();
    // In the first case the second riff would be number 2147483648, one past the largest 32-bit
    // signed value. In the second, H is not a note.
    for (const auto& [args, input] :
         {std::pair{std::vector<std::string>{"--first", "2147483647", "--count", "2"},
                    std::string()},
          std::pair{std::vector<std::string>{"--lines", "-"}, std::string("Riff1: H(1) \n")}}) {
        std::vector<std::string> all = {"render", "--soundfont", badFont, "--out", Out()};
        all.insert(all.end(), args.begin(), args.end());
        const Result result = RunToks(all, input);
        EXPECT_EQ(result.status, 2);
        EXPECT_EQ(result.err.find("SoundFont"), std::string::npos) << result.err;
    }
}

// The practice take as a WAV file: the window's loop, tempo and clicks.
TEST_F(Render, ThePracticeOptionsWriteThePracticeTake) {
    TOKS_SKIP_WITHOUT_SYNTHESIZER();
    const std::string line = "Riff1: E(1/4) G#(1/8) A(1/2) ";
    const Result result = RunToks({"render", "--soundfont", font_, "--out", Out(), "--lines", "-",
                                   "--tempo", "80", "--repeat", "4", "--count-in", "--metronome"},
                                  line + "\n");
    ASSERT_EQ(result.status, 0) << result.err;
    sound::Synthesizer synthesizer(toks_test::kTestSoundFont);
    // The four values are tempo, repeats, count-in and metronome, matching the arguments above.
    // There are no drums or bass here, so riffTicks keeps its default, unlike in the next test.
    EXPECT_EQ(toks_test::ReadBytes(Target(line)),
              sound::WavFileBytes(synthesizer.RenderPractice(
                  riffs::TimedChordsOf(riffs::ReadBeats(line)), {80, 4, true, true})));
}

// The band, the count-in's bars, the metronome's subdivisions and the mixer
// are the take's options, as the Practice window's: the file is the render
// of those options.
TEST_F(Render, TheBandAndTheMixerWriteTheTakeOfTheirOptions) {
    TOKS_SKIP_WITHOUT_SYNTHESIZER();
    const std::string line = "Riff1: E(1/8) G(1/4) A(1/2) D#(1/8) ";
    struct Case {
        std::vector<std::string> args;
        sound::PracticeOptions options;
    };
    // Each set of options is built by hand to mirror one list of arguments in cases below; change
    // the two together.
    sound::PracticeOptions halfTime{70, 2, true, true};
    // The backing is the drum feel, then whether the bass plays, here true for --bass.
    halfTime.backing = {riffs::FindDrumFeel("half-time"), true};
    // Clicks in eighths are two to a beat; the sixteenths further down are four.
    halfTime.clicksPerBeat = 2;
    halfTime.mix.guitar.muted = true;
    halfTime.mix.click.volume = 60;
    // Has no --repeat among its arguments, so the 1 here is also a check of the default, and false
    // stands for the absent --metronome.
    sound::PracticeOptions gallop{150, 1, true, false};
    gallop.countInBars = 2;
    gallop.backing = {riffs::FindDrumFeel("gallop"), false};
    gallop.mix.drums.volume = 40;
    gallop.mix.guitar.volume = 80;
    sound::PracticeOptions sixteenths{100, 1, false, true};
    sixteenths.clicksPerBeat = 4;
    // Sets the bass alone, so this case covers a backing without a drum feel.
    sixteenths.backing.bass = true;
    sixteenths.mix.click.muted = true;
    const Case cases[] = {
        {{"--tempo", "70", "--repeat", "2", "--count-in", "--metronome", "--clicks", "eighths",
          "--drums", "half-time", "--bass", "--mute", "guitar", "--volume", "click=60"},
         halfTime},
        {{"--tempo", "150", "--count-in", "--count-in-bars", "2", "--drums", "gallop", "--volume",
          "drums=40", "--volume", "guitar=80"},
         gallop},
        {{"--tempo", "100", "--metronome", "--clicks", "sixteenths", "--bass", "--mute", "click"},
         sixteenths},
    };
    sound::Synthesizer synthesizer(toks_test::kTestSoundFont);
    const std::vector<riffs::Beat> beats = riffs::ReadBeats(line);
    // Taken by copy because riffTicks is filled in below and cases is const.
    for (Case c : cases) {
        // The second argument is the tempo, which differs in each case and so tells them apart in
        // a failure.
        SCOPED_TRACE(c.args[1]);
        std::vector<std::string> args = {"render", "--soundfont", font_, "--out",
                                         Out(),    "--lines",     "-"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const Result result = RunToks(args, line + "\n");
        ASSERT_EQ(result.status, 0) << result.err;
        // The riff's length has no option of its own; it is worked out from the beats. Here 1/8,
        // 1/4, 1/2 and 1/8 add up to one whole note.
        c.options.riffTicks = riffs::TicksOfBeats(beats);
        EXPECT_EQ(toks_test::ReadBytes(Target(line)),
                  sound::WavFileBytes(
                      synthesizer.RenderPractice(riffs::TimedChordsOf(beats), c.options)));
    }
}

TEST_F(Render, PracticeValuesOutOfRangeAreRefusedAndNothingIsWritten) {
    // The option at fault stands first in each list, because the check below looks for bad[0] in
    // the message. Numbers are tried on both sides of their ranges, such as tempo 29 and 301. Some
    // values are fine but lack their partner: --count-in-bars 2 needs --count-in, and --clicks
    // eighths needs --metronome. The first list spells out its type so that the plain braces after
    // it can be converted.
    for (const std::vector<std::string>& bad : {std::vector<std::string>{"--tempo", "29"},
                                                {"--tempo", "301"},
                                                {"--tempo", "fast"},
                                                {"--repeat", "0"},
                                                {"--repeat", "65"},
                                                {"--repeat", "-1"},
                                                {"--count-in-bars", "3", "--count-in"},
                                                {"--count-in-bars", "2"},
                                                {"--clicks", "eighths"},
                                                {"--clicks", "triplets", "--metronome"},
                                                {"--drums", "jazz"},
                                                {"--volume", "click=101"},
                                                {"--volume", "click=-1"},
                                                {"--volume", "click"},
                                                {"--volume", "voice=50"},
                                                {"--mute", "voice"}}) {
        std::vector<std::string> args = {"render", "--soundfont", font_, "--out",
                                         Out(),    "--count",     "1"};
        args.insert(args.end(), bad.begin(), bad.end());
        const Result result = RunToks(args);
        EXPECT_EQ(result.status, 2) << bad[0];
        EXPECT_NE(result.err.find(bad[0]), std::string::npos) << result.err;
        // The folder is shared by all the runs of the loop, so a file left by one would show up
        // here.
        EXPECT_TRUE(folder_.Names().empty());
    }
}

TEST_F(Render, BadLinesAreRefusedBeforeAnyFileIsWritten) {
    const Result result = RunToks({"render", "--soundfont", font_, "--out", Out(), "--lines", "-"},
                                  "Riff1: E(1/8) \nRiff2: H(1/8) \n");
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.err.find("line 2"), std::string::npos) << result.err;
    EXPECT_TRUE(folder_.Names().empty());
}

}  // namespace
