// The Practice window: one riff of the list as tab, with a fretboard under
// it, played in a loop at the player's tempo, with a count-in, a metronome,
// a speed trainer and a band (drums and bass) under it, each part with its
// own fader and mute. The loop is the riff, or a part of it chosen on the
// tab. A thin view over sound::PracticePlan, which decides every pass; the
// stream is fed a beat at a time, shortly before the ear, so a change of
// tempo or of the mix is heard from the next beat, and the loop never stops
// between passes. Its settings are kept between runs. Made on its first use.
#pragma once

#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "audio/AudioModule.h"
#include "riffs/beats.h"
#include "riffs/styles.h"
#include "shell/PracticeChoice.h"
#include "shell/PracticeTake.h"
#include "sound/practice_plan.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QSlider;
class QSpinBox;
class QTimer;
class TFretboard;
class TRiffPreview;
class TTabView;

class TPracticeWindow : public QWidget {
public:
    // Plays through the preview's renderer and tells its troubles the same
    // way, so the list and this window share one SoundFont and one voice.
    TPracticeWindow(QWidget* owner, TRiffPreview* preview);
    ~TPracticeWindow() override;

    TTabView* TabView1;
    TFretboard* Fretboard1;
    QLabel* RiffLabel;
    QSpinBox* TempoEdit;  // 30..300 quarter notes per minute
    QSlider* TempoSlider;
    QCheckBox* LoopBox;         // "По кругу"
    QCheckBox* CountInBox;      // "Отсчёт такта"
    QComboBox* CountInBarsBox;  // one bar or two
    QCheckBox* MetronomeBox;    // "Метроном"
    QComboBox* ClicksBox;       // quarters, eighths or sixteenths
    QCheckBox* DrumsBox;        // "Ударные"
    QComboBox* DrumFeelBox;     // riffs::kDrumFeels, in order
    QCheckBox* BassBox;         // "Бас"
    // The mixer, by sound::Part: whether a part is heard ("Гитара" off
    // plays the band and the click without the guide), and its volume.
    std::array<QCheckBox*, sound::kParts.size()> PartBoxes{};
    std::array<QSlider*, sound::kParts.size()> PartSliders{};
    QGroupBox* TrainerBox;  // "Тренажёр скорости", checkable
    QSpinBox* TrainerStartEdit;
    QSpinBox* TrainerStepEdit;
    QSpinBox* TrainerPassesEdit;
    QSpinBox* TrainerTargetEdit;
    QLabel* StatusLabel;
    QPushButton* PlayButton;  // "Играть" / "Стоп", Space
    QPushButton* KeepButton;  // "В библиотеку", Ctrl+D
    QPushButton* CloseButton;

    // What the window asks of the riff library, set by its owner; each may
    // be left unset. A riff shown starts at its own last settings, if it has
    // some (else at the window's); the settings are given back when a take
    // starts and when the riff is left; each take that played a whole pass is
    // given at its end; "В библиотеку" keeps the riff shown (the text says how
    // it went, for the status line).
    std::function<std::optional<sound::PracticeSettings>(const std::string& line,
                                                         const sound::PracticeSettings& current)>
        SettingsOfRiff;
    std::function<void(const std::string& line, const sound::PracticeSettings& settings,
                       bool played)>
        SettingsUsed;
    std::function<void(const library::Take& take)> TakeEnded;
    std::function<QString(int row, const std::string& line)> KeepRiff;

    // The settings as the controls show them, the player's own tempo among
    // them while the trainer leads; and the controls set to settings.
    sound::PracticeSettings KeptSettings() const;
    void ApplySettings(const sound::PracticeSettings& settings);

    QCheckBox* PartBox(sound::Part part) const { return PartBoxes[Index(part)]; }
    QSlider* PartSlider(sound::Part part) const { return PartSliders[Index(part)]; }

    // Shows the riff of a line of the list; a riff playing goes on with the
    // new one. An empty line shows no riff. The riff is shown and played as
    // the tuning plays it; its style, when known, chooses the drum feel
    // offered until the player chooses one.
    void ShowRiff(int row, const std::string& line,
                  const riffs::Tuning& tuning = riffs::StandardTuning(),
                  const riffs::Style* style = nullptr);
    int Row() const { return row_; }

    void Play();
    void Stop();
    bool IsPlaying() const { return playing_; }
    // Tempo up or down by 5, as the + and - keys do.
    void StepTempo(int steps);

    // Moves the cursor, the fretboard and the status to what is heard now;
    // a timer calls it while playing, tests call it after setting the heard
    // frame.
    void ShowHeard();

    // The settings of the controls, as the next take would start with them.
    sound::PracticeSettings Settings() const;
    // What the stream was given so far as one render's options (see
    // sound::PracticePlan::Take); nothing while stopped.
    std::optional<sound::PracticeOptions> Take() const;

    static constexpr int kTempoStep = 5;

protected:
    void closeEvent(QCloseEvent* event) override;
    // Once shown, its frame is the system's own, which at some scalings is
    // larger than the one it was placed by: it is moved back whole onto the
    // screen then.
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    static std::size_t Index(sound::Part part) { return static_cast<std::size_t>(part); }
    void MakeControls();
    void ShowChoice(const PracticeChoice& choice);
    PracticeChoice Choice() const;
    // Keeps the settings in the settings file when they changed since they
    // were last kept; a trouble is told once until they are kept again.
    void KeepChoice();
    sound::PracticeMix Mix() const;
    const riffs::DrumFeel& OfferedFeel() const;
    // The next beat of the plan, rendered; nothing when the take is over or
    // its rendering failed (then told once it is safe to).
    std::optional<AudioPiece> NextPiece();
    // The audio of a pass, rendered from its options or kept from before.
    std::shared_ptr<const sound::Audio> RenderedPass(const sound::PracticeOptions& options);
    // Renders the pass of the next beat now, after a change, so the stream
    // finds it ready.
    void RenderAhead();
    void SettingsChanged();
    void MixChanged();
    // The part chosen on the tab, or the whole riff: what the loop plays.
    void ChooseLoop();
    void OnEnded(AudioEnd end, unsigned serial);
    void ShowStopped();
    // Says on the status line why nothing is heard: each time, where the
    // message box tells a trouble once.
    void ShowWhyNotHeard();
    void UpdateControls();
    // The chord at a beat of the tab being heard (or -1), and the next one
    // the loop plays, on the fretboard.
    void ShowOnFretboard(int heardBeat);
    // Moves the window back whole onto its screen, should it have grown off it.
    void KeepOnScreen();

    TRiffPreview* preview_;
    int row_ = -1;
    std::string line_;
    const riffs::Tuning* tuning_ = &riffs::StandardTuning();
    const riffs::Style* style_ = nullptr;
    std::vector<riffs::TimedChord> chords_;
    // The riff's length, rests included: a pass lasts that long.
    std::int64_t riffTicks_ = 0;
    // What the loop plays, from the riff's tick loopStart_ on: the riff, or
    // the part chosen on the tab, its chords from tick 0.
    std::vector<riffs::TimedChord> loopChords_;
    std::int64_t loopStart_ = 0;
    std::int64_t loopTicks_ = 0;
    std::shared_ptr<RiffRenderer> renderer_;
    std::optional<sound::PracticePlan> plan_;
    // Rendered passes by their options, where they start in the take's bar
    // kept alone: the loop at one tempo and mix renders a few passes at
    // most. The oldest go first.
    std::vector<std::pair<sound::PracticeOptions, std::shared_ptr<const sound::Audio>>> rendered_;
    std::optional<RiffRenderer::Outcome> failed_;
    bool playing_ = false;
    // The player's own tempo and loop, kept while the trainer leads them.
    int ownTempo_ = riffs::kQuartersPerMinute;
    bool ownLoop_ = true;
    // The feel the player chose for the drums, or none yet.
    const riffs::DrumFeel* ownFeel_ = nullptr;
    // The tempo of the pass last heard in this take.
    std::optional<int> heardTempo_;
    // What the take under way has played, for the practice history.
    PracticeTakeRecorder take_;
    void EndTake(std::optional<std::uint64_t> heardFrame);
    unsigned serial_ = 0;
    QTimer* heardTimer_ = nullptr;
    QTimer* aheadTimer_ = nullptr;
    std::optional<PracticeChoice> kept_;
    bool notKeptTold_ = false;
    // Set while the controls are being filled in, so they change nothing.
    bool showing_ = false;
};
