// The Practice window: one riff of the list as tab, played in a loop at the
// player's tempo, with a count-in, a metronome and a speed trainer. A thin
// view over sound::PracticePlan, which decides every pass; the stream is fed
// one pass ahead of the ear, so changes are heard from the next pass on and
// the loop never stops between passes. Made on its first use.
#pragma once

#include <QWidget>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "audio/AudioModule.h"
#include "riffs/beats.h"
#include "shell/PracticeTake.h"
#include "sound/practice_plan.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QSlider;
class QSpinBox;
class QTimer;
class TRiffPreview;
class TTabView;

class TPracticeWindow : public QWidget {
public:
    // Plays through the preview's renderer and tells its troubles the same
    // way, so the list and this window share one SoundFont and one voice.
    TPracticeWindow(QWidget* owner, TRiffPreview* preview);
    ~TPracticeWindow() override;

    TTabView* TabView1;
    QLabel* RiffLabel;
    QSpinBox* TempoEdit;  // 30..300 quarter notes per minute
    QSlider* TempoSlider;
    QCheckBox* LoopBox;       // "По кругу"
    QCheckBox* CountInBox;    // "Отсчёт такта"
    QCheckBox* MetronomeBox;  // "Метроном"
    QGroupBox* TrainerBox;    // "Тренажёр скорости", checkable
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

    // Shows the riff of a line of the list; a riff playing goes on with the
    // new one. An empty line shows no riff.
    // The riff is shown and played as the tuning plays it.
    void ShowRiff(int row, const std::string& line,
                  const riffs::Tuning& tuning = riffs::StandardTuning());
    int Row() const { return row_; }

    void Play();
    void Stop();
    bool IsPlaying() const { return playing_; }
    // Tempo up or down by 5, as the + and - keys do.
    void StepTempo(int steps);

    // Moves the cursor and the status to what is heard now; a timer calls
    // it while playing, tests call it after setting the heard frame.
    void ShowHeard();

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
    void MakeControls();
    sound::PracticeSettings Settings() const;
    // The next pass of the plan, rendered; nothing when the take is over or
    // its rendering failed (then told once it is safe to).
    std::optional<AudioPiece> NextPiece();
    void OnEnded(AudioEnd end, unsigned serial);
    void ShowStopped();
    // Says on the status line why nothing is heard: each time, where the
    // message box tells a trouble once.
    void ShowWhyNotHeard();
    void UpdateControls();
    // Moves the window back whole onto its screen, should it have grown off it.
    void KeepOnScreen();

    TRiffPreview* preview_;
    int row_ = -1;
    std::string line_;
    const riffs::Tuning* tuning_ = &riffs::StandardTuning();
    std::vector<riffs::TimedChord> chords_;
    // The riff's length, rests included: a pass lasts that long.
    std::int64_t riffTicks_ = 0;
    std::shared_ptr<RiffRenderer> renderer_;
    std::optional<sound::PracticePlan> plan_;
    // Rendered passes by tempo, count-in, metronome and where the pass
    // starts in the metronome's bar: the loop at one tempo renders a few
    // passes at most.
    std::map<std::tuple<int, bool, bool, std::int64_t>, std::shared_ptr<const sound::Audio>>
        rendered_;
    std::optional<RiffRenderer::Outcome> failed_;
    bool playing_ = false;
    // The player's own tempo, kept while the trainer leads the tempo box.
    int ownTempo_ = riffs::kQuartersPerMinute;
    // The tempo of the pass last heard in this take.
    std::optional<int> heardTempo_;
    // What the take under way has played, for the practice history.
    PracticeTakeRecorder take_;
    void EndTake(std::optional<std::uint64_t> heardFrame);
    unsigned serial_ = 0;
    QTimer* heardTimer_ = nullptr;
};
