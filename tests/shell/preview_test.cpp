// Listening to riff lines in the Main window. The platform's audio sink is a
// fake that records what it was asked to play and lets the test end a
// playback; the riffs are rendered for real with a small SoundFont.
#include <QAction>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTest>

#include <future>
#include <map>
#include <string>

#include "ShellFixture.h"
#include "audio/AudioModuleImpl.h"
#include "shell/Preview.h"
#include "support/TestSoundFont.h"

namespace {

const QStringList kLines = {
    QStringLiteral("Riff1: E(1/8) "),
    QStringLiteral("Riff2: A(1/8) G(1/8) "),
    QStringLiteral("Riff3: C#(1/8) "),
};

// The samples a line renders to; the synthesizer gives the same samples for
// the same chords every time.
const std::vector<std::int16_t>& AudioOf(const QString& line) {
    static sound::Synthesizer synthesizer(toks_test::kTestSoundFont);
    static std::map<QString, std::vector<std::int16_t>> rendered;
    auto found = rendered.find(line);
    if (found == rendered.end()) {
        const auto chords = riffs::TimedChordsOf(riffs::ReadBeats(line.toStdString()));
        found = rendered.emplace(line, synthesizer.Render(chords).samples).first;
    }
    return found->second;
}

// The audio module of a system without the FluidSynth library.
class ModuleWithoutSynthesizer final : public AudioModule {
public:
    std::optional<std::filesystem::path> FindSoundFont() override {
        return toks_test::kTestSoundFont;
    }
    std::unique_ptr<RiffRenderer> NewRenderer(const std::filesystem::path&) override {
        return std::make_unique<Renderer>();
    }
    std::unique_ptr<AudioPlayer> NewPlayer() override { return nullptr; }

private:
    struct Renderer final : RiffRenderer {
        Outcome RenderPractice(std::span<const riffs::TimedChord>, const sound::PracticeOptions&,
                               sound::Audio&) override {
            return Outcome::NoSynthesizer;
        }
    };
};

void UseLinkedModule() {
    Form1->Preview->Module = [](QString*) { return &AudioModuleInstance(); };
}

class Preview : public ShellTest {
protected:
    void SetUp() override {
        TOKS_SKIP_WITHOUT_SYNTHESIZER();
        ASSERT_TRUE(std::filesystem::exists(toks_test::kTestSoundFont))
            << toks_test::kTestSoundFontMissing;
        ShellTest::SetUp();
        preview().RenderInBackground = false;
        UseLinkedModule();
        preview().FindSoundFont = [] { return toks_test::kTestSoundFont; };
        Form1->ListBox1->addItems(kLines);
    }

    static TRiffPreview& preview() { return *Form1->Preview; }
    static QListWidget* list() { return Form1->ListBox1; }

    static void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(list(), key, modifiers);
    }

    // Plays a row the way a user most often does: Enter on the current line.
    void PlayRow(int row) {
        list()->setCurrentRow(row, QItemSelectionModel::NoUpdate);
        Press(Qt::Key_Return);
        ASSERT_EQ(preview().PlayingRow(), row);
    }

    void ExpectLastPlayed(int row) {
        ASSERT_FALSE(player.played.empty());
        EXPECT_EQ(player.played.back(), AudioOf(kLines[row])) << "not the line of row " << row;
    }

    std::vector<bool> Selection() const {
        std::vector<bool> marks;
        for (int row = 0; row < list()->count(); ++row) {
            marks.push_back(list()->item(row)->isSelected());
        }
        return marks;
    }
};

TEST_F(Preview, EveryWayOfAskingPlaysTheCurrentLine) {
    struct Case {
        const char* name;
        std::function<void()> ask;
    };
    const Case cases[] = {
        {"double-click",
         [] {
             // A double-click is the second click of two on the same line.
             QTest::mouseClick(list()->viewport(), Qt::LeftButton, Qt::NoModifier,
                               list()->visualItemRect(list()->item(1)).center());
             QTest::mouseDClick(list()->viewport(), Qt::LeftButton, Qt::NoModifier,
                                list()->visualItemRect(list()->item(1)).center());
         }},
        {"Space", [] { Press(Qt::Key_Space); }},
        {"Enter", [] { Press(Qt::Key_Return); }},
        {"Enter on the keypad", [] { Press(Qt::Key_Enter, Qt::KeypadModifier); }},
        {"menu", [] { Form1->PlayAction->trigger(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Form1->StopRiffClick(Form1);
        list()->setCurrentRow(1);
        const std::size_t playedBefore = player.played.size();
        c.ask();
        EXPECT_EQ(player.played.size(), playedBefore + 1);
        ExpectLastPlayed(1);
        EXPECT_EQ(preview().PlayingRow(), 1);
        EXPECT_TRUE(player.IsPlaying());
    }
    EXPECT_TRUE(fake.messages.empty());
    // The whole riff, with its release, is handed over at once.
    EXPECT_GT(player.played.back().size(),
              static_cast<std::size_t>(riffs::SecondsOfTicks(2 * riffs::kTicksPerQuarter / 2) *
                                       sound::kSampleRate * sound::kChannels));
}

// The loop repeats in time from the output: every riff length exactly, the
// output told when the loop is turned on or off while a riff plays.
TEST_F(Preview, TheLoopRepeatsEveryRiffLengthFromTheOutput) {
    PlayRow(1);  // Riff2: A(1/8) G(1/8): a quarter note, half a second
    ASSERT_EQ(player.loops.size(), 1u);
    EXPECT_EQ(player.loops[0].period, static_cast<std::size_t>(sound::kSampleRate / 2));
    EXPECT_FALSE(player.loops[0].looping);
    Form1->LoopAction->setChecked(true);
    Form1->LoopAction->setChecked(false);
    EXPECT_EQ(player.loopingChanges, (std::vector<bool>{true, false}));
    EXPECT_EQ(player.played.size(), 1u);  // no new playback for it

    Form1->LoopAction->setChecked(true);
    PlayRow(0);
    ASSERT_EQ(player.loops.size(), 2u);
    EXPECT_TRUE(player.loops[1].looping);
    player.EndPlayback(AudioEnd::Failed);
    Form1->LoopAction->setChecked(false);  // nothing plays: nothing to tell
    EXPECT_EQ(player.loopingChanges.size(), 3u);
}

// A riff in bars loops on its bar line, its rests included, and is heard
// to its end: the same chords with a longer rest are another riff.
TEST_F(Preview, ARiffInBarsLoopsOnItsBarLineRestsIncluded) {
    list()->addItem(QStringLiteral("Riff4: >E(1/8) E(1/16)PMx2 R(1/2.) "));
    list()->addItem(QStringLiteral("Riff5: >E(1/8) E(1/16)PMx2 R(1/4) "));
    const std::size_t bar = sound::FrameOfTick(riffs::kTicksPerBar, riffs::kQuartersPerMinute);
    PlayRow(3);
    ASSERT_EQ(player.loops.size(), 1u);
    EXPECT_EQ(player.loops[0].period, bar);
    EXPECT_GE(player.played.back().size(), bar * sound::kChannels);
    PlayRow(4);
    ASSERT_EQ(player.loops.size(), 2u);
    EXPECT_EQ(player.loops[1].period, bar / 2);
    EXPECT_EQ(player.played.size(), 2u);
}

// The playing line stands out, and only while it plays.
TEST_F(Preview, ThePlayingLineIsShownInBold) {
    const auto bold = [] {
        std::vector<bool> marks;
        for (int row = 0; row < list()->count(); ++row) {
            marks.push_back(list()->item(row)->font().bold());
        }
        return marks;
    };
    PlayRow(1);
    EXPECT_EQ(bold(), (std::vector<bool>{false, true, false}));
    PlayRow(2);
    EXPECT_EQ(bold(), (std::vector<bool>{false, false, true}));
    player.EndPlayback();
    EXPECT_EQ(bold(), (std::vector<bool>{false, false, false}));
    PlayRow(0);
    Form1->StopRiffClick(Form1);
    EXPECT_EQ(bold(), (std::vector<bool>{false, false, false}));
}

TEST_F(Preview, EscSpaceOnThePlayingLineAndTheMenuStop) {
    struct Case {
        const char* name;
        std::function<void()> stop;
    };
    const Case cases[] = {
        {"Space on the playing line", [] { Press(Qt::Key_Space); }},
        {"Esc in the list", [] { Press(Qt::Key_Escape); }},
        {"Esc in the count field", [] { QTest::keyClick(Form1->Edit1, Qt::Key_Escape); }},
        {"menu", [] { Form1->StopAction->trigger(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlayRow(2);
        const int stopsBefore = player.stops;
        c.stop();
        EXPECT_EQ(player.stops, stopsBefore + 1);
        EXPECT_FALSE(player.IsPlaying());
        EXPECT_EQ(preview().PlayingRow(), -1);
    }
    // Nothing playing: stopping again does nothing.
    Press(Qt::Key_Escape);
    EXPECT_EQ(player.stops, 4);
    EXPECT_EQ(player.played.size(), 4u);
}

TEST_F(Preview, AnotherLineReplacesTheFirst) {
    PlayRow(0);
    list()->setCurrentRow(2, QItemSelectionModel::NoUpdate);
    Press(Qt::Key_Space);  // Space on another line plays it
    EXPECT_EQ(player.stops, 1);
    ASSERT_EQ(player.played.size(), 2u);
    ExpectLastPlayed(2);
    EXPECT_EQ(preview().PlayingRow(), 2);

    // The first line's end, had it come late, is no longer heard of.
    player.EndPlayback();
    EXPECT_EQ(preview().PlayingRow(), -1);
}

TEST_F(Preview, ALineEndsOnceOrRepeatsWhileTheLoopIsOn) {
    PlayRow(1);
    player.EndPlayback();
    EXPECT_EQ(player.played.size(), 1u);
    EXPECT_EQ(preview().PlayingRow(), -1);

    ASSERT_TRUE(Form1->LoopAction->isCheckable());
    Form1->LoopAction->trigger();
    EXPECT_TRUE(preview().Loop());
    PlayRow(1);
    player.EndPlayback();
    player.EndPlayback();
    ASSERT_EQ(player.played.size(), 4u);
    EXPECT_EQ(player.played[3], player.played[1]);
    ExpectLastPlayed(1);
    EXPECT_EQ(preview().PlayingRow(), 1);

    // Stopped: no more repeats.
    Press(Qt::Key_Escape);
    EXPECT_FALSE(player.IsPlaying());
    // Loop off: the repeat under way is the last.
    PlayRow(1);
    Form1->LoopAction->trigger();
    EXPECT_FALSE(preview().Loop());
    player.EndPlayback();
    EXPECT_EQ(player.played.size(), 5u);
    EXPECT_EQ(preview().PlayingRow(), -1);
}

TEST_F(Preview, GenerateClearAndClosingStopPlayback) {
    PlayRow(0);
    Generate("1");
    EXPECT_EQ(player.stops, 1);
    EXPECT_EQ(preview().PlayingRow(), -1);
    ASSERT_EQ(list()->count(), 4);

    PlayRow(3);  // the new riff plays too
    Form1->Button2->click();
    EXPECT_EQ(player.stops, 2);
    EXPECT_EQ(preview().PlayingRow(), -1);

    list()->addItems(kLines);
    PlayRow(0);
    Form1->close();
    EXPECT_EQ(player.stops, 3);
    EXPECT_FALSE(player.IsPlaying());
}

TEST_F(Preview, LinesWithoutChordsPlayNothingAndSayNothing) {
    list()->addItem(QStringLiteral("Riff4:"));
    list()->addItem(QString());
    for (const int row : {3, 4}) {
        list()->setCurrentRow(row);
        Press(Qt::Key_Space);
        Press(Qt::Key_Return);
        EXPECT_EQ(preview().PlayingRow(), -1);
    }
    EXPECT_TRUE(player.played.empty());
    EXPECT_TRUE(fake.messages.empty());
}

// Each trouble is told once, names what is missing, changes nothing else, and
// the next play works once the trouble is gone.
TEST_F(Preview, EachTroubleIsToldOnceAndPlayingGoesOnWhenItIsGone) {
    struct Case {
        const char* name;
        std::function<void(FakeAudioPlayer&)> cause;
        std::function<void(FakeAudioPlayer&)> cure;
        QString mentions;
    };
    const std::filesystem::path missing = "/nonexistent/toks-test.sf2";
    const Case cases[] = {
        {"no audio module",
         [](FakeAudioPlayer&) {
             preview().Module = [](QString* problem) -> AudioModule* {
                 *problem = "toks-audio.so: cannot open shared object file";
                 return nullptr;
             };
         },
         [](FakeAudioPlayer&) { UseLinkedModule(); }, "toks-audio.so: cannot open"},
        {"no synthesizer library",
         [](FakeAudioPlayer&) {
             preview().Module = [](QString*) -> AudioModule* {
                 static ModuleWithoutSynthesizer module;
                 return &module;
             };
         },
#ifdef _WIN32
         [](FakeAudioPlayer&) { UseLinkedModule(); }, "libfluidsynth-3.dll"},
#else
         [](FakeAudioPlayer&) { UseLinkedModule(); }, "libfluidsynth3"},
#endif
        {"no SoundFont",
         [](FakeAudioPlayer&) {
             preview().FindSoundFont = [] { return std::optional<std::filesystem::path>(); };
         },
         [](FakeAudioPlayer&) {
             preview().FindSoundFont = [] { return toks_test::kTestSoundFont; };
         },
#ifdef _WIN32
         "toks-gm.sf2"},
#else
         "fluid-soundfont-gm"},
#endif
        {"a SoundFont that does not load",
         [missing](FakeAudioPlayer&) { preview().FindSoundFont = [missing] { return missing; }; },
         [](FakeAudioPlayer&) {
             preview().FindSoundFont = [] { return toks_test::kTestSoundFont; };
         },
         QString::fromStdString(missing.string())},
        {"no output device", [](FakeAudioPlayer& f) { f.audioStart = AudioStart::NoDevice; },
         [](FakeAudioPlayer& f) { f.audioStart = AudioStart::Playing; },
         QStringLiteral("нет устройства вывода звука")},
        {"an output that refuses", [](FakeAudioPlayer& f) { f.audioStart = AudioStart::Failed; },
         [](FakeAudioPlayer& f) { f.audioStart = AudioStart::Playing; },
         QStringLiteral("устройство вывода звука недоступно")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Application->DestroyForms();  // a new run: nothing told yet
        fake = FakePlatform();
        player = FakeAudioPlayer();
        SetUp();
        c.cause(player);
        Form1->ListBox1->item(0)->setSelected(true);
        for (const int row : {0, 1, 0}) {
            list()->setCurrentRow(row, QItemSelectionModel::NoUpdate);
            Press(Qt::Key_Return);
            EXPECT_EQ(preview().PlayingRow(), -1);
        }
        ASSERT_EQ(fake.messages.size(), 1u);
        EXPECT_TRUE(fake.messages[0].contains(c.mentions)) << fake.messages[0].toStdString();
        EXPECT_EQ(fake.messageCaptions[0], Application->Title());
        EXPECT_TRUE(player.played.empty());
        EXPECT_TRUE(Form1->isEnabled());
        EXPECT_EQ(Selection(), (std::vector<bool>{true, false, false}));
        EXPECT_TRUE(fake.errors.empty());

        c.cure(player);
        PlayRow(1);
        ExpectLastPlayed(1);
        EXPECT_EQ(fake.messages.size(), 1u);
    }
}

// The linked module, counting what is asked of it: how often it was looked
// for, and the number of chords of every render.
class CountingModule final : public AudioModule {
public:
    std::optional<std::filesystem::path> FindSoundFont() override {
        return toks_test::kTestSoundFont;
    }
    std::unique_ptr<RiffRenderer> NewRenderer(const std::filesystem::path& soundFont) override {
        return std::make_unique<Renderer>(AudioModuleInstance().NewRenderer(soundFont), renders);
    }
    std::unique_ptr<AudioPlayer> NewPlayer() override { return nullptr; }

    int lookedFor = 0;
    std::vector<std::size_t> renders;

private:
    struct Renderer final : RiffRenderer {
        Renderer(std::unique_ptr<RiffRenderer> real, std::vector<std::size_t>& renders)
            : real(std::move(real)), renders(renders) {}
        Outcome RenderPractice(std::span<const riffs::TimedChord> chords,
                               const sound::PracticeOptions& options,
                               sound::Audio& audio) override {
            renders.push_back(chords.size());
            return real->RenderPractice(chords, options, audio);
        }
        std::unique_ptr<RiffRenderer> real;
        std::vector<std::size_t>& renders;
    };
};

// Nothing of the audio is loaded while there is no riff; once the list holds
// riffs, the SoundFont is loaded ahead of the first play, which then only
// renders its riff.
TEST_F(Preview, TheAudioIsMadeReadyOnceThereAreRiffs) {
    Application->DestroyForms();
    SetUp();
    list()->clear();
    CountingModule module;
    preview().Module = [&module](QString*) -> AudioModule* {
        ++module.lookedFor;
        return &module;
    };
    QCoreApplication::processEvents();
    EXPECT_EQ(module.lookedFor, 0);

    fake.now = 1'700'000'000;
    Form1->Edit1->setText("1");
    Form1->Button1->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(module.renders, std::vector<std::size_t>{0});  // the SoundFont alone

    PlayRow(0);
    EXPECT_EQ(module.renders.size(), 2u);
    EXPECT_GT(module.renders.back(), 0u);
    EXPECT_EQ(module.lookedFor, 1);
    EXPECT_TRUE(fake.messages.empty());
}

// What goes wrong while the audio is made ready is said only when a riff is
// played.
TEST_F(Preview, ATroubleFoundAheadIsToldAtThePlay) {
    preview().FindSoundFont = [] { return std::filesystem::path("/nonexistent/toks.sf2"); };
    preview().Prepare();
    EXPECT_TRUE(fake.messages.empty());
    list()->setCurrentRow(1, QItemSelectionModel::NoUpdate);
    Press(Qt::Key_Return);
    EXPECT_EQ(preview().PlayingRow(), -1);
    ASSERT_EQ(fake.messages.size(), 1u);
    EXPECT_TRUE(fake.messages[0].contains("/nonexistent/toks.sf2"));
}

// A render that never ends (a SoundFont on a hung disk) does not keep the
// window from closing: the render is left to finish on its own.
TEST_F(Preview, ClosingNeverWaitsForARenderThatHangs) {
    struct Hung final : AudioModule {
        std::optional<std::filesystem::path> FindSoundFont() override {
            return toks_test::kTestSoundFont;
        }
        std::unique_ptr<RiffRenderer> NewRenderer(const std::filesystem::path&) override {
            return std::make_unique<Renderer>(release);
        }
        std::unique_ptr<AudioPlayer> NewPlayer() override { return nullptr; }
        struct Renderer final : RiffRenderer {
            explicit Renderer(std::shared_future<void> release) : release(std::move(release)) {}
            Outcome RenderPractice(std::span<const riffs::TimedChord>,
                                   const sound::PracticeOptions&, sound::Audio&) override {
                release.wait();
                return Outcome::SoundFontNotLoaded;
            }
            std::shared_future<void> release;
        };
        std::promise<void> released;
        std::shared_future<void> release = released.get_future().share();
    };
    static Hung hung;  // outlives the render thread
    preview().RenderInBackground = true;
    preview().Module = [](QString*) -> AudioModule* { return &hung; };
    PlayRow(0);
    ASSERT_TRUE(preview().IsRendering());
    Application->DestroyForms();  // returns although the render still hangs
    hung.released.set_value();
    SetUp();  // for the fixture's TearDown
}

TEST_F(Preview, AnOutputLostWhilePlayingStopsTheLoopAndIsToldOnce) {
    Form1->LoopAction->setChecked(true);
    PlayRow(0);
    player.EndPlayback();  // heard to its end: starts again
    player.EndPlayback(AudioEnd::Failed);
    EXPECT_EQ(player.played.size(), 2u);
    EXPECT_EQ(preview().PlayingRow(), -1);
    PlayRow(2);
    player.EndPlayback(AudioEnd::Failed);
    EXPECT_EQ(player.played.size(), 3u);
    ASSERT_EQ(fake.messages.size(), 1u);
    EXPECT_TRUE(fake.messages[0].contains(QStringLiteral("прервано")));
}

// A play that was stopped once it had been heard shows the output is back
// as well as one heard to its end: the next outage is told again. One
// stopped before anything was heard shows nothing.
TEST_F(Preview, AnOutageAfterAnInterruptedPlayIsToldAgain) {
    const auto outageAfterAStoppedPlay = [this](bool heard) {
        player.heardBeforeStop = heard;
        PlayRow(1);
        Press(Qt::Key_Escape);  // stopped
        ASSERT_FALSE(player.IsPlaying());
        PlayRow(2);
        player.EndPlayback(AudioEnd::Failed);
    };
    PlayRow(0);
    player.EndPlayback(AudioEnd::Failed);
    ASSERT_EQ(fake.messages.size(), 1u);
    outageAfterAStoppedPlay(true);
    EXPECT_EQ(fake.messages.size(), 2u);
    outageAfterAStoppedPlay(false);
    EXPECT_EQ(fake.messages.size(), 2u);
}

// A sound server that never answered is told as a missing output is.
TEST_F(Preview, AnOutputThatNeverAnsweredIsToldAsMissing) {
    PlayRow(0);
    player.EndPlayback(AudioEnd::NoOutput);
    ASSERT_EQ(fake.messages.size(), 1u);
    EXPECT_EQ(fake.messages[0], TRiffPreview::MessageOf(TRiffPreview::Trouble::NoDevice));
    EXPECT_EQ(preview().PlayingRow(), -1);
}

TEST_F(Preview, RightClickMakesTheLineCurrentKeepsTheSelectionAndOpensTheMenu) {
    QStringList captions;
    for (const QAction* action : Form1->ListMenu->actions()) {
        if (!action->isSeparator()) {
            captions << action->text();
        }
    }
    EXPECT_EQ(
        captions,
        (QStringList{QStringLiteral("Прослушать"), QStringLiteral("Остановить"),
                     QStringLiteral("Повторять по кругу"), QStringLiteral("Практика…"),
                     QStringLiteral("Строй, лад и ритм…"), QStringLiteral("Вариация"),
                     QStringLiteral("В библиотеку"), QStringLiteral("Библиотека…"),
                     QStringLiteral("Копировать"), QStringLiteral("Копировать как табулатуру"),
                     QStringLiteral("Сохранить как MIDI…"),
                     QStringLiteral("Сохранить как MusicXML…")}));
    EXPECT_TRUE(Form1->LoopAction->isCheckable());
    EXPECT_FALSE(Form1->LoopAction->isChecked());

    list()->item(0)->setSelected(true);
    list()->item(2)->setSelected(true);
    list()->setCurrentRow(0, QItemSelectionModel::NoUpdate);
    const QPoint onRow1 = list()->visualItemRect(list()->item(1)).center();
    // Through the window, as the system delivers it: the press, then the
    // context menu event.
    QTest::mouseClick(Form1->windowHandle(), Qt::RightButton, Qt::NoModifier,
                      list()->viewport()->mapTo(Form1, onRow1));
    EXPECT_EQ(list()->currentRow(), 1);
    EXPECT_EQ(Selection(), (std::vector<bool>{true, false, true}));
    EXPECT_TRUE(Form1->ListMenu->isVisible());
    EXPECT_TRUE(Form1->PlayAction->isEnabled());
    EXPECT_FALSE(Form1->StopAction->isEnabled());  // nothing plays
    Form1->PlayAction->trigger();
    Form1->ListMenu->close();
    ExpectLastPlayed(1);

    // The Menu key opens it for the current line; Stop is now offered.
    QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, QPoint(4, 4),
                              list()->mapToGlobal(QPoint(4, 4)));
    QApplication::sendEvent(list(), &menuKey);
    EXPECT_TRUE(Form1->ListMenu->isVisible());
    EXPECT_TRUE(Form1->StopAction->isEnabled());
    Form1->ListMenu->close();

    // On an empty list there is nothing to play.
    Form1->Button2->click();
    Form1->ListBox1ContextPopup(list(), QPoint(4, 4));
    EXPECT_FALSE(Form1->PlayAction->isEnabled());
    EXPECT_FALSE(Form1->StopAction->isEnabled());
    Form1->ListMenu->close();
}

TEST_F(Preview, SpaceAndEnterLeaveTheSelectionAloneAndCtrlSpaceStillToggles) {
    list()->item(0)->setSelected(true);
    list()->setCurrentRow(2, QItemSelectionModel::NoUpdate);
    Press(Qt::Key_Space);
    Press(Qt::Key_Return);
    EXPECT_EQ(Selection(), (std::vector<bool>{true, false, false}));
    EXPECT_EQ(player.played.size(), 2u);

    Press(Qt::Key_Space, Qt::ControlModifier);
    EXPECT_EQ(Selection(), (std::vector<bool>{true, false, true}));
    EXPECT_EQ(player.played.size(), 2u);
}

// The window's own way: rendering on its thread, the audio handed over on the
// window's thread once ready. Only the latest wish is played.
TEST_F(Preview, RenderingInTheBackgroundPlaysOnlyTheLatestWish) {
    preview().RenderInBackground = true;
    auto renderingOver = [] { return QTest::qWaitFor([] { return !preview().IsRendering(); }); };

    PlayRow(0);
    EXPECT_TRUE(preview().IsRendering());
    PlayRow(1);
    PlayRow(2);
    EXPECT_TRUE(player.played.empty());
    ASSERT_TRUE(renderingOver());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !player.played.empty(); }));
    QCoreApplication::processEvents();
    EXPECT_FALSE(preview().IsRendering());
    ASSERT_EQ(player.played.size(), 1u);
    ExpectLastPlayed(2);
    EXPECT_EQ(preview().PlayingRow(), 2);

    // Stopped before the audio was ready: nothing plays.
    PlayRow(0);
    Press(Qt::Key_Escape);
    ASSERT_TRUE(renderingOver());
    QCoreApplication::processEvents();
    EXPECT_EQ(player.played.size(), 1u);
    EXPECT_EQ(preview().PlayingRow(), -1);

    // Rendered already, though stopped: played at once.
    PlayRow(0);
    EXPECT_FALSE(preview().IsRendering());
    ASSERT_EQ(player.played.size(), 2u);
    ExpectLastPlayed(0);
}

}  // namespace
