// The Practice window driven headless: a stand-in renderer gives each pass
// audio of the right length at once, and the fake platform's stream takes
// pieces as the real output would, so the tests follow the loop pass by pass
// and put the ear where they want it.
#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTest>
#include <QWindow>

#include "ShellFixture.h"
#include "shell/Practice.h"
#include "shell/Preview.h"
#include "shell/TabView.h"

namespace {

// Renders silence as long as the pass with a short release, and notes what
// it was asked for.
class StandInModule final : public AudioModule {
public:
    std::optional<std::filesystem::path> FindSoundFont() override { return "stand-in.sf2"; }
    std::unique_ptr<RiffRenderer> NewRenderer(const std::filesystem::path&) override {
        return std::make_unique<Renderer>(*this);
    }
    std::unique_ptr<AudioPlayer> NewPlayer() override { return nullptr; }

    std::vector<sound::PracticeOptions> asked;
    bool drums = true;

private:
    struct Renderer final : RiffRenderer {
        explicit Renderer(StandInModule& module) : module(module) {}
        Outcome RenderPractice(std::span<const riffs::TimedChord> chords,
                               const sound::PracticeOptions& options,
                               sound::Audio& audio) override {
            if ((options.countIn || options.metronome) && !module.drums) {
                return Outcome::NoDrumKit;
            }
            module.asked.push_back(options);
            const sound::PracticeSchedule schedule = sound::ScheduleOf(chords, options);
            audio.samples.assign((schedule.end + kReleaseFrames) * sound::kChannels, 0);
            return Outcome::Rendered;
        }
        StandInModule& module;
    };
    static constexpr std::size_t kReleaseFrames = 4410;
};

// Eight eighths: 88200 frames a pass at 120, a bar of count-in as long.
const QStringList kLines = {QStringLiteral("Riff1: E(1/8) F(1/8) G(1/8) A(1/8) E(1/8) F(1/8) "
                                           "G(1/8) A(1/8) "),
                            QStringLiteral("Riff2: A(1/4) G(1/2) "), QStringLiteral("Riff3: ")};
constexpr std::uint64_t kPassAt120 = 88200;

class PracticeWindow : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        Form1->Preview->Module = [this](QString*) -> AudioModule* { return &module; };
        Form1->Preview->RenderInBackground = false;
        Form1->ListBox1->addItems(kLines);
        Form1->ListBox1->setCurrentRow(0);
    }

    TPracticeWindow& Open() {
        Form1->PracticeAction->trigger();
        EXPECT_NE(Form1->PracticeWindow, nullptr);
        return *Form1->PracticeWindow;
    }

    // Where each piece of the stream starts, and the next after it.
    std::vector<std::pair<std::uint64_t, std::uint64_t>> Pieces() const {
        std::vector<std::pair<std::uint64_t, std::uint64_t>> bounds;
        for (const AudioPiece& piece : player.pieces) {
            bounds.emplace_back(piece.start, piece.next);
        }
        return bounds;
    }

    // Every Play says why nothing is heard on the status line, and none plays.
    static void ExpectEveryPlaySays(TPracticeWindow& window, TRiffPreview::Trouble trouble,
                                    int plays) {
        for (int play = 0; play < plays; ++play) {
            window.StatusLabel->clear();
            window.Play();
            EXPECT_FALSE(window.IsPlaying());
            EXPECT_EQ(window.StatusLabel->text(), TRiffPreview::StatusOf(trouble));
        }
    }

    StandInModule module;
};

TEST_F(PracticeWindow, OpensOnTheCurrentLineAndShowsItsTab) {
    Form1->ListBox1->setCurrentRow(1);
    // Ctrl+P wherever the focus is in the Main window.
    Form1->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form1));
    Form1->Edit1->setFocus();
    QTest::keyClick(Form1->Edit1, Qt::Key_P, Qt::ControlModifier);
    ASSERT_NE(Form1->PracticeWindow, nullptr);
    TPracticeWindow& window = *Form1->PracticeWindow;
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Практика — Riff2"));
    EXPECT_EQ(window.RiffLabel->text(), QStringLiteral("Riff2: A(1/4) G(1/2)"));
    ASSERT_EQ(window.TabView1->Layout().chords.size(), 2u);
    EXPECT_FALSE(window.IsPlaying());  // opening plays nothing yet
    EXPECT_EQ(window.StatusLabel->text(), QStringLiteral("Остановлено."));
    // It fits a 1280 x 800 screen with its frame, and opens whole on the
    // screen, at its foot.
    EXPECT_LE(window.sizeHint().width(), 1200);
    EXPECT_LE(window.sizeHint().height(), 700);
    const QRect available = window.screen()->availableGeometry();
    EXPECT_TRUE(available.contains(window.frameGeometry())) << window.x() << "," << window.y();
    EXPECT_EQ(window.frameGeometry().bottom(), available.bottom());
}

// The Practice window belongs to the Main window (the window manager keeps
// it above it, so a click in the list does not bury the tab), and opens
// where it covers none of the Main window's controls but the list, on a
// screen with room for that (ctest runs this on a 1024 x 768 one too).
TEST_F(PracticeWindow, BelongsToTheMainWindowAndCoversNoneOfItsControls) {
    TPracticeWindow& window = Open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_NE(window.windowHandle(), nullptr);
    EXPECT_EQ(window.windowHandle()->transientParent(), Form1->windowHandle());
    // A dialog's transient parent is what X11 and Windows keep it above;
    // a plain window's is not told to the window manager.
    EXPECT_EQ(window.windowType(), Qt::Dialog);
    const QRect available = window.screen()->availableGeometry();
    EXPECT_TRUE(available.contains(window.frameGeometry()));
    if (available.width() < 1024 || available.height() < 768) {
        GTEST_SKIP() << "the screen is " << available.width() << "x" << available.height()
                     << "; the placement is checked on the 1024 x 768 screen of "
                        "PracticeWindow.OnA1024x768Screen";
    }
    for (QWidget* control : Form1->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (control == Form1->ListBox1 || control->isWindow() || !control->isVisible()) {
            continue;
        }
        const QRect place(Form1->mapToGlobal(control->geometry().topLeft()), control->size());
        EXPECT_FALSE(window.frameGeometry().intersects(place))
            << control->metaObject()->className() << " at " << place.x() << "," << place.y() << " "
            << place.width() << "x" << place.height() << "; the window at "
            << window.frameGeometry().x() << "," << window.frameGeometry().y();
    }
}

// Shown again, it opens where it was left, but whole on the screen: a frame
// the system makes larger than the window was placed by (Wine's at 150 %,
// LogPixels 144, stuck out 4 px right and 23 px below) or a place past the
// screen's edge is put right once it shows. ctest runs this on a 1280 x 800
// screen at 150 % too.
TEST_F(PracticeWindow, OpensWholeOnTheScreenWhereverItWasLeft) {
    TPracticeWindow& window = Open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QRect available = window.screen()->availableGeometry();
    EXPECT_TRUE(available.contains(window.frameGeometry()));
    window.close();
    window.move(available.right() - window.width() / 2, available.bottom() - 20);
    Open();
    EXPECT_TRUE(QTest::qWaitFor([&] { return available.contains(window.frameGeometry()); }))
        << "at " << window.frameGeometry().x() << "," << window.frameGeometry().y() << ", "
        << window.frameGeometry().width() << "x" << window.frameGeometry().height();
    EXPECT_EQ(window.frameGeometry().right(), available.right());
    EXPECT_EQ(window.frameGeometry().bottom(), available.bottom());
}

TEST_F(PracticeWindow, TheTabIsSpacedByDurationAndTheCursorFollowsTheEar) {
    Form1->ListBox1->setCurrentRow(1);  // a quarter, then a half
    TPracticeWindow& window = Open();
    window.resize(800, window.height());
    const TTabView& tab = *window.TabView1;
    const int start = tab.XOfTick(0);
    const int second = tab.XOfTick(480);
    const int end = tab.XOfTick(1440);
    EXPECT_NEAR(end - second, 2 * (second - start), 2);
    EXPECT_LT(tab.NoteRect(0).center().x(), tab.NoteRect(1).center().x());

    window.Play();
    ASSERT_TRUE(window.IsPlaying());
    // Three quarters at 120: 66150 frames a pass.
    player.TakePieces(3 * 66150);
    struct Case {
        std::uint64_t heard;
        std::optional<std::int64_t> tick;
        int chord;
        QString status;
    };
    for (const Case& c :
         {Case{0, 0, 0, QStringLiteral("Темп 120 уд/мин, проход 1.")},
          Case{22050, 480, 1, QStringLiteral("Темп 120 уд/мин, проход 1.")},
          Case{66150 + 11025, 240, 0, QStringLiteral("Темп 120 уд/мин, проход 2.")}}) {
        SCOPED_TRACE(c.heard);
        player.heardFrame = c.heard;
        window.ShowHeard();
        EXPECT_EQ(tab.Cursor(), c.tick);
        EXPECT_EQ(tab.CursorChord(), c.chord);
        EXPECT_EQ(window.StatusLabel->text().toStdString(), c.status.toStdString());
    }
    window.Stop();
    EXPECT_EQ(tab.Cursor(), std::nullopt);
    EXPECT_EQ(player.stops, 1);
}

// A bar line after every 4/4 bar, in a gap of its own between the last
// chord of one bar and the first of the next; durations keep their spacing
// within a bar.
TEST_F(PracticeWindow, TheDrawnTabHasABarLineAfterEveryBar) {
    Form1->ListBox1->addItem(QStringLiteral("Riff9: E(1/2) A(1) C(1/4) D(1/8) F(1/8) G(1/2) "));
    Form1->ListBox1->setCurrentRow(Form1->ListBox1->count() - 1);
    TPracticeWindow& window = Open();
    window.resize(900, window.height());
    const TTabView& tab = *window.TabView1;
    // Two and a half bars: bar lines at 4 and 8 quarters, none at the end.
    const std::vector<int> bars = tab.BarLineXs();
    ASSERT_EQ(bars.size(), 2u);
    // A(1) starts mid-bar and is held across the first bar line, G(1/2)
    // starts the third bar: the chords lie on either side of each bar line.
    const auto& chords = tab.Layout().chords;
    for (std::size_t b = 0; b < bars.size(); ++b) {
        const std::int64_t barTick = static_cast<std::int64_t>(b + 1) * tab::kTicksPerBar;
        for (const tab::TabChord& chord : chords) {
            if (chord.startTick < barTick) {
                EXPECT_LT(tab.XOfTick(chord.startTick) + 6, bars[b]) << "bar line " << b;
            } else {
                EXPECT_GT(tab.XOfTick(chord.startTick) - 6, bars[b]) << "bar line " << b;
            }
        }
    }
    // Within a bar the spacing still follows the durations: the eighth D
    // and F take half the room of the quarter C.
    const int c = tab.XOfTick(chords[2].startTick);
    const int d = tab.XOfTick(chords[3].startTick);
    const int f = tab.XOfTick(chords[4].startTick);
    EXPECT_NEAR(d - c, 2 * (f - d), 2);
}

// A chord held over a bar line shows its frets again just after it, in
// parentheses on its own strings, clear of the bar line and of the chord an
// eighth later, also where the longest riffs pack their eighths closest.
TEST_F(PracticeWindow, TheDrawnTabShowsAChordHeldOverABarLineAfterIt) {
    struct Case {
        QString line;
        std::size_t held;
    };
    for (const Case& c :
         {Case{QStringLiteral("Riff9: E(1/8) D#(1) F(1/8) "), 1},
          Case{QStringLiteral("Riff9: E(1/8) D#(1) D#(1) D#(1) D#(1) D#(1) D#(1) D#(1) "), 7}}) {
        SCOPED_TRACE(c.line.toStdString());
        Form1->ListBox1->addItem(c.line);
        Form1->ListBox1->setCurrentRow(Form1->ListBox1->count() - 1);
        TPracticeWindow& window = Open();
        const TTabView& tab = *window.TabView1;
        ASSERT_EQ(tab.Layout().held.size(), c.held);
        const std::vector<int> bars = tab.BarLineXs();
        for (std::size_t h = 0; h < tab.Layout().held.size(); ++h) {
            const tab::HeldChord& held = tab.Layout().held[h];
            const auto& chords = tab.Layout().chords;
            const tab::TabChord& chord = chords[held.chord];
            // The next chord's frets, or the riff's end.
            int nextFretLeft = tab.XOfTick(tab.Layout().ticks);
            if (held.chord + 1 < chords.size()) {
                const tab::TabChord& next = chords[held.chord + 1];
                nextFretLeft =
                    tab.XOfTick(next.startTick) -
                    (tab.fontMetrics().horizontalAdvance(QString::number(next.frets[5])) + 4) / 2;
            }
            for (int s = 0; s < tab::kStrings; ++s) {
                const QRect box = tab.HeldFretRect(h, s);
                EXPECT_EQ(box.isEmpty(), chord.frets[static_cast<std::size_t>(s)] < 0) << s;
                if (box.isEmpty()) {
                    continue;
                }
                EXPECT_GT(box.left(), bars[static_cast<std::size_t>(held.bar - 1)]) << h;
                EXPECT_LE(box.right(), nextFretLeft) << h;
                EXPECT_NEAR(box.center().y(), tab.YOfString(s), 1);
            }
        }
        window.close();
    }
}

TEST_F(PracticeWindow, TheLoopIsOneStreamOfPassesEachStartingWhereTheLastEnds) {
    TPracticeWindow& window = Open();
    window.CountInBox->setChecked(true);
    window.MetronomeBox->setChecked(true);
    window.Play();
    player.TakePieces(5 * kPassAt120);
    EXPECT_EQ(player.streams, 1);  // never a new output per pass
    const auto pieces = Pieces();
    ASSERT_GE(pieces.size(), 4u);
    // The count-in bar, then the riff; each later pass exactly one riff on.
    EXPECT_EQ(pieces[0], std::make_pair(std::uint64_t{0}, 2 * kPassAt120));
    for (std::size_t i = 1; i < pieces.size(); ++i) {
        EXPECT_EQ(pieces[i].first, pieces[i - 1].second);
        EXPECT_EQ(pieces[i].second - pieces[i].first, kPassAt120);
    }
    ASSERT_GE(module.asked.size(), 2u);
    EXPECT_TRUE(module.asked[0].countIn);
    EXPECT_FALSE(module.asked[1].countIn);
    EXPECT_TRUE(module.asked[1].metronome);
    // At one tempo a pass is rendered once and played again.
    EXPECT_EQ(module.asked.size(), 2u);
    EXPECT_EQ(player.pieces[1].audio, player.pieces[2].audio);

    player.heardFrame = kPassAt120 / 2;
    window.ShowHeard();
    EXPECT_EQ(window.StatusLabel->text(), QStringLiteral("Отсчёт…"));
    EXPECT_EQ(window.TabView1->Cursor(), std::nullopt);
}

// A riff in bars that ends in a rest loops on the metronome's grid: each
// pass lasts its bar, the rest included, and is rendered with that length.
TEST_F(PracticeWindow, ARiffInBarsLoopsOnItsBarLineRestsIncluded) {
    Form1->ListBox1->addItem(QStringLiteral("Riff4: >E(1/8) E(1/16)PMx2 R(1/2.) "));
    Form1->ListBox1->setCurrentRow(3);
    TPracticeWindow& window = Open();
    window.MetronomeBox->setChecked(true);
    window.Play();
    player.TakePieces(3 * kPassAt120);
    const auto pieces = Pieces();
    ASSERT_GE(pieces.size(), 3u);
    for (const auto& [start, next] : pieces) {
        EXPECT_EQ(next - start, kPassAt120);  // a bar at 120, not the quarter its chords fill
    }
    ASSERT_FALSE(module.asked.empty());
    EXPECT_EQ(module.asked[0].riffTicks, riffs::kTicksPerBar);
}

TEST_F(PracticeWindow, ATempoChangeIsHeardFromTheNextPassWithoutANewStream) {
    TPracticeWindow& window = Open();
    window.Play();
    player.TakePieces(kPassAt120);  // the first two passes are given
    ASSERT_EQ(player.pieces.size(), 2u);
    // + twice, - once: 125, with the focus on the tempo box itself.
    window.TempoEdit->setFocus();
    QTest::keyClick(window.TempoEdit, Qt::Key_Plus);
    QTest::keyClick(window.TempoEdit, Qt::Key_Equal);
    QTest::keyClick(window.TempoEdit, Qt::Key_Minus);
    EXPECT_EQ(window.TempoEdit->value(), 125);
    EXPECT_EQ(window.TempoSlider->value(), 125);
    player.TakePieces(3 * kPassAt120);
    EXPECT_EQ(player.streams, 1);
    const auto pieces = Pieces();
    ASSERT_GE(pieces.size(), 3u);
    EXPECT_EQ(pieces[1].second - pieces[1].first, kPassAt120);  // given before the change
    EXPECT_EQ(pieces[2].first, pieces[1].second);
    EXPECT_EQ(pieces[2].second - pieces[2].first, 84672u);  // 8 eighths at 125
    EXPECT_EQ(module.asked.back().tempo, 125);
}

TEST_F(PracticeWindow, TheTrainerLeadsTheTempoAndShowsTheTempoAndPassHeard) {
    TPracticeWindow& window = Open();
    window.TempoEdit->setValue(100);  // the player's own tempo
    window.TrainerBox->setChecked(true);
    window.TrainerStartEdit->setValue(60);
    // Stopped, the tempo box shows where the trainer will start.
    EXPECT_EQ(window.TempoEdit->value(), 60);
    window.TrainerTargetEdit->setValue(120);
    window.TrainerStepEdit->setValue(30);
    window.TrainerPassesEdit->setValue(2);
    EXPECT_FALSE(window.TempoEdit->isEnabled());
    window.LoopBox->setChecked(false);  // the trainer loops regardless
    window.Play();
    EXPECT_FALSE(window.TrainerStartEdit->isEnabled());
    player.TakePieces(8 * kPassAt120);
    std::vector<int> tempi;
    for (const sound::PracticeOptions& options : module.asked) {
        tempi.push_back(options.tempo);
    }
    EXPECT_EQ(tempi, (std::vector<int>{60, 90, 120}));
    const auto pieces = Pieces();
    ASSERT_GE(pieces.size(), 6u);
    struct Case {
        std::size_t piece;
        QString status;
    };
    for (const Case& c :
         {Case{1, QStringLiteral("Темп 60 уд/мин (цель 120), проход 2 из 2.")},
          Case{2, QStringLiteral("Темп 90 уд/мин (цель 120), проход 1 из 2.")},
          Case{5, QStringLiteral("Темп 120 уд/мин — цель достигнута, проход 2.")}}) {
        player.heardFrame = pieces[c.piece].first + 10;
        window.ShowHeard();
        EXPECT_EQ(window.StatusLabel->text().toStdString(), c.status.toStdString());
    }
    EXPECT_EQ(window.TempoEdit->value(), 120);
    window.Stop();
    EXPECT_TRUE(window.TrainerStartEdit->isEnabled());
    // Where the take got to is said; the next one starts from the start.
    EXPECT_EQ(window.StatusLabel->text(), QStringLiteral("Остановлено на темпе 120 уд/мин."));
    EXPECT_EQ(window.TempoEdit->value(), 60);
    // Without the trainer the player's own tempo is back.
    window.TrainerBox->setChecked(false);
    EXPECT_EQ(window.TempoEdit->value(), 100);
    EXPECT_EQ(window.TempoSlider->value(), 100);
}

TEST_F(PracticeWindow, PlayedOnceTheTakeEndsByItself) {
    TPracticeWindow& window = Open();
    window.LoopBox->setChecked(false);
    window.PlayButton->click();
    EXPECT_EQ(window.PlayButton->text(), QStringLiteral("Стоп"));
    EXPECT_FALSE(player.TakePieces(10 * kPassAt120));  // one pass, then no more
    EXPECT_EQ(player.pieces.size(), 1u);
    player.EndPlayback();
    EXPECT_FALSE(window.IsPlaying());
    EXPECT_EQ(window.PlayButton->text(), QStringLiteral("Играть"));
    EXPECT_EQ(window.StatusLabel->text(), QStringLiteral("Остановлено."));
}

TEST_F(PracticeWindow, SpacePlaysAndStopsAndEscapeClosesWhereverTheFocusIs) {
    TPracticeWindow& window = Open();
    for (QWidget* focus : std::initializer_list<QWidget*>{window.TempoEdit, window.MetronomeBox}) {
        const bool metronome = window.MetronomeBox->isChecked();
        QTest::keyClick(focus, Qt::Key_Space);
        EXPECT_TRUE(window.IsPlaying());
        QTest::keyClick(focus, Qt::Key_Space);
        EXPECT_FALSE(window.IsPlaying());
        EXPECT_EQ(window.MetronomeBox->isChecked(), metronome);  // Space is no toggle here
    }
    window.Play();
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(window.IsPlaying());
}

TEST_F(PracticeWindow, FollowsTheListAndSharesOneVoiceWithIt) {
    TPracticeWindow& window = Open();
    window.Play();
    Form1->ListBox1->setCurrentRow(1);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Практика — Riff2"));
    EXPECT_TRUE(window.IsPlaying());  // the new riff plays on
    EXPECT_EQ(player.streams, 2);
    EXPECT_EQ(player.pieces.front().next, 66150u);

    // A line without chords shows empty strings and stops.
    Form1->ListBox1->setCurrentRow(2);
    EXPECT_FALSE(window.IsPlaying());
    EXPECT_FALSE(window.PlayButton->isEnabled());

    // Playing from the list stops the practice; practising stops the list.
    Form1->ListBox1->setCurrentRow(0);
    window.Play();
    Form1->PlayRiffClick(Form1->PlayAction);
    EXPECT_FALSE(window.IsPlaying());
    EXPECT_TRUE(Form1->Preview->IsPlaying());
    window.Play();
    EXPECT_FALSE(Form1->Preview->IsPlaying());
    EXPECT_TRUE(window.IsPlaying());

    // Closing the Main window closes the practice too.
    Form1->close();
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(window.IsPlaying());
}

TEST_F(PracticeWindow, WithoutSoundTheTabStillShowsAndWhyIsToldOnce) {
    Form1->Preview->Module = [](QString* problem) -> AudioModule* {
        *problem = QStringLiteral("no module here");
        return nullptr;
    };
    TPracticeWindow& window = Open();
    EXPECT_EQ(window.TabView1->Layout().chords.size(), 8u);
    // Told once in a message; the status line says why at every try.
    ExpectEveryPlaySays(window, TRiffPreview::Trouble::NoAudioModule, 2);
    ASSERT_EQ(fake.messages.size(), 1u);
    EXPECT_TRUE(fake.messages[0].startsWith(QStringLiteral("Рифф нельзя прослушать")));

    // An output that is missing is told once per outage, like the list's.
    Form1->Preview->Module = [this](QString*) -> AudioModule* { return &module; };
    player.audioStart = AudioStart::NoDevice;
    ExpectEveryPlaySays(window, TRiffPreview::Trouble::NoDevice, 2);
    ASSERT_EQ(fake.messages.size(), 2u);
    EXPECT_EQ(fake.messages[1], TRiffPreview::MessageOf(TRiffPreview::Trouble::NoDevice));
}

// A SoundFont that does not load: told once, and every Play after says why
// on the status line rather than nothing at all.
TEST_F(PracticeWindow, ASoundFontThatDoesNotLoadIsSaidAtEveryPlay) {
    struct Broken final : AudioModule {
        std::optional<std::filesystem::path> FindSoundFont() override { return "broken.sf2"; }
        std::unique_ptr<RiffRenderer> NewRenderer(const std::filesystem::path&) override {
            struct Renderer final : RiffRenderer {
                Outcome RenderPractice(std::span<const riffs::TimedChord>,
                                       const sound::PracticeOptions&, sound::Audio&) override {
                    return Outcome::SoundFontNotLoaded;
                }
            };
            return std::make_unique<Renderer>();
        }
        std::unique_ptr<AudioPlayer> NewPlayer() override { return nullptr; }
    };
    static Broken broken;
    Form1->Preview->Module = [](QString*) -> AudioModule* { return &broken; };
    TPracticeWindow& window = Open();
    ExpectEveryPlaySays(window, TRiffPreview::Trouble::BadSoundFont, 3);
    EXPECT_EQ(fake.messages.size(), 1u);
}

// Making riffs disables the windows for the whole run: a practice playing
// then stops first, as the list's playback does, rather than play on with
// nothing to stop it.
TEST_F(PracticeWindow, GeneratingStopsAPracticeThatPlays) {
    TPracticeWindow& window = Open();
    window.Play();
    ASSERT_TRUE(window.IsPlaying());
    bool playedWhileGenerating = true;
    fake.onWait = [&] { playedWhileGenerating = playedWhileGenerating && window.IsPlaying(); };
    Form1->Edit1->setText(QStringLiteral("2"));
    Form1->Button1->click();
    EXPECT_FALSE(playedWhileGenerating);
    EXPECT_FALSE(window.IsPlaying());
    EXPECT_FALSE(player.IsPlaying());
    EXPECT_EQ(Form1->ListBox1->count(), kLines.size() + 2);
}

TEST_F(PracticeWindow, AFontWithoutDrumsPlaysTheGuitarAndSaysWhyNoClicks) {
    module.drums = false;
    TPracticeWindow& window = Open();
    window.CountInBox->setChecked(true);
    window.Play();
    ASSERT_TRUE(window.IsPlaying());
    player.TakePieces(2 * kPassAt120);
    // Without its count-in the riff starts where it would have after it.
    EXPECT_EQ(player.pieces.front().start, kPassAt120);
    QCoreApplication::processEvents();
    EXPECT_FALSE(window.CountInBox->isChecked());
    ASSERT_EQ(fake.messages.size(), 1u);
    EXPECT_TRUE(fake.messages[0].startsWith(QStringLiteral("Отсчёт и метроном не прозвучат")));
}

}  // namespace
