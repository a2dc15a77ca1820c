// The tuning and the key and scale chosen in the "Строй и лад" dialog: kept
// between runs, and used by everything done with a line from then on.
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

using toks_test::ReadBytes;

namespace {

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
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Строй и лад"));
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

}  // namespace
