// The tuning, the key and scale, and the style and bars chosen in the
// "Строй, лад и ритм" dialog: kept between runs, and used by everything done
// with a line from then on.
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QSettings>

#include <filesystem>
#include <set>

#include "ShellFixture.h"
#include "gp4/song_file.h"
#include "midi/midi_file.h"
#include "musicxml/musicxml_file.h"
#include "riffs/beats.h"
#include "riffs/notation.h"
#include "shell/Practice.h"
#include "shell/RiffList.h"
#include "shell/TabView.h"
#include "shell/TuningDialog.h"
#include "shell/UserSettings.h"
#include "tab/tab.h"

#ifdef TOKS_HAVE_CLI
#include <sstream>

#include "cli/cli.h"
#endif

using toks_test::ReadBytes;

namespace {

// Returns the library's own entry, not a copy, because a RiffChoice holds a pointer to its tuning.
const riffs::Tuning& DropD() {
    return *riffs::FindTuning("drop-d");
}

RiffChoice DropDInAMinorPentatonic() {
    RiffChoice choice;
    choice.tuning = &DropD();
    choice.scale = riffs::FindScale("minor-pentatonic");
    choice.key = riffs::FindKey("A");
    return choice;
}

class Tuning : public SavingTest {
protected:
    Tuning() : SavingTest("toks-tuning") {}
    void SetUp() override {
        std::filesystem::remove_all(UserSettingsFile().parent_path());
        SavingTest::SetUp();
    }
    void TearDown() override {
        SavingTest::TearDown();
        std::filesystem::remove_all(UserSettingsFile().parent_path());
    }
};

TEST_F(Tuning, TheDialogShowsTheChoiceAndGivesWhatIsPicked) {
    TTuningDialog dialog(Form1, DropDInAMinorPentatonic());
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Строй, лад и ритм"));
    EXPECT_EQ(dialog.TuningBox->count(), static_cast<int>(riffs::kTunings.size()));
    EXPECT_EQ(dialog.TuningBox->currentText(), QStringLiteral("Drop D (D A D G B E)"));
    EXPECT_EQ(dialog.ScaleBox->currentText(), QStringLiteral("Минорная пентатоника"));
    EXPECT_EQ(dialog.KeyBox->currentText(), QStringLiteral("A"));
    EXPECT_TRUE(dialog.KeyBox->isEnabled());
    EXPECT_TRUE(dialog.Choice() == DropDInAMinorPentatonic());

    // All notes have no key note.
    dialog.ScaleBox->setCurrentIndex(0);
    EXPECT_FALSE(dialog.KeyBox->isEnabled());
    dialog.TuningBox->setCurrentIndex(0);
    EXPECT_EQ(dialog.Choice().tuning, &riffs::StandardTuning());
    EXPECT_EQ(dialog.Choice().scale, &riffs::AllNotes());
    EXPECT_TRUE(dialog.Choice().Pool().IsAllNotes());
}

QString Text(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

TEST_F(Tuning, TheDialogOffersTheStylesWithTheirSummariesAndBars) {
    TTuningDialog dialog(Form1, RiffChoice{});
    QStringList captions;
    for (int i = 0; i < dialog.StyleBox->count(); ++i) {
        captions << dialog.StyleBox->itemText(i);
    }
    EXPECT_EQ(captions, (QStringList{QStringLiteral("Классический"), QStringLiteral("Галоп"),
                                     QStringLiteral("Панк"), QStringLiteral("Трэш"),
                                     QStringLiteral("Синкопы"), QStringLiteral("Дум")}));
    QStringList bars;
    for (int i = 0; i < dialog.BarsBox->count(); ++i) {
        bars << dialog.BarsBox->itemText(i);
    }
    EXPECT_EQ(bars, (QStringList{"1", "2", "4"}));
    EXPECT_EQ(dialog.StyleNote->text(),
              QStringLiteral("В стилях длина риффа — такты; «Количетсво нот:» действует только в "
                             "классическом стиле."));

    // The classic style by default, its riffs counted in notes: the bars
    // are greyed, at two.
    EXPECT_EQ(dialog.StyleBox->currentIndex(), 0);
    EXPECT_EQ(dialog.StyleSummary->text(), Text(riffs::ClassicStyle().summary));
    EXPECT_EQ(dialog.BarsBox->currentText(), QStringLiteral("2"));
    EXPECT_FALSE(dialog.BarsBox->isEnabled());

    // Each style shows its summary, and the dialog keeps its size meanwhile.
    const QSize size = dialog.sizeHint();
    for (std::size_t i = 0; i < riffs::kStyles.size(); ++i) {
        dialog.StyleBox->setCurrentIndex(static_cast<int>(i));
        SCOPED_TRACE(std::string(riffs::kStyles[i].id));
        EXPECT_EQ(dialog.StyleSummary->text(), Text(riffs::kStyles[i].summary));
        EXPECT_EQ(dialog.BarsBox->isEnabled(), i != 0);
        EXPECT_EQ(dialog.Choice().style, &riffs::kStyles[i]);
        EXPECT_EQ(dialog.sizeHint(), size);
    }

    // Picked, then shown again as picked, with the tuning, scale and key.
    RiffChoice gallop = DropDInAMinorPentatonic();
    gallop.style = riffs::FindStyle("gallop");
    gallop.bars = 4;
    dialog.StyleBox->setCurrentIndex(1);
    dialog.BarsBox->setCurrentIndex(2);
    dialog.TuningBox->setCurrentText(QStringLiteral("Drop D (D A D G B E)"));
    dialog.ScaleBox->setCurrentText(QStringLiteral("Минорная пентатоника"));
    dialog.KeyBox->setCurrentText(QStringLiteral("A"));
    EXPECT_TRUE(dialog.Choice() == gallop);
    TTuningDialog again(Form1, gallop);
    EXPECT_TRUE(again.Choice() == gallop);
    EXPECT_TRUE(again.BarsBox->isEnabled());
    // Back in the classic style the bars wait, greyed, for the next style.
    again.StyleBox->setCurrentIndex(0);
    EXPECT_EQ(again.Choice().bars, 4);
    EXPECT_FALSE(again.BarsBox->isEnabled());
}

TEST_F(Tuning, TheChoiceIsKeptBetweenRunsAndAnUnknownOneIsTheDefault) {
    EXPECT_TRUE(LoadRiffChoice() == RiffChoice{});
    Form1->SetChoice(DropDInAMinorPentatonic());
    EXPECT_TRUE(LoadRiffChoice() == DropDInAMinorPentatonic());
    // The next run's window starts with it.
    Application->DestroyForms();
    Application->CreateForms();
    EXPECT_TRUE(Form1->Choice() == DropDInAMinorPentatonic());

    // The style and the bars are kept beside them.
    RiffChoice gallop = DropDInAMinorPentatonic();
    gallop.style = riffs::FindStyle("gallop");
    gallop.bars = 4;
    Form1->SetChoice(gallop);
    EXPECT_TRUE(LoadRiffChoice() == gallop);

    // A setting edited by hand, or from a later version, is not taken.
    toks_test::WriteText(UserSettingsFile(),
                         "[riffs]\ntuning=drop-z\nscale=lydian\nkey=H\nstyle=polka\nbars=3\n");
    EXPECT_TRUE(LoadRiffChoice() == RiffChoice{});
    toks_test::WriteText(UserSettingsFile(), "[riffs]\nstyle=doom\nbars=44\n");
    EXPECT_EQ(LoadRiffChoice().style, riffs::FindStyle("doom"));
    EXPECT_EQ(LoadRiffChoice().bars, riffs::kDefaultBars);
    // A key written by hand is read without regard to case.
    toks_test::WriteText(UserSettingsFile(), "[riffs]\nscale=major\nkey=bb\n");
    EXPECT_EQ(LoadRiffChoice().key, riffs::FindKey("A#"));
}

// The settings file QSettings wrote in earlier versions is read, and
// QSettings reads the one written now, with anything else it holds.
TEST_F(Tuning, SettingsOfEarlierVersionsAreReadAndTheyReadOurs) {
    const QString file = QString::fromStdU16String(UserSettingsFile().u16string());
    {
        QSettings earlier(file, QSettings::IniFormat);
        earlier.setValue("riffs/tuning", "drop-d");
        earlier.setValue("riffs/scale", "minor-pentatonic");
        earlier.setValue("riffs/key", "A");
        earlier.setValue("later/text", " a; b, \"c\" \\ \t\x01 Рифф @x");
        earlier.setValue("later/number", 42);
    }
    QString problem;
    EXPECT_TRUE(LoadRiffChoice(&problem) == DropDInAMinorPentatonic());
    EXPECT_TRUE(problem.isEmpty());

    RiffChoice changed = DropDInAMinorPentatonic();
    changed.key = riffs::FindKey("C#");
    ASSERT_TRUE(StoreRiffChoice(changed, &problem)) << problem.toStdString();
    const QSettings read(file, QSettings::IniFormat);
    EXPECT_EQ(read.status(), QSettings::NoError);
    EXPECT_EQ(read.value("riffs/key").toString(), QStringLiteral("C#"));
    EXPECT_EQ(read.value("riffs/tuning").toString(), QStringLiteral("drop-d"));
    EXPECT_EQ(read.value("later/text").toString(),
              QStringLiteral(" a; b, \"c\" \\ \t\x01 Рифф @x"));
    EXPECT_EQ(read.value("later/number").toInt(), 42);
    EXPECT_TRUE(LoadRiffChoice() == changed);
}

TEST_F(Tuning, NewRiffsKeepToTheScaleAndTheLinesAlreadyThereStay) {
    Form1->SetChoice(DropDInAMinorPentatonic());
    Generate("5");
    const QStringList lines = Lines();
    ASSERT_EQ(lines.size(), 10);
    EXPECT_EQ(lines.mid(0, 5), kFiveLines);
    // Semitones above E: E is 0, G 3, A 5, C 8 and D 10. Frets of a beat are counted from E even
    // with Drop D chosen. The old lines are exempt: Riff5 has a C#, which is outside this scale.
    const std::set<int> aMinorPentatonic = {5, 8, 10, 0, 3};  // A C D E G from E
    for (const QString& line : lines.mid(5)) {
        for (const riffs::Beat& beat : riffs::ReadBeats(line.toStdString())) {
            EXPECT_TRUE(aMinorPentatonic.contains(beat.fret)) << line.toStdString();
        }
    }
}

TEST_F(Tuning, SaveCopyAndPracticeUseTheTuning) {
    Form1->SetChoice(DropDInAMinorPentatonic());
    Select({0, 4});
    ChooseInDialog(folder / "take");
    Form1->Button3->click();
    Form1->SaveAsAction("mid")->trigger();
    Form1->SaveAsAction("musicxml")->trigger();
    for (const int row : {0, 4}) {
        const std::string line = kFiveLines[row].toStdString();
        const std::string name = riffs::RiffNameOf(line);
        EXPECT_EQ(ReadBytes(folder / ("take(" + name + ").gp4")), gp4::SongFileBytes(line, DropD()))
            << line;
        EXPECT_EQ(ReadBytes(folder / ("take(" + name + ").mid")),
                  midi::MidiFileBytesOfLine(line, riffs::kQuartersPerMinute, DropD()))
            << line;
        EXPECT_EQ(ReadBytes(folder / ("take(" + name + ").musicxml")),
                  musicxml::MusicXmlFileBytesOfLine(line, riffs::kQuartersPerMinute, DropD()))
            << line;
    }

    Form1->CopyTabAction->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(),
              tab::TabText(std::vector<std::string>{kFiveLines[0].toStdString(),
                                                    kFiveLines[4].toStdString()},
                           DropD()));

    // The Practice window shows the tuning's frets and names it; a change of
    // tuning shows at once.
    Form1->ListBox1->setCurrentRow(4);  // Riff5: D(1/8) C#(1)
    Form1->PracticeAction->trigger();
    TPracticeWindow& window = *Form1->PracticeWindow;
    ASSERT_EQ(window.TabView1->Layout().chords.size(), 2u);
    EXPECT_EQ(window.TabView1->Layout().chords[0].frets, (std::array<int, 6>{-1, -1, -1, 0, 0, 0}));
    EXPECT_EQ(window.TabView1->Layout().chords[1].frets,
              (std::array<int, 6>{-1, -1, -1, 11, 11, 11}));
    EXPECT_TRUE(window.RiffLabel->text().endsWith(QStringLiteral("Строй: Drop D (D A D G B E)")))
        << window.RiffLabel->text().toStdString();
    Form1->SetChoice(RiffChoice{});
    EXPECT_EQ(window.TabView1->Layout().chords[0].frets,
              (std::array<int, 6>{-1, -1, -1, 12, 12, 10}));
    EXPECT_EQ(window.RiffLabel->text(), QStringLiteral("Riff5: D(1/8) C#(1)"));
}

// The Main window in a style: riffs of the chosen style and bars, the note
// count list greyed while it means nothing.
using Style = Tuning;

RiffChoice ChoiceOf(std::string_view style, int bars, std::string_view tuning,
                    std::string_view scale = "all", std::string_view key = "E") {
    RiffChoice choice;
    choice.style = riffs::FindStyle(style);
    choice.bars = bars;
    choice.tuning = riffs::FindTuning(tuning);
    choice.scale = riffs::FindScale(scale);
    choice.key = riffs::FindKey(key);
    return choice;
}

TEST_F(Style, TheNoteCountListIsGreyedWithItsReasonWhileAStyleCountsInBars) {
    Form1->ComboBox1->setCurrentIndex(4);
    EXPECT_TRUE(Form1->ComboBox1->isEnabled());
    EXPECT_TRUE(Form1->ComboBox1->toolTip().isEmpty());

    Form1->SetChoice(ChoiceOf("gallop", 2, "drop-d"));
    EXPECT_FALSE(Form1->ComboBox1->isEnabled());
    EXPECT_EQ(Form1->ComboBox1->toolTip(),
              QStringLiteral("Стиль «Галоп»: длина риффа — 2 такта, а не число нот.\n«Количетсво "
                             "нот:» действует только в классическом стиле (Ctrl+T, «Строй, лад и "
                             "ритм…»)."));
    Form1->SetChoice(ChoiceOf("doom", 1, "drop-d"));
    EXPECT_TRUE(Form1->ComboBox1->toolTip().startsWith(
        QStringLiteral("Стиль «Дум»: длина риффа — 1 такт, а не")));
    // A run leaves it greyed; its place and value stay.
    Generate("1", 5);
    EXPECT_FALSE(Form1->ComboBox1->isEnabled());
    EXPECT_EQ(Form1->ComboBox1->currentText(), QStringLiteral("5"));
    EXPECT_EQ(Form1->ComboBox1->geometry(), QRect(8, 24, 105, 21));

    // The next run's window starts greyed, and the classic style gives the
    // list back.
    Application->DestroyForms();
    Application->CreateForms();
    EXPECT_FALSE(Form1->ComboBox1->isEnabled());
    Form1->SetChoice(ChoiceOf("classic", 1, "drop-d"));
    EXPECT_TRUE(Form1->ComboBox1->isEnabled());
    EXPECT_TRUE(Form1->ComboBox1->toolTip().isEmpty());
}

#ifdef TOKS_HAVE_CLI
struct StyleCase {
    RiffChoice choice;
    int notes;                      // the note count list's, which only the classic style reads
    std::vector<std::string> args;  // toks-cli's words for the choice
};

std::vector<std::string> CliLines(std::vector<std::string> args) {
    args.insert(args.begin(), {"toks-cli", "riffs"});
    std::vector<const char*> argv;
    for (const std::string& arg : args) {
        argv.push_back(arg.c_str());
    }
    std::istringstream in;
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(
        cli::RunCli(static_cast<int>(argv.size()), argv.data(), in, out, err, [] { return 0u; }), 0)
        << err.str();
    std::vector<std::string> lines;
    std::istringstream text(out.str());
    for (std::string line; std::getline(text, line);) {
        lines.push_back(line);
    }
    return lines;
}

// The window reseeds every riff from the clock; toks-cli --seed gives the
// same riffs for the same seconds, and --riff each of them alone.
TEST_F(Style, TheWindowMakesTheRiffsToksCliMakesForTheSameSeconds) {
    const std::vector<StyleCase> cases = {
        {ChoiceOf("gallop", 2, "drop-d", "natural-minor", "E"),
         8,
         {"--style", "gallop", "--bars", "2", "--tuning", "drop-d", "--scale", "natural-minor",
          "--key", "E"}},
        {ChoiceOf("punk", 1, "e-standard"), 3, {"--style", "punk", "--bars", "1"}},
        {ChoiceOf("thrash", 4, "drop-c", "phrygian", "C#"),
         8,
         {"--style", "thrash", "--bars", "4", "--tuning", "drop-c", "--scale", "phrygian", "--key",
          "C#"}},
        {ChoiceOf("syncopated", 2, "b-standard"),
         1,
         {"--style", "syncopated", "--tuning", "b-standard"}},
        {ChoiceOf("doom", 4, "drop-d", "blues", "A"),
         8,
         {"--style", "doom", "--bars", "4", "--tuning", "drop-d", "--scale", "blues", "--key",
          "A"}},
        // The classic draw, its durations carried from riff to riff.
        {ChoiceOf("classic", 4, "drop-d", "harmonic-minor", "D"),
         5,
         {"--notes", "5", "--scale", "harmonic-minor", "--key", "D"}},
    };
    std::int64_t second = 1'700'000'000;
    for (const StyleCase& c : cases) {
        SCOPED_TRACE(c.choice.style->id);
        Form1->Button2->click();
        Form1->SetChoice(c.choice);
        second += 1000;
        fake.now = second;
        Generate("4", c.notes);
        std::vector<std::string> lines;
        for (const QString& line : Lines()) {
            lines.push_back(line.toStdString());
        }
        std::vector<std::string> run = c.args;
        run.insert(run.end(), {"--seed", std::to_string(second), "--count", "4"});
        EXPECT_EQ(lines, CliLines(run));
        ASSERT_EQ(lines.size(), 4u);
        for (const int riff : {1, 3}) {
            std::vector<std::string> alone = c.args;
            alone.insert(alone.end(),
                         {"--seed", std::to_string(second), "--riff", std::to_string(riff)});
            EXPECT_EQ(CliLines(alone), std::vector<std::string>{lines[riff - 1]});
        }
    }
}
#endif

}  // namespace
