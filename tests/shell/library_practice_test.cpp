// The practice history and the settings a riff starts at, through the
// Practice window driven headless: a stand-in renderer gives each pass
// silence of its length, the fake player takes the stream's pieces, and the
// test puts the ear where it wants it.
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>

#include "ShellFixture.h"
#include "shell/LibraryModel.h"
#include "shell/LibraryWindow.h"
#include "shell/Practice.h"
#include "shell/TempoPlot.h"

namespace {

class Silence final : public AudioModule {
public:
    std::optional<std::filesystem::path> FindSoundFont() override { return "silence.sf2"; }
    std::unique_ptr<RiffRenderer> NewRenderer(const std::filesystem::path&) override {
        struct Renderer final : RiffRenderer {
            Outcome RenderPractice(std::span<const riffs::TimedChord> chords,
                                   const sound::PracticeOptions& options,
                                   sound::Audio& audio) override {
                const sound::PracticeSchedule schedule = sound::ScheduleOf(chords, options);
                audio.samples.assign(schedule.end * sound::kChannels, 0);
                return Outcome::Rendered;
            }
        };
        return std::make_unique<Renderer>();
    }
    std::unique_ptr<AudioPlayer> NewPlayer() override { return nullptr; }
};

const QStringList kLines = {
    QStringLiteral("Riff1: E(1/8) F(1/8) G(1/8) A(1/8) E(1/8) F(1/8) G(1/8) A(1/8) "),
    QStringLiteral("Riff2: A(1/4) G(1/2) ")};
// Riff1, four quarters, at 140 and at 60.
constexpr std::uint64_t kPassAt140 = 75'600;
constexpr std::uint64_t kPassAt60 = 176'400;
constexpr std::uint64_t kPassAt90 = 117'600;
constexpr std::uint64_t kPassAt120 = 88'200;

class LibraryPractice : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        Prepare();
    }
    void Prepare() {
        Form1->Preview->Module = [this](QString*) -> AudioModule* { return &module; };
        Form1->Preview->RenderInBackground = false;
        Form1->ListBox1->addItems(kLines);
        Form1->RiffNumber = 3;
        Form1->ListBox1->setCurrentRow(0);
    }
    // Closes the program and starts it again on the same library.
    void Restart() {
        Application->DestroyForms();
        Application->CreateForms();
        Form1->show();
        Prepare();
    }
    TPracticeWindow& Practise(int row) {
        Form1->ListBox1->setCurrentRow(row);
        Form1->PracticeAction->trigger();
        return *Form1->PracticeWindow;
    }
    // Plays until the ear is at `heard`, then stops.
    void PlayTo(TPracticeWindow& window, std::uint64_t heard) {
        window.Play();
        ASSERT_TRUE(window.IsPlaying());
        player.TakePieces(heard);
        player.heardFrame = heard;
        window.ShowHeard();
        window.Stop();
    }
    library::History HistoryOf(const QString& line) {
        auto opened = library::Library::Open(LibraryFile());
        EXPECT_TRUE(opened.ok());
        return opened.value->HistoryOf(line.toStdString()).value;
    }
    library::SettingValues SettingsOf(const QString& line) {
        auto opened = library::Library::Open(LibraryFile());
        return opened.value->SettingsOf(line.toStdString()).value;
    }

    Silence module;
};

TEST_F(LibraryPractice, EachTakeWithAWholePassIsLoggedAndTheRiffStartsAtItsSettingsNextRun) {
    TPracticeWindow& window = Practise(0);
    window.TempoEdit->setValue(140);
    window.MetronomeBox->setChecked(true);
    window.BassBox->setChecked(true);
    PlayTo(window, kPassAt140 * 5 / 2);  // two passes and a half
    // Half a pass is no whole pass: nothing more is logged.
    PlayTo(window, kPassAt140 / 2);
    const library::History history = HistoryOf(kLines[0]);
    ASSERT_EQ(history.takes.size(), 1u);
    const library::Take& take = history.takes[0];
    EXPECT_EQ(take.passes, 2);
    EXPECT_EQ(take.firstTempo, 140);
    EXPECT_EQ(take.bestTempo, 140);
    EXPECT_FALSE(take.trainer);
    EXPECT_EQ(take.startedAt, fake.now);
    EXPECT_NEAR(take.seconds, 2.5 * kPassAt140 / 44100.0, 0.001);
    EXPECT_EQ(SettingsOf(kLines[0]).at("tempo"), "140");
    EXPECT_EQ(SettingsOf(kLines[0]).at("metronome"), "1");
    EXPECT_EQ(SettingsOf(kLines[0]).at("bass"), "1");
    // A riff only looked at keeps no settings.
    Form1->ListBox1->setCurrentRow(1);
    Form1->ListBox1->setCurrentRow(0);
    EXPECT_TRUE(SettingsOf(kLines[1]).empty());

    // Next time: a riff never practised starts at the window's settings,
    // the last run's; the riff practised where it was left, whatever the
    // window shows.
    Restart();
    TPracticeWindow& again = Practise(1);
    EXPECT_EQ(again.TempoEdit->value(), 140);
    EXPECT_TRUE(again.MetronomeBox->isChecked());
    again.TempoEdit->setValue(120);
    again.MetronomeBox->setChecked(false);
    again.BassBox->setChecked(false);
    Form1->ListBox1->setCurrentRow(0);
    EXPECT_EQ(again.TempoEdit->value(), 140);
    EXPECT_TRUE(again.MetronomeBox->isChecked());
    EXPECT_TRUE(again.BassBox->isChecked());
    // A take played out logs every pass; changed settings are kept when
    // the riff is left.
    again.LoopBox->setChecked(false);
    again.Play();
    player.TakePieces(10 * kPassAt140);
    player.EndPlayback();
    again.TempoEdit->setValue(150);
    Form1->ListBox1->setCurrentRow(1);
    EXPECT_EQ(HistoryOf(kLines[0]).takes.size(), 2u);
    EXPECT_EQ(HistoryOf(kLines[0]).takes[1].passes, 1);
    EXPECT_EQ(SettingsOf(kLines[0]).at("tempo"), "150");
    EXPECT_EQ(SettingsOf(kLines[0]).at("loop"), "0");
    EXPECT_TRUE(fake.messages.empty());
}

TEST_F(LibraryPractice, TheTrainersWayUpIsLoggedAndItsSettingsComeBack) {
    TPracticeWindow& window = Practise(0);
    window.TempoEdit->setValue(100);
    window.TrainerBox->setChecked(true);
    window.TrainerStartEdit->setValue(60);
    window.TrainerTargetEdit->setValue(120);
    window.TrainerStepEdit->setValue(30);
    window.TrainerPassesEdit->setValue(2);
    // Passes at 60, 60, 90, 90, then the ear in the fifth, at 120.
    PlayTo(window, 2 * kPassAt60 + 2 * kPassAt90 + kPassAt120 / 2);
    const library::History history = HistoryOf(kLines[0]);
    ASSERT_EQ(history.takes.size(), 1u);
    EXPECT_EQ(history.takes[0].passes, 4);
    EXPECT_EQ(history.takes[0].firstTempo, 60);
    EXPECT_EQ(history.takes[0].bestTempo, 90);
    EXPECT_EQ(history.takes[0].lastTempo, 90);
    EXPECT_TRUE(history.takes[0].trainer);

    window.close();
    Restart();
    TPracticeWindow& again = Practise(0);
    EXPECT_TRUE(again.TrainerBox->isChecked());
    EXPECT_EQ(again.TrainerStartEdit->value(), 60);
    EXPECT_EQ(again.TrainerTargetEdit->value(), 120);
    EXPECT_EQ(again.TrainerStepEdit->value(), 30);
    EXPECT_EQ(again.TrainerPassesEdit->value(), 2);
    // The player's own tempo came back with them.
    again.TrainerBox->setChecked(false);
    EXPECT_EQ(again.TempoEdit->value(), 100);
}

// Kept from the Practice window, practised over two days: the library
// shows the best tempo, the time and a point a day, the faster one higher.
TEST_F(LibraryPractice, TheLibraryShowsThePracticeOverTheDays) {
    TPracticeWindow& window = Practise(0);
    window.KeepButton->click();
    EXPECT_EQ(window.StatusLabel->text(), QStringLiteral("Рифф в библиотеке."));
    window.TempoEdit->setValue(120);
    PlayTo(window, kPassAt120 * 3);
    fake.now += 86'400;
    window.TempoEdit->setValue(140);
    PlayTo(window, kPassAt140 * 4);

    Form1->LibraryAction->trigger();
    TLibraryWindow& library = *Form1->LibraryWindow;
    ASSERT_EQ(library.Model->rowCount(), 1);
    EXPECT_EQ(library.Model->index(0, TLibraryModel::BestTempoColumn).data(),
              QStringLiteral("140"));
    EXPECT_EQ(library.Model->index(0, TLibraryModel::PracticeTimeColumn).data(),
              TLibraryModel::PracticeTimeText((3.0 * kPassAt120 + 4.0 * kPassAt140) / 44100));
    EXPECT_TRUE(library.PracticeLabel->text().contains(QStringLiteral("140 уд/мин")));
    library.resize(900, 640);
    const std::vector<QPointF> points = library.Plot->Points();
    ASSERT_EQ(points.size(), 2u);
    EXPECT_LT(points[0].x(), points[1].x());
    EXPECT_GT(points[0].y(), points[1].y());  // faster is higher
    EXPECT_LE(library.Plot->LowestTempo(), 120);
    EXPECT_GE(library.Plot->HighestTempo(), 140);

    // The window shows a take as it is logged.
    fake.now += 86'400;
    window.TempoEdit->setValue(160);
    PlayTo(window, kPassAt140 * 2);
    EXPECT_EQ(library.Model->index(0, TLibraryModel::BestTempoColumn).data(),
              QStringLiteral("160"));
    // Opened from the library, the Practice window shows that riff.
    library.PracticeButton->click();
    EXPECT_EQ(window.Row(), -1);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Практика — Riff1"));
}

}  // namespace
