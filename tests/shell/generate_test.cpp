/*
 * Runs the generate command through the real windows and checks what it leaves behind: the lines
 * in the list, the next riff number, the progress bar, and which windows are shown or enabled. The
 * clock, the waits and the boxes go through `fake`, so a test can set how far time moves per wait
 * and look at the windows in mid-run through `onWait`. Lines and numbers pile up from run to run,
 * so tests that need a fresh list click Button2 between runs.
 */
#include <QProgressBar>
#include <QRegularExpression>

#include "ShellFixture.h"
#include "riffs/generator.h"

namespace {

using GenerateCommand = ShellTest;

// The space belongs to the repeated group, so the last token needs one as well: "Riff1: E(1/4) "
// matches, and the same text without its final space does not. Capture 1 is the riff number, which
// the numbering test reads back.
const QRegularExpression kRiffLine(
    QStringLiteral(R"(^Riff(\d+): ((E|F|F#|G|G#|A|A#|B|C|C#|D|D#)\((1|1/2|1/4|1/8)\) )+$)"));

TEST_F(GenerateCommand, RejectsABadCountWithItsMessageAndChangesNothing) {
    struct Case {
        QString count;
        QString message;
    };
    const QString empty = QStringLiteral("Укажите кол-во риффов.");
    const QString format = QStringLiteral("Неправильный формат данных <кол-во риффов>.");
    // "5a" shows that a leading number is not salvaged, and " 5" that blanks are not trimmed. The
    // last case is an Arabic-Indic digit: Unicode calls it a digit, but the command does not
    // accept it.
    for (const Case& c : {Case{"", empty}, Case{"a5", format}, Case{"5a", format},
                          Case{" 5", format}, Case{"-1", format}, Case{QStringLiteral("Ж"), format},
                          Case{QStringLiteral("٣"), format}}) {
        // Emptied for each case, so that a size of 1 below means this case's own message and index
        // 0 is its text.
        fake.messages.clear();
        Generate(c.count);
        ASSERT_EQ(fake.messages.size(), 1u) << c.count.toStdString();
        EXPECT_EQ(fake.messages[0], c.message) << c.count.toStdString();
        EXPECT_EQ(Form1->ListBox1->count(), 0);
        EXPECT_EQ(Form1->RiffNumber, 1);
        EXPECT_TRUE(Form1->isEnabled());
        EXPECT_FALSE(Form2->isVisible());
        EXPECT_TRUE(fake.waitedMilliseconds.empty());
    }
    // The captions are not cleared in the loop, so entry 0 belongs to the first case, the empty
    // count.
    EXPECT_EQ(fake.messageCaptions[0], Application->Title());
}

TEST_F(GenerateCommand, MakesOneLinePerRiffReseededFromTheClockEachTime) {
    // The leading zero is accepted and the count is read as decimal 5.
    Generate("05", 3);
    const QStringList lines = Lines();
    ASSERT_EQ(lines.size(), 5);
    // The same lines a batch makes from the same clock readings: one reseed
    // per riff, the duration sum carried across the whole run.
    const auto expected = riffs::GenerateRiffLines(1'700'000'000u, 3, 5, 1);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(lines[i].toStdString(), expected[static_cast<std::size_t>(i)]);
    }
    EXPECT_EQ(fake.waitedMilliseconds, std::vector<int>(5, 1000));
    // RiffNumber holds the number the next riff will get: 1 at the start plus 5 riffs gives 6.
    EXPECT_EQ(Form1->RiffNumber, 6);
    EXPECT_TRUE(Form1->isEnabled());
    EXPECT_FALSE(Form2->isVisible());
}

TEST_F(GenerateCommand, LinesHoldExactlyTheChosenNumberOfTokens) {
    for (const int notes : {1, 4, 8}) {
        // Without this the lines of the previous round would stay in the list and be checked
        // against the wrong note count.
        Form1->Button2->click();
        Generate("3", notes);
        for (const QString& line : Lines()) {
            EXPECT_TRUE(kRiffLine.match(line).hasMatch()) << line.toStdString();
            // One space follows the colon and one follows each token, so 4 notes give 5 spaces.
            EXPECT_EQ(line.count(u' '), notes + 1) << line.toStdString();
            EXPECT_TRUE(line.endsWith(u' '));
        }
    }
}

TEST_F(GenerateCommand, NumberingContinuesAcrossRunsAndRestartsAfterClearing) {
    Generate("2");
    Generate("1");
    QStringList numbers;
    for (const QString& line : Lines()) {
        numbers << kRiffLine.match(line).captured(1);
    }
    EXPECT_EQ(numbers, (QStringList{"1", "2", "3"}));
    EXPECT_EQ(Form1->RiffNumber, 4);

    Form1->Button2->click();
    Generate("1");
    ASSERT_EQ(Form1->ListBox1->count(), 1);
    EXPECT_TRUE(Lines()[0].startsWith("Riff1: "));
}

TEST_F(GenerateCommand, RiffsReseededInTheSameSecondShareTheirNoteNames) {
    // The clock stands still across the wait, so both riffs are seeded with the same value. Only
    // the names are compared, because the duration sum carries over from the first riff to the
    // second and may change the durations.
    fake.secondsPerWait = 0;
    Generate("2");
    QStringList names;
    for (QString line : Lines()) {
        line.remove(QRegularExpression(R"(\([^)]*\))"));
        // Cutting from the colon on drops "Riff1" and "Riff2", which would differ even when the
        // notes agree.
        names << line.mid(line.indexOf(u':'));
    }
    ASSERT_EQ(names.size(), 2);
    EXPECT_EQ(names[0], names[1]);
}

TEST_F(GenerateCommand, ShowsProgressWhileTheMainWindowIsDisabled) {
    std::vector<int> positions;
    std::vector<bool> enabledDuringRun;
    std::vector<bool> progressShown;
    fake.onWait = [&] {
        positions.push_back(Form2->ProgressBar1->value());
        enabledDuringRun.push_back(Form1->isEnabled());
        progressShown.push_back(Form2->isVisible());
    };
    Generate("4");
    // Each wait sees the position the riff before it left; the first sees
    // none yet.
    EXPECT_EQ(positions, (std::vector<int>{-1, 0, 1, 2}));
    EXPECT_EQ(Form2->ProgressBar1->value(), 3);
    EXPECT_EQ(Form2->ProgressBar1->minimum(), 0);
    EXPECT_EQ(Form2->ProgressBar1->maximum(), 3);
    // Comparing with vectors of length 4 also checks that there was one wait per riff.
    EXPECT_EQ(enabledDuringRun, std::vector<bool>(4, false));
    EXPECT_EQ(progressShown, std::vector<bool>(4, true));
    EXPECT_TRUE(Form1->isEnabled());
    EXPECT_FALSE(Form2->isVisible());
    EXPECT_EQ(fake.inputDiscards, 1);  // input from the run is dropped before enabling again
}

TEST_F(GenerateCommand, TheBarRunsFromZeroToTheLastRiff) {
    // 1 gives the shortest range, 0 to 0; 99 is the largest number two digits can hold and gives 0
    // to 98.
    for (const int count : {1, 99}) {
        Form1->Button2->click();
        Generate(QString::number(count));
        EXPECT_EQ(Form1->ListBox1->count(), count);
        EXPECT_EQ(Form2->ProgressBar1->minimum(), 0);
        EXPECT_EQ(Form2->ProgressBar1->maximum(), count - 1);
        EXPECT_EQ(Form2->ProgressBar1->value(), count - 1);
    }
    EXPECT_TRUE(Lines().back().startsWith("Riff99: "));
}

TEST_F(GenerateCommand, ACountOfZeroEndsInTheErrorBoxWithTheWindowsRestored) {
    // Both spellings consist of digits, yet they end in the error box and not in the message about
    // the format.
    for (const QString count : {"0", "00"}) {
        fake.errors.clear();
        Generate(count);
        ASSERT_EQ(fake.errors.size(), 1u) << count.toStdString();
        EXPECT_TRUE(fake.errors[0].contains(QStringLiteral("вне допустимого диапазона")))
            << fake.errors[0].toStdString();
        EXPECT_EQ(Form1->ListBox1->count(), 0);
        EXPECT_EQ(Form1->RiffNumber, 1);
        EXPECT_TRUE(Form1->isEnabled());
        EXPECT_FALSE(Form2->isVisible());
    }
    // A run after the failures shows that the command is still usable.
    Generate("1");
    EXPECT_EQ(Form1->ListBox1->count(), 1);
}

TEST_F(GenerateCommand, ACloseAskedForDuringTheRunIsCarriedOutAfterIt) {
    // Starts as true so that the check below fails if the wait callback is not run at all.
    bool closedDuringRun = true;
    fake.onWait = [&] {
        closedDuringRun = Form1->close();
        Form1->Button1->click();  // and a click on the disabled window does nothing
    };
    Generate("2");
    EXPECT_FALSE(closedDuringRun);
    EXPECT_EQ(Form1->ListBox1->count(), 2);
    // The refused close is only remembered; the window stays until the event loop gets to run,
    // which processEvents does here.
    EXPECT_TRUE(Form1->isVisible());
    QCoreApplication::processEvents();
    EXPECT_FALSE(Form1->isVisible());
}

// A run of one riff sets the range 0 to 0, which Qt draws as a moving
// "busy" bar; the bar keeps that range but shows an empty bar at its start.
TEST_F(GenerateCommand, ARunOfOneRiffShowsAnEmptyBarNotABusyOne) {
    QImage during;
    fake.onWait = [&] { during = Form2->ProgressBar1->grab().toImage(); };
    Generate("1");
    TProgressBar* bar = Form2->ProgressBar1;
    EXPECT_EQ(bar->minimum(), 0);
    EXPECT_EQ(bar->maximum(), 0);
    EXPECT_EQ(bar->value(), 0);

    // grab() renders the widget itself, so the picture can be taken although the run is over and
    // Form2 is hidden again.
    const QImage oneRiff = bar->grab().toImage();
    EXPECT_EQ(during, oneRiff);

    // The same bar at the start of a longer run: empty.
    bar->SetMax(1);
    const QImage empty = bar->grab().toImage();
    EXPECT_EQ(oneRiff, empty);
    // Drawn as Qt draws it, the range 0 to 0 looks different.
    bar->SetMax(0);
    // A child of Form2 with the same geometry and no text, so that the busy drawing is what sets
    // it apart. Being local, it is destroyed before the fixture takes the forms down.
    QProgressBar plain(Form2);
    plain.setTextVisible(false);
    plain.setRange(0, 0);
    plain.setGeometry(bar->geometry());
    // If these two were equal, the comparison above could not tell an empty bar from a busy one.
    EXPECT_NE(plain.grab().toImage(), empty);
}

TEST_F(GenerateCommand, TheCountFieldAndNoteListCannotBeChangedByTheUserDuringTheRun) {
    fake.onWait = [&] {
        // isEnabled() is also false when a parent is disabled, so disabling the whole window is
        // enough to meet this.
        EXPECT_FALSE(Form1->Edit1->isEnabled());
        EXPECT_FALSE(Form1->ComboBox1->isEnabled());
    };
    Generate("2");
    EXPECT_TRUE(Form1->Edit1->isEnabled());
}

}  // namespace
