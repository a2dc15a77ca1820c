// The Practice window driven headless: a stand-in renderer gives each pass
// audio of the right length at once, and the fake platform's stream takes
// pieces as the real output would, so the tests follow the loop pass by pass
// and put the ear where they want it.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QWindow>

#include <fstream>
#include <iterator>

#include "ShellFixture.h"
#include "audio/AudioModuleImpl.h"
#include "shell/Fretboard.h"
#include "shell/Practice.h"
#include "shell/PracticeChoice.h"
#include "shell/Preview.h"
#include "shell/TabView.h"
#include "shell/UserSettings.h"
#include "support/TempFolder.h"
#include "support/TestSoundFont.h"
#include "tools/soundfont_subset.h"
#ifdef TOKS_HAVE_CLI
#include "../cli/RunToks.h"
#endif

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
            if (options.backing.drums != nullptr && !module.drums) {
                return Outcome::NoBand;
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
constexpr std::uint64_t kBeatAt120 = 22050;

using sound::Part;

class PracticeWindow : public ShellTest {
protected:
    void SetUp() override {
        // Each test starts from the window's own defaults.
        std::filesystem::remove_all(UserSettingsFile().parent_path());
        ShellTest::SetUp();
        Prepare();
    }
    void TearDown() override {
        ShellTest::TearDown();
        std::filesystem::remove_all(UserSettingsFile().parent_path());
    }
    void Prepare() {
        Form1->Preview->Module = [this](QString*) -> AudioModule* { return &module; };
        Form1->Preview->RenderInBackground = false;
        Form1->ListBox1->addItems(kLines);
        Form1->ListBox1->setCurrentRow(0);
    }
    // The program closed and started again, with the same settings file.
    void Restart() {
        Application->DestroyForms();
        Application->CreateForms();
        Form1->Preview->Module = [](QString* problem) -> AudioModule* {
            *problem = QStringLiteral("no module in this test");
            return nullptr;
        };
        Form1->show();
        Prepare();
    }

    TPracticeWindow& Open() {
        Form1->PracticeAction->trigger();
        EXPECT_NE(Form1->PracticeWindow, nullptr);
        return *Form1->PracticeWindow;
    }

    // Takes one more piece of the stream.
    void TakeAPiece() { player.TakePieces(player.pieces.empty() ? 0 : player.pieces.back().next); }

    // The stream's pieces laid at their starts and added up: what was heard.
    std::vector<std::int16_t> Heard() const {
        std::vector<std::int32_t> sum;
        for (const AudioPiece& piece : player.pieces) {
            const std::size_t from = piece.start * sound::kChannels;
            if (sum.size() < from + piece.audio->samples.size()) {
                sum.resize(from + piece.audio->samples.size(), 0);
            }
            for (std::size_t i = 0; i < piece.audio->samples.size(); ++i) {
                sum[from + i] += piece.audio->samples[i];
            }
        }
        std::vector<std::int16_t> heard;
        for (const std::int32_t sample : sum) {
            heard.push_back(static_cast<std::int16_t>(std::clamp(sample, -32768, 32767)));
        }
        return heard;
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

// The take is one stream handed over a beat at a time: the count-in's beats,
// then the riff's, each piece starting where the one before ends, each pass
// one riff on. A pass is rendered once for all its beats, and once for all
// passes alike.
TEST_F(PracticeWindow, TheLoopIsOneStreamOfBeatsEachStartingWhereTheLastEnds) {
    TPracticeWindow& window = Open();
    window.CountInBox->setChecked(true);
    window.MetronomeBox->setChecked(true);
    window.Play();
    player.TakePieces(5 * kPassAt120);
    EXPECT_EQ(player.streams, 1);  // never a new output per pass
    const auto pieces = Pieces();
    ASSERT_GE(pieces.size(), 20u);
    EXPECT_EQ(pieces[0], std::make_pair(std::uint64_t{0}, kBeatAt120));
    for (std::size_t i = 1; i < pieces.size(); ++i) {
        EXPECT_EQ(pieces[i].first, pieces[i - 1].second);
        EXPECT_EQ(pieces[i].second - pieces[i].first, kBeatAt120);
    }
    ASSERT_EQ(module.asked.size(), 2u);
    EXPECT_TRUE(module.asked[0].countIn);
    EXPECT_FALSE(module.asked[1].countIn);
    EXPECT_TRUE(module.asked[1].metronome);

    player.heardFrame = kPassAt120 / 2;
    window.ShowHeard();
    EXPECT_EQ(window.StatusLabel->text(), QStringLiteral("Отсчёт…"));
    EXPECT_EQ(window.TabView1->Cursor(), std::nullopt);
}

// A riff in bars is drawn as it plays: its rests as beats of their own with
// a rest's sign, the cursor on them too; ">" over the accented chords and
// "P.M." with dashes over the palm-muted passage, above the strings; its
// sixteenths far enough apart for two-digit frets. A classic riff keeps its
// strings where they were, with no marks.
TEST_F(PracticeWindow, TheDrawnTabShowsTheRestsAccentsAndPalmMutesOfARiffInBars) {
    Form1->ListBox1->addItem(QStringLiteral(
        "Riff9: >E(1/8)PM E(1/16)PMx2 R(1/16) E(1/16)PM G(1/2) >A(1/16) R(1/16) | R(1/2.) "
        "D(1/8.) D#(1/16) "));
    Form1->ListBox1->setCurrentRow(Form1->ListBox1->count() - 1);
    TPracticeWindow& window = Open();
    const TTabView& tab = *window.TabView1;
    const auto& chords = tab.Layout().chords;
    ASSERT_TRUE(tab.Layout().inBars);
    ASSERT_EQ(chords.size(), 11u);
    for (const std::size_t rest : {3u, 7u, 8u}) {
        EXPECT_TRUE(chords[rest].rest) << rest;
    }
    // Sixteenths: room for a two-digit fret (D# is 11 on the low E).
    const int twoDigits = tab.fontMetrics().horizontalAdvance(QStringLiteral("13")) + 2;
    EXPECT_GE(tab.XOfTick(chords[10].startTick + 120) - tab.XOfTick(chords[10].startTick),
              twoDigits);
    EXPECT_GE(tab.XOfTick(chords[2].startTick) - tab.XOfTick(chords[1].startTick), twoDigits);
    ASSERT_EQ(tab.BarLineXs().size(), 1u);

    // The accents over their chords, clear of the top string's frets.
    const int topFrets = tab.YOfString(0) - tab.fontMetrics().height() / 2;
    for (int i = 0; i < static_cast<int>(chords.size()); ++i) {
        const QRect accent = tab.AccentRect(i);
        EXPECT_EQ(accent.isEmpty(), !chords[static_cast<std::size_t>(i)].accent) << i;
        if (!accent.isEmpty()) {
            EXPECT_NEAR(accent.center().x(),
                        tab.XOfTick(chords[static_cast<std::size_t>(i)].startTick), 1);
            EXPECT_LE(accent.bottom(), topFrets) << i;
        }
    }
    // One passage from the first chord over the rest to the fifth chug's end,
    // above the accents.
    ASSERT_EQ(tab.Layout().palmMutes, (std::vector<tab::PalmMutePassage>{{0, 4}}));
    const QRect muted = tab.PalmMuteRect(0);
    EXPECT_LT(muted.left(), tab.XOfTick(0));
    EXPECT_GT(muted.right(), tab.XOfTick(chords[4].startTick));
    EXPECT_LT(muted.right(), tab.XOfTick(chords[5].startTick));
    EXPECT_LE(muted.bottom(), tab.AccentRect(0).top());

    // The cursor on a rest is on that rest's beat.
    window.Play();
    player.TakePieces(2 * kPassAt120);
    for (const auto& [tick, beat] :
         {std::pair<std::int64_t, int>{510, 3}, {2400, 8}, {930, 5}, {1860, 7}}) {
        player.heardFrame = static_cast<std::uint64_t>(tick) * kBeatAt120 / 480;
        window.ShowHeard();
        EXPECT_EQ(tab.CursorChord(), beat) << tick;
    }
    window.Stop();

    window.ShowRiff(1, Form1->ListBox1->item(1)->text().toStdString());
    EXPECT_FALSE(tab.Layout().inBars);
    EXPECT_EQ(tab.YOfString(0), 14);
    EXPECT_TRUE(tab.AccentRect(0).isEmpty());
}

// The longest riff a line holds, sixteen bars, keeps the window on the
// smallest screen it is made for: its line wraps above the tab instead of
// widening the window (to 4556 pixels).
TEST_F(PracticeWindow, ASixteenBarRiffKeepsTheWindowOnTheScreen) {
    QString line = QStringLiteral("Riff9: ");
    for (int bar = 0; bar < 16; ++bar) {
        line += QStringLiteral(">E(1/16)PM E(1/16)PMx7 >F(1/8) E(1/16)PMx4 >G(1/8) | ");
    }
    Form1->ListBox1->addItem(line);
    Form1->ListBox1->setCurrentRow(Form1->ListBox1->count() - 1);
    TPracticeWindow& window = Open();
    ASSERT_EQ(window.TabView1->Layout().ticks, 16 * riffs::kTicksPerBar);
    EXPECT_EQ(window.RiffLabel->text(), line.trimmed());
    const QRect available = window.screen()->availableGeometry();
    if (available.width() < 1024 || available.height() < 768) {
        GTEST_SKIP() << "the screen is " << available.width() << "x" << available.height()
                     << "; a 1024 x 768 one is the smallest the window is made for";
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return available.contains(window.frameGeometry()); }))
        << window.frameGeometry().width() << "x" << window.frameGeometry().height();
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
    // Every pass a bar at 120, not the quarter its chords fill: passes start
    // a bar apart.
    std::vector<std::uint64_t> starts;
    for (const auto& [start, next] : Pieces()) {
        player.heardFrame = start;
        window.ShowHeard();
        if (window.TabView1->Cursor() == 0) {
            starts.push_back(start);
        }
    }
    EXPECT_EQ(starts, (std::vector<std::uint64_t>{0, kPassAt120, 2 * kPassAt120, 3 * kPassAt120}));
    ASSERT_EQ(module.asked.size(), 1u);
    EXPECT_EQ(module.asked[0].riffTicks, riffs::kTicksPerBar);
}

// A tempo changed while the riff plays is heard from the first beat the
// stream has not been given yet, and so is a fader or a mute: the pass is
// planned again from there, and the beats before it stay as they were.
TEST_F(PracticeWindow, ATempoOrMixChangeIsHeardFromTheNextBeatWithoutANewStream) {
    TPracticeWindow& window = Open();
    window.Play();
    player.TakePieces(kPassAt120);  // the first pass and a beat of the second
    ASSERT_EQ(player.pieces.size(), 5u);
    // + twice, - once: 125, with the focus on the tempo box itself.
    window.TempoEdit->setFocus();
    QTest::keyClick(window.TempoEdit, Qt::Key_Plus);
    QTest::keyClick(window.TempoEdit, Qt::Key_Equal);
    QTest::keyClick(window.TempoEdit, Qt::Key_Minus);
    EXPECT_EQ(window.TempoEdit->value(), 125);
    EXPECT_EQ(window.TempoSlider->value(), 125);
    TakeAPiece();
    // The guitar muted a beat later.
    window.PartBox(Part::kGuitar)->setChecked(false);
    player.TakePieces(3 * kPassAt120);
    EXPECT_EQ(player.streams, 1);
    const auto pieces = Pieces();
    ASSERT_GE(pieces.size(), 8u);
    EXPECT_EQ(pieces[4].second - pieces[4].first, kBeatAt120);  // given before the change
    for (std::size_t i = 5; i < pieces.size(); ++i) {
        EXPECT_EQ(pieces[i].first, pieces[i - 1].second);
        EXPECT_EQ(pieces[i].second - pieces[i].first, 21168u) << i;  // a beat at 125
    }
    // The second pass played from its second beat at 125 and from its
    // third without the guitar; the passes after it so from their start.
    sound::PracticeMix muted;
    muted.guitar.muted = true;
    const std::optional<sound::PracticeOptions> take = window.Take();
    ASSERT_TRUE(take);
    ASSERT_GE(take->changes.size(), 3u);
    EXPECT_EQ(take->changes[0], (sound::PracticeChange{1920, 120, {}}));
    EXPECT_EQ(take->changes[1], (sound::PracticeChange{1920 + 480, 125, {}}));
    EXPECT_EQ(take->changes[2], (sound::PracticeChange{1920 + 960, 125, muted}));
    ASSERT_GE(module.asked.size(), 3u);
    EXPECT_EQ(module.asked[1].changes, (std::vector<sound::PracticeChange>{{480, 125, {}}}));
    player.heardFrame = pieces[6].first + 10;
    window.ShowHeard();
    EXPECT_EQ(window.StatusLabel->text(), QStringLiteral("Темп 125 уд/мин, проход 2."));
}

TEST_F(PracticeWindow, TheTrainerLeadsTheTempoAndShowsTheTempoAndPassHeard) {
    TPracticeWindow& window = Open();
    window.TempoEdit->setValue(100);    // the player's own tempo
    window.LoopBox->setChecked(false);  // and loop
    window.TrainerBox->setChecked(true);
    window.TrainerStartEdit->setValue(60);
    // Stopped, the tempo box shows where the trainer will start.
    EXPECT_EQ(window.TempoEdit->value(), 60);
    window.TrainerTargetEdit->setValue(120);
    window.TrainerStepEdit->setValue(30);
    window.TrainerPassesEdit->setValue(2);
    EXPECT_FALSE(window.TempoEdit->isEnabled());
    window.Play();
    EXPECT_FALSE(window.TrainerStartEdit->isEnabled());
    player.TakePieces(8 * kPassAt120);
    std::vector<int> tempi;
    for (const sound::PracticeOptions& options : module.asked) {
        tempi.push_back(options.tempo);
    }
    EXPECT_EQ(tempi, (std::vector<int>{60, 90, 120}));
    // While the trainer plays, the loop shows on, as it always is then.
    EXPECT_TRUE(window.LoopBox->isChecked());
    EXPECT_FALSE(window.LoopBox->isEnabled());
    EXPECT_FALSE(window.LoopBox->toolTip().isEmpty());
    // Passes of 8 eighths: 176400 frames at 60, 117600 at 90, 88200 at 120.
    struct Case {
        std::uint64_t passStart;
        QString status;
    };
    for (const Case& c :
         {Case{176400, QStringLiteral("Темп 60 уд/мин (цель 120), проход 2 из 2.")},
          Case{352800, QStringLiteral("Темп 90 уд/мин (цель 120), проход 1 из 2.")},
          Case{676200, QStringLiteral("Темп 120 уд/мин — цель достигнута, проход 2.")}}) {
        player.heardFrame = c.passStart + 10;
        window.ShowHeard();
        EXPECT_EQ(window.StatusLabel->text().toStdString(), c.status.toStdString());
    }
    EXPECT_EQ(window.TempoEdit->value(), 120);
    window.Stop();
    EXPECT_TRUE(window.TrainerStartEdit->isEnabled());
    // Where the take got to is said; the next one starts from the start.
    EXPECT_EQ(window.StatusLabel->text(), QStringLiteral("Остановлено на темпе 120 уд/мин."));
    EXPECT_EQ(window.TempoEdit->value(), 60);
    // Without the trainer the player's own tempo and loop are back, and the
    // status line no longer tells the trainer's tempo beside them.
    window.TrainerBox->setChecked(false);
    EXPECT_EQ(window.TempoEdit->value(), 100);
    EXPECT_EQ(window.TempoSlider->value(), 100);
    EXPECT_FALSE(window.LoopBox->isChecked());
    EXPECT_TRUE(window.LoopBox->isEnabled());
    EXPECT_EQ(window.StatusLabel->text(), QStringLiteral("Остановлено."));
}

TEST_F(PracticeWindow, PlayedOnceTheTakeEndsByItself) {
    TPracticeWindow& window = Open();
    window.LoopBox->setChecked(false);
    window.PlayButton->click();
    EXPECT_EQ(window.PlayButton->text(), QStringLiteral("Стоп"));
    EXPECT_FALSE(player.TakePieces(10 * kPassAt120));  // one pass, then no more
    EXPECT_EQ(player.pieces.size(), 4u);
    EXPECT_EQ(player.pieces.back().next, kPassAt120);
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
    EXPECT_EQ(player.pieces.front().next, kBeatAt120);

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
    // Without its count-in the riff starts at once.
    EXPECT_EQ(player.pieces.front().start, 0u);
    ASSERT_FALSE(module.asked.empty());
    EXPECT_FALSE(module.asked.front().countIn);
    EXPECT_FALSE(window.CountInBox->isChecked());
    ASSERT_EQ(fake.messages.size(), 1u);
    EXPECT_TRUE(fake.messages[0].startsWith(QStringLiteral("Отсчёт и метроном не прозвучат")));

    // Turned on while playing, the metronome goes off again, told once.
    window.MetronomeBox->setChecked(true);
    player.TakePieces(4 * kPassAt120);
    EXPECT_TRUE(window.IsPlaying());
    QCoreApplication::processEvents();
    EXPECT_FALSE(window.MetronomeBox->isChecked());
    EXPECT_EQ(fake.messages.size(), 1u);  // told once a run
    const auto pieces = Pieces();
    for (std::size_t i = 1; i < pieces.size(); ++i) {
        EXPECT_EQ(pieces[i].first, pieces[i - 1].second);
    }

    // Drums the font cannot play: the riff plays without the band.
    window.Stop();
    window.DrumsBox->setChecked(true);
    window.Play();
    ASSERT_TRUE(window.IsPlaying());
    EXPECT_FALSE(window.DrumsBox->isChecked());
    ASSERT_EQ(fake.messages.size(), 2u);
    EXPECT_TRUE(fake.messages[1].startsWith(QStringLiteral("Ударные и бас не прозвучат")));
}

// The band, the count-in's bars, the metronome's subdivisions and the mixer
// are what the take is rendered with; a part's fader and mute are there
// while the part plays.
TEST_F(PracticeWindow, TheBandAndTheMixerAreWhatTheTakePlays) {
    TPracticeWindow& window = Open();
    EXPECT_FALSE(window.DrumsBox->isChecked());  // no band until asked for
    EXPECT_FALSE(window.BassBox->isChecked());
    EXPECT_FALSE(window.PartBox(Part::kBass)->isEnabled());
    EXPECT_FALSE(window.PartSlider(Part::kDrums)->isEnabled());
    EXPECT_FALSE(window.PartSlider(Part::kClick)->isEnabled());
    EXPECT_TRUE(window.PartBox(Part::kGuitar)->isEnabled());
    // Choosing a feel turns the drums on.
    window.DrumFeelBox->setCurrentIndex(1);
    Q_EMIT window.DrumFeelBox->activated(1);
    EXPECT_TRUE(window.DrumsBox->isChecked());
    window.BassBox->setChecked(true);
    window.CountInBox->setChecked(true);
    window.CountInBarsBox->setCurrentIndex(1);
    window.MetronomeBox->setChecked(true);
    window.ClicksBox->setCurrentIndex(2);
    window.PartBox(Part::kGuitar)->setChecked(false);
    window.PartSlider(Part::kClick)->setValue(60);
    for (const Part part : sound::kParts) {
        EXPECT_TRUE(window.PartBox(part)->isEnabled());
        EXPECT_TRUE(window.PartSlider(part)->isEnabled());
    }
    window.Play();
    ASSERT_TRUE(window.IsPlaying());
    player.TakePieces(4 * kPassAt120);
    ASSERT_EQ(module.asked.size(), 2u);
    const sound::PracticeOptions& first = module.asked.front();
    EXPECT_EQ(first.backing, (riffs::Backing{riffs::FindDrumFeel("half-time"), true}));
    EXPECT_TRUE(first.countIn);
    EXPECT_EQ(first.countInBars, 2);
    EXPECT_TRUE(first.metronome);
    EXPECT_EQ(first.clicksPerBeat, 4);
    EXPECT_EQ(first.mix.guitar, (sound::PartLevel{100, true}));
    EXPECT_EQ(first.mix.click, (sound::PartLevel{60, false}));
    // Two bars counted in, then the riff.
    player.heardFrame = 2 * kPassAt120 - 10;
    window.ShowHeard();
    EXPECT_EQ(window.StatusLabel->text(), QStringLiteral("Отсчёт…"));
    player.heardFrame = 2 * kPassAt120 + 10;
    window.ShowHeard();
    EXPECT_EQ(window.TabView1->Cursor(), 0);
    // The drums off from the next pass.
    window.DrumsBox->setChecked(false);
    player.TakePieces(7 * kPassAt120);
    EXPECT_EQ(module.asked.back().backing, (riffs::Backing{nullptr, true}));
}

// What the window plays is kept for the next run, in the settings file's
// section [practice], beside what another version keeps there.
TEST_F(PracticeWindow, ItsSettingsAreKeptForTheNextRun) {
    std::filesystem::create_directories(UserSettingsFile().parent_path());
    toks_test::WriteText(UserSettingsFile(), "[practice]\nlater-setting=kept\n");
    TPracticeWindow& window = Open();
    window.TempoEdit->setValue(90);
    window.LoopBox->setChecked(false);
    window.CountInBox->setChecked(true);
    window.CountInBarsBox->setCurrentIndex(1);
    window.MetronomeBox->setChecked(true);
    window.ClicksBox->setCurrentIndex(1);
    window.DrumFeelBox->setCurrentIndex(4);
    Q_EMIT window.DrumFeelBox->activated(4);
    window.BassBox->setChecked(true);
    window.PartBox(Part::kGuitar)->setChecked(false);
    window.PartSlider(Part::kDrums)->setValue(35);
    window.TrainerTargetEdit->setValue(150);
    const sound::PracticeSettings chosen = window.Settings();
    window.close();
    EXPECT_TRUE(fake.messages.empty());
    const std::vector<std::uint8_t> bytes = toks_test::ReadBytes(UserSettingsFile());
    const std::string text(bytes.begin(), bytes.end());
    EXPECT_NE(text.find("later-setting=kept"), std::string::npos) << text;
    EXPECT_NE(text.find("drums=gallop"), std::string::npos) << text;

    Restart();
    TPracticeWindow& again = Open();
    EXPECT_EQ(again.Settings(), chosen);
    EXPECT_EQ(again.TempoEdit->value(), 90);
    EXPECT_FALSE(again.LoopBox->isChecked());
    EXPECT_EQ(again.CountInBarsBox->currentText(), QStringLiteral("2 такта"));
    EXPECT_EQ(again.ClicksBox->currentText(), QStringLiteral("восьмые"));
    EXPECT_TRUE(again.DrumsBox->isChecked());
    EXPECT_EQ(again.DrumFeelBox->currentText(), QStringLiteral("Галоп (две бочки)"));
    EXPECT_FALSE(again.PartBox(Part::kGuitar)->isChecked());
    EXPECT_EQ(again.PartSlider(Part::kDrums)->value(), 35);

    // Drums turned off keep their feel for the next time they are on.
    again.DrumsBox->setChecked(false);
    again.close();
    Restart();
    TPracticeWindow& third = Open();
    EXPECT_FALSE(third.DrumsBox->isChecked());
    EXPECT_EQ(third.DrumFeelBox->currentText(), QStringLiteral("Галоп (две бочки)"));
}

// Settings that cannot be kept hold until the program is closed, said once.
TEST_F(PracticeWindow, SettingsThatCannotBeKeptAreSaidOnce) {
    std::filesystem::create_directories(UserSettingsFile());  // a folder in the file's place
    TPracticeWindow& window = Open();
    window.TempoEdit->setValue(90);
    window.Play();
    window.Stop();
    window.TempoEdit->setValue(95);
    window.close();
    ASSERT_EQ(fake.messages.size(), 1u);
    EXPECT_TRUE(fake.messages[0].startsWith(QStringLiteral("Настройки практики не удалось")))
        << fake.messages[0].toStdString();
    EXPECT_EQ(window.TempoEdit->value(), 95);
}

// Until the player chooses a feel, the drums offer the one that suits the
// riff's style.
TEST_F(PracticeWindow, TheFeelOfTheRiffsStyleIsOfferedUntilOneIsChosen) {
    TPracticeWindow& window = Open();
    const std::string line = kLines[0].toStdString();
    struct Case {
        const char* style;
        QString feel;
    };
    for (const Case& c :
         {Case{"gallop", QStringLiteral("Галоп (две бочки)")},
          Case{"doom", QStringLiteral("Половинный")}, Case{"punk", QStringLiteral("Ди-бит (панк)")},
          Case{"classic", QStringLiteral("Рок")}}) {
        window.ShowRiff(0, line, riffs::StandardTuning(), riffs::FindStyle(c.style));
        EXPECT_EQ(window.DrumFeelBox->currentText(), c.feel) << c.style;
        EXPECT_FALSE(window.DrumsBox->isChecked());
    }
    window.ShowRiff(0, line);  // a riff of the list: the classic draw
    EXPECT_EQ(window.DrumFeelBox->currentText(), QStringLiteral("Рок"));
    // The feel offered, once heard, stays for the riffs after.
    window.ShowRiff(0, line, riffs::StandardTuning(), riffs::FindStyle("doom"));
    window.DrumsBox->setChecked(true);
    window.ShowRiff(0, line, riffs::StandardTuning(), riffs::FindStyle("gallop"));
    EXPECT_EQ(window.DrumFeelBox->currentText(), QStringLiteral("Половинный"));
    window.DrumFeelBox->setCurrentIndex(3);
    Q_EMIT window.DrumFeelBox->activated(3);
    window.ShowRiff(0, line, riffs::StandardTuning(), riffs::FindStyle("gallop"));
    EXPECT_EQ(window.DrumFeelBox->currentText(), QStringLiteral("Скэнк (трэш)"));
}

// The Main window takes a riff in bars of its list for one of the chosen
// style, and a classic line for the classic draw, whatever the choice.
TEST_F(PracticeWindow, TheMainWindowOffersTheFeelOfItsStyleForARiffInBars) {
    RiffChoice gallop;
    gallop.style = riffs::FindStyle("gallop");
    Form1->SetChoice(gallop);
    Form1->ListBox1->insertItem(
        0, QStringLiteral("Riff9: >E(1/8) E(1/16)PMx2 E(1/8)PM E(1/16)PMx2 >G(1/4) R(1/4) "));
    Form1->ListBox1->setCurrentRow(0);
    TPracticeWindow& window = Open();
    EXPECT_EQ(window.DrumFeelBox->currentText(), QStringLiteral("Галоп (две бочки)"));
    Form1->ListBox1->setCurrentRow(1);  // a classic line
    EXPECT_EQ(window.DrumFeelBox->currentText(), QStringLiteral("Рок"));
    Form1->ListBox1->setCurrentRow(0);
    EXPECT_EQ(window.DrumFeelBox->currentText(), QStringLiteral("Галоп (две бочки)"));
}

// A part of the riff loops alone: dragged across on the tab, or from one
// beat to a shift-clicked one; the count-in and the metronome count the
// part, the trainer trains it, the cursor stays on the riff's tab, and a
// click outside the part gives the whole riff back.
TEST_F(PracticeWindow, APartOfTheRiffLoopsAloneWithItsCountIn) {
    TPracticeWindow& window = Open();
    window.resize(900, window.height());
    TTabView& tab = *window.TabView1;
    const auto beatX = [&tab](int beat) {
        return tab.XOfTick(tab.Layout().chords.at(static_cast<std::size_t>(beat)).startTick);
    };
    const int y = tab.YOfString(4);
    // The last four eighths, dragged from the fifth to the seventh.
    QTest::mousePress(&tab, Qt::LeftButton, {}, QPoint(beatX(4), y));
    QTest::mouseMove(&tab, QPoint(beatX(5), y));
    QTest::mouseMove(&tab, QPoint(beatX(6), y));
    QTest::mouseRelease(&tab, Qt::LeftButton, {}, QPoint(beatX(6), y));
    ASSERT_EQ(tab.ChosenPart(), (TTabView::Part{4, 6}));
    // And shift-clicked on to the last.
    QTest::mouseClick(&tab, Qt::LeftButton, Qt::ShiftModifier, QPoint(beatX(7), y));
    ASSERT_EQ(tab.ChosenPart(), (TTabView::Part{4, 7}));
    EXPECT_EQ(window.StatusLabel->text(),
              QStringLiteral("Остановлено. Часть риффа: ноты 5–8 из 8."));
    EXPECT_TRUE(tab.PartRect().contains(beatX(5), y));
    EXPECT_FALSE(tab.PartRect().contains(beatX(3), y));

    window.CountInBox->setChecked(true);
    window.MetronomeBox->setChecked(true);
    window.Play();
    player.TakePieces(3 * kPassAt120);
    // A bar counted in, then two beats a pass.
    const auto pieces = Pieces();
    ASSERT_GE(pieces.size(), 10u);
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        EXPECT_EQ(pieces[i].first, i * kBeatAt120);
        EXPECT_EQ(pieces[i].second - pieces[i].first, kBeatAt120);
    }
    // The part's first beat is the count's one: a part of two beats starts
    // on the bar and half way through it by turns, a render each, and the
    // first its count-in's.
    ASSERT_EQ(module.asked.size(), 3u);
    for (const sound::PracticeOptions& options : module.asked) {
        EXPECT_EQ(options.riffTicks, 2 * riffs::kTicksPerQuarter);
    }
    EXPECT_EQ(module.asked[0].beatTick, 0);
    EXPECT_TRUE(module.asked[0].countIn);
    EXPECT_EQ(module.asked[1].beatTick, 2 * riffs::kTicksPerQuarter);
    EXPECT_EQ(module.asked[2].beatTick, 0);
    // The second pass's second eighth is the riff's sixth.
    player.heardFrame = kPassAt120 + 2 * kBeatAt120 + kBeatAt120 / 2 + 10;
    window.ShowHeard();
    EXPECT_EQ(tab.CursorChord(), 5);
    EXPECT_EQ(window.StatusLabel->text(), QStringLiteral("Темп 120 уд/мин, проход 2."));
    // The part's last chord heard: the next is its first again.
    player.heardFrame = kPassAt120 + 3 * kBeatAt120 + kBeatAt120 / 2 + 10;
    window.ShowHeard();
    EXPECT_EQ(tab.CursorChord(), 7);
    EXPECT_EQ(window.Fretboard1->Next(), TFretboard::NotesOf(tab.Layout().chords[4].frets));

    // A click outside the part plays the whole riff from its count-in.
    QTest::mouseClick(&tab, Qt::LeftButton, {}, QPoint(beatX(1), y));
    EXPECT_EQ(tab.ChosenPart(), std::nullopt);
    EXPECT_TRUE(window.IsPlaying());
    EXPECT_EQ(player.streams, 2);
    player.TakePieces(2 * kPassAt120);
    EXPECT_EQ(module.asked.back().riffTicks, 4 * riffs::kTicksPerQuarter);

    // The trainer on a part: its passes are the part's.
    window.Stop();
    QTest::mouseClick(&tab, Qt::LeftButton, {}, QPoint(beatX(6), y));
    QTest::mouseClick(&tab, Qt::LeftButton, Qt::ShiftModifier, QPoint(beatX(7), y));
    ASSERT_EQ(tab.ChosenPart(), (TTabView::Part{6, 7}));
    window.CountInBox->setChecked(false);
    window.TrainerBox->setChecked(true);
    window.TrainerStartEdit->setValue(60);
    window.TrainerStepEdit->setValue(30);
    window.TrainerPassesEdit->setValue(1);
    window.TrainerTargetEdit->setValue(120);
    module.asked.clear();
    window.Play();
    // A quarter a pass: 44100 frames at 60, 29400 at 90, 22050 at 120.
    player.TakePieces(44100 + 29400 + 22050 - 1);
    std::vector<std::pair<int, std::int64_t>> passes;
    for (const sound::PracticeOptions& options : module.asked) {
        passes.emplace_back(options.tempo, options.riffTicks);
    }
    EXPECT_EQ(passes,
              (std::vector<std::pair<int, std::int64_t>>{{60, 480}, {90, 480}, {120, 480}}));
}

// The fretboard shows the chord heard and, faded, the next, on the tuning's
// strings: the fret of each note worked out by hand for every tuning, held
// with the index, ring and little fingers, or one finger across in a drop
// tuning.
TEST_F(PracticeWindow, TheFretboardShowsTheChordHeardAndTheNextInEveryTuning) {
    Form1->ListBox1->addItem(QStringLiteral("Riff4: A(1/4) E(1/4) "));
    Form1->ListBox1->setCurrentRow(3);
    TPracticeWindow& window = Open();
    struct Case {
        const char* tuning;
        int a;  // the fret of A on the lowest string
        int e;  // and of E
        bool drop;
    };
    const Case cases[] = {
        {"e-standard", 5, 0, false}, {"e-flat-standard", 6, 1, false},
        {"d-standard", 7, 2, false}, {"c-sharp-standard", 8, 3, false},
        {"c-standard", 9, 4, false}, {"b-standard", 10, 5, false},
        {"drop-d", 7, 2, true},      {"drop-c-sharp", 8, 3, true},
        {"drop-c", 9, 4, true},      {"drop-b", 10, 5, true},
    };
    ASSERT_EQ(std::size(cases), riffs::kTunings.size());
    // Strings from the highest: the lowest three hold the chord.
    const auto chord = [](int root, bool drop) {
        const int up = drop ? 0 : 2;
        const auto finger = [root, drop](int fret, int fingerUp) {
            return fret == 0 ? 0 : drop || root == 0 ? 1 : fingerUp;
        };
        return std::vector<TFretboard::Note>{{5, root, finger(root, 1)},
                                             {4, root + up, finger(root + up, 3)},
                                             {3, root + up, finger(root + up, 4)}};
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tuning);
        const riffs::Tuning& tuning = *riffs::FindTuning(c.tuning);
        window.ShowRiff(3, "Riff4: A(1/4) E(1/4) ", tuning);
        // Stopped: where the riff starts.
        EXPECT_TRUE(window.Fretboard1->Heard().empty());
        EXPECT_EQ(window.Fretboard1->Next(), chord(c.a, c.drop));
        window.Play();
        player.heardFrame = 10;
        window.ShowHeard();
        EXPECT_EQ(window.Fretboard1->Heard(), chord(c.a, c.drop));
        EXPECT_EQ(window.Fretboard1->Next(), chord(c.e, c.drop));
        player.heardFrame = kBeatAt120 + 10;
        window.ShowHeard();
        EXPECT_EQ(window.Fretboard1->Heard(), chord(c.e, c.drop));
        EXPECT_EQ(window.Fretboard1->Next(), chord(c.a, c.drop));  // round the loop
        window.Stop();
        // Every string's name, and the frets' numbers, whole where drawn.
        const QFontMetrics metrics(window.Fretboard1->font());
        const auto names = tab::StringNames(tuning);
        for (int s = 0; s < tab::kStrings; ++s) {
            const QString name = QString::fromStdString(names[static_cast<std::size_t>(s)]);
            EXPECT_LE(metrics.horizontalAdvance(name.trimmed()),
                      window.Fretboard1->NameRect(s).width());
        }
    }
    // Every note drawn on the neck, on its string and within its fret.
    const TFretboard& board = *window.Fretboard1;
    for (int fret = 1; fret <= 13; ++fret) {
        const QPoint centre = board.NoteCentre(5, fret);
        EXPECT_GT(centre.x(), board.XOfFretWire(fret - 1));
        EXPECT_LT(centre.x(), board.XOfFretWire(fret));
        EXPECT_EQ(centre.y(), board.YOfString(5));
    }
    EXPECT_LT(board.NoteCentre(5, 0).x(), board.XOfFretWire(0));
    for (const int fret : TFretboard::NumberedFrets()) {
        EXPECT_LE(QFontMetrics(board.font()).horizontalAdvance(QString::number(fret)),
                  board.FretNumberRect(fret).width());
        EXPECT_LE(board.FretNumberRect(fret).bottom(), board.height());
    }
}

// Every caption of the window is whole, and the window whole on its screen
// (ctest runs this at 150 % too).
TEST_F(PracticeWindow, EveryCaptionIsWholeAndTheWindowFitsItsScreen) {
    TPracticeWindow& window = Open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QRect available = window.screen()->availableGeometry();
    EXPECT_TRUE(available.contains(window.frameGeometry()))
        << window.frameGeometry().width() << "x" << window.frameGeometry().height() << " on "
        << available.width() << "x" << available.height();
    for (QWidget* control : window.findChildren<QWidget*>()) {
        if (!control->isVisible() || control == window.TabView1 || control == window.Fretboard1 ||
            control == window.StatusLabel || control->parentWidget() == nullptr ||
            control->inherits("QLineEdit")) {
            continue;
        }
        if (control->inherits("QLabel") || control->inherits("QAbstractButton") ||
            control->inherits("QComboBox") || control->inherits("QAbstractSpinBox")) {
            EXPECT_GE(control->width(), control->minimumSizeHint().width())
                << control->metaObject()->className() << " "
                << control->property("text").toString().toStdString();
            EXPECT_GE(control->height(), control->minimumSizeHint().height())
                << control->metaObject()->className();
        }
    }
    EXPECT_GE(window.Fretboard1->height(), window.Fretboard1->sizeHint().height());
}

// A SoundFont without the band's drums and bass (the small font cut to its
// guitar and wood blocks): the riff plays without them, told once, and the
// font stays in use.
TEST_F(PracticeWindow, AFontWithoutTheBandPlaysTheRiffAndSaysWhyOnce) {
    TOKS_SKIP_WITHOUT_SYNTHESIZER();
    std::ifstream in(toks_test::kTestSoundFont, std::ios::binary);
    const std::vector<std::uint8_t> whole((std::istreambuf_iterator<char>(in)),
                                          std::istreambuf_iterator<char>());
    ASSERT_FALSE(whole.empty()) << toks_test::kTestSoundFontMissing;
    toks_test::TempFolder folder("toks-practice-band");
    const std::filesystem::path cut = folder / "cut.sf2";
    const auto bytes = sound::SoundFontSubset(
        whole, {{0, 29, {}}, {128, 0, {sound::kAccentClickKey, sound::kClickKey}}}, "test");
    std::ofstream(cut, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    Form1->Preview->Module = [](QString*) -> AudioModule* { return &AudioModuleInstance(); };
    Form1->Preview->FindSoundFont = [cut] { return cut; };
    TPracticeWindow& window = Open();
    window.MetronomeBox->setChecked(true);
    window.DrumsBox->setChecked(true);
    window.BassBox->setChecked(true);
    window.Play();
    ASSERT_TRUE(window.IsPlaying());
    EXPECT_FALSE(window.DrumsBox->isChecked());
    EXPECT_FALSE(window.BassBox->isChecked());
    EXPECT_TRUE(window.MetronomeBox->isChecked());  // the wood blocks are there
    ASSERT_EQ(fake.messages.size(), 1u);
    EXPECT_TRUE(fake.messages[0].startsWith(QStringLiteral("Ударные и бас не прозвучат")))
        << fake.messages[0].toStdString();
    EXPECT_TRUE(fake.messages[0].contains(QString::fromStdString(cut.string())));
    window.Stop();
    window.Play();
    EXPECT_TRUE(window.IsPlaying());
    EXPECT_EQ(fake.messages.size(), 1u);
}

#ifdef TOKS_HAVE_CLI
// The take heard in the window, through the real synthesizer, is sample for
// sample the render of what the window says it played, and with the same
// options toks-cli render writes it: half-time drums and the bass, the
// guide guitar muted, a bar counted in on the sticks, the metronome's
// eighths at 70; with the tempo raised while it plays too, heard from the
// next beat.
TEST_F(PracticeWindow, TheTakeHeardIsTheRenderAndToksCliWritesIt) {
    TOKS_SKIP_WITHOUT_SYNTHESIZER();
    ASSERT_TRUE(std::filesystem::is_regular_file(toks_test::kTestSoundFont))
        << toks_test::kTestSoundFontMissing;
    Form1->Preview->Module = [](QString*) -> AudioModule* { return &AudioModuleInstance(); };
    Form1->Preview->FindSoundFont = [] { return toks_test::kTestSoundFont; };
    // Seven eighths: no whole number of beats, and the pass ends off the beat.
    const std::string line = "Riff9: E(1/8) G(1/4) A(1/2) D#(1/8) ";
    Form1->ListBox1->addItem(QString::fromStdString(line));
    Form1->ListBox1->setCurrentRow(Form1->ListBox1->count() - 1);
    TPracticeWindow& window = Open();
    window.TempoEdit->setValue(70);
    window.CountInBox->setChecked(true);
    window.MetronomeBox->setChecked(true);
    window.ClicksBox->setCurrentIndex(1);
    window.DrumFeelBox->setCurrentIndex(1);
    Q_EMIT window.DrumFeelBox->activated(1);
    window.BassBox->setChecked(true);
    window.PartBox(Part::kGuitar)->setChecked(false);
    window.PartSlider(Part::kClick)->setValue(60);
    const std::vector<riffs::Beat> beats = riffs::ReadBeats(line);
    const auto chords = riffs::TimedChordsOf(beats);
    // Takes pieces until the second pass ends.
    const auto playTwoPasses = [&](const std::function<void()>& afterSevenBeats) {
        window.Play();  // gives the first piece
        EXPECT_TRUE(fake.messages.empty());
        for (int piece = 1; piece < 100; ++piece) {
            TakeAPiece();
            if (piece == 6 && afterSevenBeats) {
                afterSevenBeats();
            }
            const std::optional<sound::PracticeOptions> take = window.Take();
            if (take && take->repeats == 2 &&
                player.pieces.back().next ==
                    sound::TakeTiming(*take, take->riffTicks).FrameOf(2 * take->riffTicks)) {
                break;
            }
        }
    };
    sound::Synthesizer synthesizer(toks_test::kTestSoundFont);
    {
        SCOPED_TRACE("at one tempo");
        playTwoPasses(nullptr);
        const std::optional<sound::PracticeOptions> take = window.Take();
        ASSERT_TRUE(take);
        EXPECT_TRUE(take->changes.size() == 1 && take->changes[0].tempo == 70);
        const std::vector<std::int16_t> heard = Heard();
        const sound::Audio whole = synthesizer.RenderPractice(chords, *take);
        ASSERT_EQ(whole.samples.size(), heard.size());
        EXPECT_TRUE(whole.samples == heard);
        window.Stop();
        toks_test::TempFolder folder("toks-practice-take");
        const toks_test::Result result = toks_test::RunToks({"render",
                                                             "--soundfont",
                                                             toks_test::kTestSoundFont.string(),
                                                             "--out",
                                                             (folder.path() / "take").string(),
                                                             "--lines",
                                                             "-",
                                                             "--tempo",
                                                             "70",
                                                             "--repeat",
                                                             "2",
                                                             "--count-in",
                                                             "--metronome",
                                                             "--clicks",
                                                             "eighths",
                                                             "--drums",
                                                             "half-time",
                                                             "--bass",
                                                             "--mute",
                                                             "guitar",
                                                             "--volume",
                                                             "click=60"},
                                                            line + "\n");
        ASSERT_EQ(result.status, 0) << result.err;
        sound::Audio heardAudio;
        heardAudio.samples = heard;
        EXPECT_EQ(toks_test::ReadBytes(folder.path() / "take(Riff9).wav"),
                  sound::WavFileBytes(heardAudio));
    }
    {
        SCOPED_TRACE("the tempo raised");
        std::uint64_t givenBeforeChange = 0;
        playTwoPasses([&] {
            givenBeforeChange = player.pieces.back().next;
            window.TempoEdit->setValue(85);
        });
        const std::optional<sound::PracticeOptions> take = window.Take();
        ASSERT_TRUE(take);
        // Heard from the first beat not given before: seven pieces were, the
        // count-in's four beats and the riff's first three.
        const sound::TakeTiming timing(*take, take->riffTicks);
        ASSERT_GE(take->changes.size(), 2u);
        EXPECT_EQ(take->changes[0].tempo, 85);
        EXPECT_EQ(take->changes[0].tick, 3 * riffs::kTicksPerQuarter);
        EXPECT_EQ(timing.FrameOf(take->changes[0].tick), givenBeforeChange);
        EXPECT_EQ(timing.TempoAt(take->changes[0].tick - 1), 70);
        const std::vector<std::int16_t> heard = Heard();
        const sound::Audio whole = synthesizer.RenderPractice(chords, *take);
        ASSERT_EQ(whole.samples.size(), heard.size());
        EXPECT_TRUE(whole.samples == heard);
        window.Stop();
    }
}
#endif

}  // namespace
