/*
 * Plays the chosen riff, once or in a loop, with clicks, drums and bass, and shows on the tab and
 * the neck what is heard. ShowRiff reads the line into chords_, ChooseLoop takes loopChords_ out
 * of them, and Play builds plan_ from these and Settings(). The stream then draws its audio
 * through NextPiece, which gets the piece from plan_ and its sound from RenderedPass, while
 * heardTimer_ has ShowHeard follow the player's position. Changes in the controls reach a running
 * take through plan_, unless showing_ says that code is filling them. Raising serial_ cuts an
 * older stream off.
 */
#include "shell/Practice.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

#include "shell/Application.h"
#include "shell/FormStyle.h"
#include "shell/Fretboard.h"
#include "shell/Preview.h"
#include "shell/ScreenFit.h"
#include "shell/TabView.h"

namespace {

// How often the cursor moves while a riff plays.
constexpr int kHeardMilliseconds = 25;
// How long the controls are let settle (a fader dragged, the tempo box
// held) before the next beat's pass is rendered ahead of the stream.
constexpr int kAheadMilliseconds = 80;
// Rendered passes kept, and their size at most: more tempi or mixes than
// this start afresh.
constexpr std::size_t kMostRendered = 12;
constexpr std::size_t kMostRenderedBytes = 48u << 20;

// The metronome's clicks a quarter, as ClicksBox lists them.
constexpr std::array<int, 3> kClicksPerBeat = {1, 2, 4};

QSpinBox* TempoBox(QWidget* parent, int value) {
    auto* box = new QSpinBox(parent);
    box->setRange(riffs::kSlowestTempo, riffs::kFastestTempo);
    box->setValue(value);
    box->setSuffix(QStringLiteral(" уд/мин"));
    box->setAccelerated(true);
    return box;
}

// The name is what stands before the first colon: "Riff 3: 0 3 5" gives "Riff 3". A line without a
// colon, or with one at its very start, is given whole, less the blanks round it.
QString RiffNameOf(const std::string& line) {
    const QString text = QString::fromStdString(line);
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    return colon > 0 ? text.left(colon) : text.trimmed();
}

QString Text(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The index comes from the address, so the reference must be to an element of kDrumFeels itself; a
// copy with the same contents would give a meaningless number. DrumFeelBox is filled in the
// table's order, which lets the result serve as its index.
int FeelIndex(const riffs::DrumFeel& feel) {
    return static_cast<int>(&feel - riffs::kDrumFeels.data());
}

// A pass's audio depends on where it starts in the take's 4/4 bar (where
// the clicks accent and the drums' bar runs), never on which bar that is:
// passes are rendered and kept by that alone.
sound::PracticeOptions RenderedAs(const sound::PracticeOptions& options) {
    // The key is also what gets rendered, so passes with equal keys share one rendering. A pass
    // that starts two bars and a quarter into the take gets the beatTick of one quarter; with
    // neither metronome nor drums the start makes no difference and is set to 0.
    sound::PracticeOptions key = options;
    const bool counted = options.metronome || options.backing.drums != nullptr;
    key.beatTick = counted ? options.beatTick % riffs::kTicksPerBar : 0;
    return key;
}

}  // namespace

// The controls are made first, since ShowChoice and ShowRiff work on them. kept_ takes the choice
// as loaded, so KeepChoice writes nothing until the controls differ from it. ShowRiff with row -1
// and an empty line puts the window into its state without a riff.
TPracticeWindow::TPracticeWindow(QWidget* owner, TRiffPreview* preview)
    // A window of the Main window's own: as a dialog it is transient for it
    // (X11's WM_TRANSIENT_FOR, an owned window on Windows), so window
    // managers keep it above the Main window, and a click in the list does
    // not bury the tab; it keeps a normal window's buttons.
    : QWidget(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                         Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint),
      preview_(preview) {
    setWindowTitle(QStringLiteral("Практика"));
    MakeControls();
    ApplyDialogFont(this);
    heardTimer_ = new QTimer(this);
    heardTimer_->setInterval(kHeardMilliseconds);
    connect(heardTimer_, &QTimer::timeout, this, [this] { ShowHeard(); });
    aheadTimer_ = new QTimer(this);
    aheadTimer_->setSingleShot(true);
    aheadTimer_->setInterval(kAheadMilliseconds);
    connect(aheadTimer_, &QTimer::timeout, this, [this] { RenderAhead(); });
    const PracticeChoice kept = LoadPracticeChoice();
    kept_ = kept;
    ShowChoice(kept);
    ShowRiff(-1, std::string());
}

TPracticeWindow::~TPracticeWindow() {
    Stop();
}

// Makes the widgets, lays them out, sets the Tab order and connects the signals, in this order:
// the start values are in place before a handler is connected, so none runs on a half-made window.
void TPracticeWindow::MakeControls() {
    RiffLabel = new QLabel(this);
    RiffLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // A riff in bars may be a line far wider than the window: it wraps at
    // its blanks rather than widening the window off the screen.
    RiffLabel->setWordWrap(true);
    TabView1 = new TTabView(this);
    TabView1->setToolTip(
        QStringLiteral("Протяните мышью по табулатуре или щёлкните ноту, а затем другую с "
                       "Shift, чтобы играть по кругу только эту часть риффа. Щелчок вне "
                       "части — снова весь рифф."));
    Fretboard1 = new TFretboard(this);

    TempoEdit = TempoBox(this, riffs::kQuartersPerMinute);
    TempoSlider = new QSlider(Qt::Horizontal, this);
    TempoSlider->setRange(riffs::kSlowestTempo, riffs::kFastestTempo);
    TempoSlider->setSingleStep(1);
    TempoSlider->setPageStep(kTempoStep);
    TempoSlider->setValue(riffs::kQuartersPerMinute);
    auto* tempoLabel = new QLabel(QStringLiteral("&Темп:"), this);
    tempoLabel->setBuddy(TempoEdit);

    LoopBox = new QCheckBox(QStringLiteral("По &кругу"), this);
    LoopBox->setChecked(true);
    CountInBox = new QCheckBox(QStringLiteral("&Отсчёт такта"), this);
    CountInBarsBox = new QComboBox(this);
    CountInBarsBox->addItems({QStringLiteral("1 такт"), QStringLiteral("2 такта")});
    CountInBarsBox->setToolTip(QStringLiteral("Сколько тактов отсчёта перед риффом"));
    MetronomeBox = new QCheckBox(QStringLiteral("&Метроном"), this);
    ClicksBox = new QComboBox(this);
    ClicksBox->addItems(
        {QStringLiteral("четверти"), QStringLiteral("восьмые"), QStringLiteral("шестнадцатые")});
    ClicksBox->setToolTip(
        QStringLiteral("Щелчки метронома: на каждую четверть, или тише "
                       "между ними восьмыми или шестнадцатыми"));
    DrumsBox = new QCheckBox(QStringLiteral("&Ударные"), this);
    DrumFeelBox = new QComboBox(this);
    for (const riffs::DrumFeel& feel : riffs::kDrumFeels) {
        DrumFeelBox->addItem(Text(feel.caption));
    }
    DrumFeelBox->setToolTip(
        QStringLiteral("Ритм ударных; пока вы его не выбрали, предложен "
                       "подходящий к стилю риффа"));
    BassBox = new QCheckBox(QStringLiteral("&Бас"), this);
    BassBox->setToolTip(QStringLiteral("Бас повторяет основные тоны риффа октавой ниже"));

    const std::array<QString, sound::kParts.size()> partCaptions = {
        QStringLiteral("&Гитара"), QStringLiteral("Бас"), QStringLiteral("Ударные"),
        QStringLiteral("Метроном")};
    for (const sound::Part part : sound::kParts) {
        auto* box = new QCheckBox(partCaptions[Index(part)], this);
        box->setChecked(true);
        box->setToolTip(part == sound::Part::kGuitar
                            ? QStringLiteral("Выключите, чтобы играть рифф самому под группу и "
                                             "метроном")
                            : QStringLiteral("Слышно или нет"));
        auto* slider = new QSlider(Qt::Vertical, this);
        slider->setRange(0, sound::kFullVolume);
        slider->setPageStep(10);
        slider->setValue(sound::kFullVolume);
        slider->setMinimumHeight(40);
        slider->setAccessibleName(QStringLiteral("Громкость: %1").arg(box->text().remove('&')));
        PartBoxes[Index(part)] = box;
        PartSliders[Index(part)] = slider;
    }

    TrainerBox = new QGroupBox(QStringLiteral("Т&ренажёр скорости"), this);
    TrainerBox->setCheckable(true);
    TrainerBox->setChecked(false);
    const sound::TrainerSettings defaults;
    TrainerStartEdit = TempoBox(TrainerBox, defaults.startTempo);
    TrainerTargetEdit = TempoBox(TrainerBox, defaults.targetTempo);
    TrainerStepEdit = new QSpinBox(TrainerBox);
    TrainerStepEdit->setRange(sound::kSmallestStep, sound::kLargestStep);
    TrainerStepEdit->setValue(defaults.step);
    TrainerStepEdit->setSuffix(QStringLiteral(" уд/мин"));
    TrainerPassesEdit = new QSpinBox(TrainerBox);
    TrainerPassesEdit->setRange(1, sound::kMostPassesPerStep);
    TrainerPassesEdit->setValue(defaults.passesPerStep);

    StatusLabel = new QLabel(this);
    PlayButton = new QPushButton(QStringLiteral("Играть"), this);
    KeepButton = new QPushButton(QStringLiteral("В библиотеку"), this);
    KeepButton->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));
    KeepButton->setToolTip(QStringLiteral("Сохранить рифф в библиотеке (Ctrl+D)"));
    KeepButton->setEnabled(false);
    CloseButton = new QPushButton(QStringLiteral("Закрыть"), this);

    auto* tempoRow = new QHBoxLayout;
    tempoRow->addWidget(tempoLabel);
    tempoRow->addWidget(TempoEdit);
    tempoRow->addWidget(TempoSlider, 1);

    auto* optionsRow = new QHBoxLayout;
    for (QWidget* option :
         std::initializer_list<QWidget*>{LoopBox, CountInBox, CountInBarsBox, MetronomeBox,
                                         ClicksBox, DrumsBox, DrumFeelBox, BassBox}) {
        optionsRow->addWidget(option);
    }
    optionsRow->addStretch(1);

    // The mixer beside the neck: a fader over each part's switch.
    auto* mixer = new QGridLayout;
    mixer->setVerticalSpacing(2);
    for (const sound::Part part : sound::kParts) {
        const int column = static_cast<int>(Index(part));
        mixer->addWidget(PartSliders[Index(part)], 0, column, Qt::AlignHCenter);
        mixer->addWidget(PartBoxes[Index(part)], 1, column);
    }
    auto* neckRow = new QHBoxLayout;
    neckRow->addWidget(Fretboard1, 1);
    neckRow->addSpacing(8);
    neckRow->addLayout(mixer);

    auto* trainer = new QHBoxLayout(TrainerBox);
    const auto addField = [this, trainer](const QString& caption, QWidget* field) {
        auto* label = new QLabel(caption, TrainerBox);
        label->setBuddy(field);
        trainer->addWidget(label);
        trainer->addWidget(field);
        trainer->addSpacing(8);
    };
    addField(QStringLiteral("С темпа:"), TrainerStartEdit);
    addField(QStringLiteral("До темпа:"), TrainerTargetEdit);
    addField(QStringLiteral("Шаг:"), TrainerStepEdit);
    addField(QStringLiteral("Проходов на шаг:"), TrainerPassesEdit);
    trainer->addStretch(1);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(StatusLabel, 1);
    buttons->addWidget(PlayButton);
    buttons->addWidget(KeepButton);
    buttons->addWidget(CloseButton);

    auto* layout = new QVBoxLayout(this);
    // Close rows, so the window stays whole on a 1280 x 800 screen at 150 %.
    layout->setSpacing(4);
    layout->addWidget(RiffLabel);
    layout->addWidget(TabView1);
    layout->addLayout(neckRow);
    layout->addLayout(tempoRow);
    layout->addLayout(optionsRow);
    layout->addWidget(TrainerBox);
    layout->addLayout(buttons);

    QWidget* previous = TempoEdit;
    const auto next = [&previous](QWidget* widget) {
        QWidget::setTabOrder(previous, widget);
        previous = widget;
    };
    for (QWidget* widget :
         std::initializer_list<QWidget*>{TempoSlider, LoopBox, CountInBox, CountInBarsBox,
                                         MetronomeBox, ClicksBox, DrumsBox, DrumFeelBox, BassBox}) {
        next(widget);
    }
    for (const sound::Part part : sound::kParts) {
        next(PartBoxes[Index(part)]);
        next(PartSliders[Index(part)]);
    }
    for (QWidget* widget : std::initializer_list<QWidget*>{
             TrainerBox, TrainerStartEdit, TrainerTargetEdit, TrainerStepEdit, TrainerPassesEdit,
             PlayButton, KeepButton, CloseButton}) {
        next(widget);
    }

    // The box and the slider set each other. It ends after one round, as setting a value already
    // there sends no signal: the box at 100 moves the slider to 100, which sets the box to 100
    // again, and nothing more follows.
    connect(TempoEdit, &QSpinBox::valueChanged, this, [this](int tempo) {
        TempoSlider->setValue(tempo);
        if (!TrainerBox->isChecked()) {
            ownTempo_ = tempo;
        }
        if (plan_ && !showing_) {
            plan_->SetTempo(tempo);  // from the next beat on
            // Each start begins the wait anew, so steps closer together than the interval bring
            // one render, after the last of them, rather than one for every step.
            aheadTimer_->start();
        }
    });
    connect(TempoSlider, &QSlider::valueChanged, TempoEdit, &QSpinBox::setValue);
    connect(LoopBox, &QCheckBox::toggled, this, [this](bool loop) {
        if (!TrainerBox->isChecked()) {
            ownLoop_ = loop;
        }
        SettingsChanged();
    });
    for (QCheckBox* box : {CountInBox, MetronomeBox, BassBox}) {
        connect(box, &QCheckBox::toggled, this, [this] { SettingsChanged(); });
    }
    connect(DrumsBox, &QCheckBox::toggled, this, [this](bool drums) {
        // The feel offered is the one heard from now on, whatever riff
        // comes next.
        if (drums && !showing_) {
            ownFeel_ = &riffs::kDrumFeels.at(static_cast<std::size_t>(DrumFeelBox->currentIndex()));
        }
        SettingsChanged();
    });
    for (QComboBox* box : {CountInBarsBox, ClicksBox}) {
        connect(box, &QComboBox::currentIndexChanged, this, [this] { SettingsChanged(); });
    }
    // Choosing a feel is choosing to hear it.
    connect(DrumFeelBox, &QComboBox::activated, this, [this](int index) {
        // activated comes only from the user, not from setCurrentIndex, so a feel merely offered
        // by ShowRiff does not become the player's own. Checking DrumsBox runs SettingsChanged
        // through that box's handler; when it is checked already no signal would come, hence the
        // direct call.
        ownFeel_ = &riffs::kDrumFeels.at(static_cast<std::size_t>(index));
        if (!DrumsBox->isChecked()) {
            DrumsBox->setChecked(true);
        } else {
            SettingsChanged();
        }
    });
    for (const sound::Part part : sound::kParts) {
        connect(PartBoxes[Index(part)], &QCheckBox::toggled, this, [this] { MixChanged(); });
        connect(PartSliders[Index(part)], &QSlider::valueChanged, this, [this] { MixChanged(); });
    }
    connect(TrainerBox, &QGroupBox::toggled, this, [this](bool trainer) {
        // Turned off while stopped, the status line no longer tells where
        // the trainer's take got to: the tempo box shows the player's own.
        if (!trainer && !playing_ && !chords_.empty() && !showing_) {
            StatusLabel->setText(QStringLiteral("Остановлено."));
        }
        UpdateControls();
    });
    connect(TrainerStartEdit, &QSpinBox::valueChanged, this, [this] { UpdateControls(); });
    connect(PlayButton, &QPushButton::clicked, this,
            [this] { Application->Guard([this] { IsPlaying() ? Stop() : Play(); }); });
    connect(CloseButton, &QPushButton::clicked, this, &QWidget::close);
    connect(KeepButton, &QPushButton::clicked, this, [this] {
        Application->Guard([this] {
            if (KeepRiff && !chords_.empty()) {
                StatusLabel->setText(KeepRiff(row_, line_));
            }
        });
    });
    TabView1->PartChanged = [this] {
        ChooseLoop();
        if (playing_) {
            Play();  // the part from its count-in
        } else {
            ShowStopped();
        }
    };

    // Space plays and stops, + and - change the tempo, wherever the focus is
    // in the window: the spin boxes would only beep at them.
    for (QWidget* child : findChildren<QWidget*>()) {
        // Done last, when the children exist. findChildren goes down through all levels, so the
        // line edits inside the spin boxes, which get the keys while a number is typed, are
        // included.
        child->installEventFilter(this);
    }
}

// Sees a key before the child that has the focus, and returning true keeps it from that child, so
// Space on a switch plays rather than toggles it. CloseButton is left out, so that Space there
// still presses it.
bool TPracticeWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && watched != CloseButton) {
        auto* key = static_cast<QKeyEvent*>(event);
        // The keypad modifier is ignored so that the keypad's + and - count. Plus passes with
        // other modifiers too, since on many layouts it is typed with Shift; = is the same key
        // without Shift there.
        if ((key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier ||
            key->key() == Qt::Key_Plus) {
            switch (key->key()) {
                case Qt::Key_Space:
                    PlayButton->click();
                    return true;
                case Qt::Key_Plus:
                case Qt::Key_Equal:
                    StepTempo(1);
                    return true;
                case Qt::Key_Minus:
                    StepTempo(-1);
                    return true;
                default:
                    break;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TPracticeWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TPracticeWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    KeepOnScreen();
    // The frame may be told only once the window is on the screen.
    QTimer::singleShot(0, this, [this] { KeepOnScreen(); });
}

// Stop comes first: it reports the take that was playing and brings the controls to their stopped
// state before the settings are reported and kept. SettingsUsed gets false here and when a riff is
// left; Play passes true once a take has started.
void TPracticeWindow::closeEvent(QCloseEvent* event) {
    Stop();
    if (SettingsUsed && !chords_.empty()) {
        SettingsUsed(line_, KeptSettings(), false);
    }
    KeepChoice();
    event->accept();
}

void TPracticeWindow::StepTempo(int steps) {
    if (TempoEdit->isEnabled()) {
        TempoEdit->setValue(TempoEdit->value() + steps * kTempoStep);
    }
}

// Fills the controls from a choice. showing_ is on meanwhile, so the handlers set off here leave
// plan_ alone; the new settings are heard when Play builds the next plan, as ShowRiff has it do
// when the riff changes during a take. UpdateControls at the end brings the enabled states in
// line.
void TPracticeWindow::ShowChoice(const PracticeChoice& choice) {
    const sound::PracticeSettings& settings = choice.settings;
    showing_ = true;
    // These are set directly because the handlers of TempoEdit and LoopBox leave them alone while
    // TrainerBox is checked, as it may still be from the settings shown before.
    ownTempo_ = settings.tempo;
    ownLoop_ = settings.loop;
    ownFeel_ = choice.drumFeel;
    TempoEdit->setValue(settings.tempo);
    LoopBox->setChecked(settings.loop);
    CountInBox->setChecked(settings.countIn);
    CountInBarsBox->setCurrentIndex(std::clamp(settings.countInBars, 1, sound::kMostCountInBars) -
                                    1);
    MetronomeBox->setChecked(settings.metronome);
    const auto clicks =
        std::find(kClicksPerBeat.begin(), kClicksPerBeat.end(), settings.clicksPerBeat);
    // 4 clicks stand third in kClicksPerBeat and give index 2; a number not in the table, such as
    // 3, falls back to index 0, the quarters.
    ClicksBox->setCurrentIndex(
        clicks == kClicksPerBeat.end() ? 0 : static_cast<int>(clicks - kClicksPerBeat.begin()));
    if (settings.backing.drums != nullptr) {
        ownFeel_ = settings.backing.drums;
    }
    DrumFeelBox->setCurrentIndex(FeelIndex(OfferedFeel()));
    DrumsBox->setChecked(settings.backing.drums != nullptr);
    BassBox->setChecked(settings.backing.bass);
    for (const sound::Part part : sound::kParts) {
        PartBoxes[Index(part)]->setChecked(!settings.mix.Of(part).muted);
        PartSliders[Index(part)]->setValue(settings.mix.Of(part).volume);
    }
    const sound::TrainerSettings& trainer = settings.trainerSettings;
    TrainerStartEdit->setValue(trainer.startTempo);
    TrainerTargetEdit->setValue(trainer.targetTempo);
    TrainerStepEdit->setValue(trainer.step);
    TrainerPassesEdit->setValue(trainer.passesPerStep);
    TrainerBox->setChecked(settings.trainer);
    showing_ = false;
    UpdateControls();
}

PracticeChoice TPracticeWindow::Choice() const {
    return {Settings(), ownFeel_};
}

// Writes only what differs from the choice last kept. A failure leaves kept_ as it was, so the
// next call tries again, but it is told once: notKeptTold_ goes back to false only after a write
// succeeds.
void TPracticeWindow::KeepChoice() {
    const PracticeChoice choice = Choice();
    if (kept_ == choice) {
        return;
    }
    // The window goes on with its settings even when they cannot be kept.
    QString problem;
    if (StorePracticeChoice(choice, &problem)) {
        kept_ = choice;
        notKeptTold_ = false;
    } else if (!notKeptTold_) {
        notKeptTold_ = true;
        Application->Services().ShowMessage(this, Application->Title(), problem);
    }
}

const riffs::DrumFeel& TPracticeWindow::OfferedFeel() const {
    if (ownFeel_ != nullptr) {
        return *ownFeel_;
    }
    return riffs::DrumFeelForStyle(style_ != nullptr ? style_->id : riffs::ClassicStyle().id);
}

// The same line, row and tuning again leave a running take alone; a change in one of them reads
// the chords anew and, while playing, starts over with Play. The tuning and style are kept as
// pointers, so both must live on after the call.
void TPracticeWindow::ShowRiff(int row, const std::string& line, const riffs::Tuning& tuning,
                               const riffs::Style* style) {
    const bool same = row == row_ && line == line_ && tuning == *tuning_;
    const bool otherRiff = line != line_;
    // Must stand before line_ and chords_ are replaced, as both still belong to the riff being
    // left.
    if (otherRiff && SettingsUsed && !chords_.empty()) {
        SettingsUsed(line_, KeptSettings(), false);  // the riff is left
    }
    row_ = row;
    line_ = line;
    tuning_ = &tuning;
    style_ = style;
    if (ownFeel_ == nullptr) {
        DrumFeelBox->setCurrentIndex(FeelIndex(OfferedFeel()));
    }
    if (!same) {
        const std::vector<riffs::Beat> beats = riffs::ReadBeats(line, tuning);
        chords_ = riffs::TimedChordsOf(beats, tuning);
        riffTicks_ = riffs::TicksOfBeats(beats);
        // RenderedPass finds audio by its options alone, so passes of the riff before would be
        // taken for this one's.
        rendered_.clear();
        if (otherRiff && SettingsOfRiff && !chords_.empty()) {
            if (const auto own = SettingsOfRiff(line, KeptSettings())) {
                ApplySettings(*own);
            }
        }
        KeepButton->setEnabled(!chords_.empty());
        TabView1->SetRiff(line, tuning);
        Fretboard1->SetTuning(tuning);
        ChooseLoop();
        // Any tuning but standard is named beside the line.
        QString label = QString::fromStdString(line).trimmed();
        if (!line.empty() && tuning != riffs::StandardTuning()) {
            label += QStringLiteral("    Строй: ") + Text(tuning.caption);
        }
        RiffLabel->setText(label);
        setWindowTitle(chords_.empty() ? QStringLiteral("Практика")
                                       : QStringLiteral("Практика — %1").arg(RiffNameOf(line)));
        if (isVisible()) {
            // A longer riff widens the window once its layout has run: it
            // then stays whole on the screen.
            QTimer::singleShot(0, this, [this] { KeepOnScreen(); });
        }
    }
    if (playing_ && !same) {
        // For a line without chords Play only ends the old take and returns; ShowStopped has by
        // then asked for a riff to be chosen.
        Play();  // the new riff, with the same settings
    } else if (!playing_) {
        ShowStopped();
    }
}

// Makes loopChords_, loopStart_ and loopTicks_ from the part chosen in the tab, with times counted
// from the part's start. With two beats chosen, at ticks 480 and 960 and 480 ticks long each,
// loopStart_ is 480 and loopTicks_ is 960 + 480 - 480 = 960; the chord at 960 moves to 480, and
// one at 1440 is left out. Without a part the whole riff is the loop. It reads TabView1, so the
// tab must have the riff first.
void TPracticeWindow::ChooseLoop() {
    loopChords_.clear();
    loopStart_ = 0;
    loopTicks_ = riffTicks_;
    const std::optional<TTabView::Part> part = TabView1->ChosenPart();
    if (!part) {
        loopChords_ = chords_;
        return;
    }
    const std::vector<tab::TabChord>& beats = TabView1->Layout().chords;
    const tab::TabChord& first = beats.at(static_cast<std::size_t>(part->first));
    const tab::TabChord& last = beats.at(static_cast<std::size_t>(part->last));
    loopStart_ = first.startTick;
    loopTicks_ = last.startTick + last.lengthTicks - loopStart_;
    // Whole beats are chosen, so every chord of the part ends within it.
    for (const riffs::TimedChord& chord : chords_) {
        if (chord.startTick >= loopStart_ && chord.startTick < loopStart_ + loopTicks_) {
            riffs::TimedChord shifted = chord;
            shifted.startTick -= loopStart_;
            loopChords_.push_back(shifted);
        }
    }
    rendered_.clear();
}

void TPracticeWindow::KeepOnScreen() {
    MoveWholeOntoScreen(*this);
}

// The switches say that a part is heard, the mix that it is muted, hence the negation. A muted
// part keeps its fader's value, so it comes back as loud as it was.
sound::PracticeMix TPracticeWindow::Mix() const {
    sound::PracticeMix mix;
    for (const sound::Part part : sound::kParts) {
        mix.Of(part) = {PartSliders[Index(part)]->value(), !PartBoxes[Index(part)]->isChecked()};
    }
    return mix;
}

// The tempo and the loop on the screen may be the trainer's: the tempo it has reached, and a loop
// forced on. So ownLoop_ is taken in place of the box, and ownTempo_ while the trainer is on, and
// turning it off gives the player back what they had.
sound::PracticeSettings TPracticeWindow::Settings() const {
    sound::PracticeSettings settings;
    settings.tempo = TrainerBox->isChecked() ? ownTempo_ : TempoEdit->value();
    settings.loop = ownLoop_;
    settings.countIn = CountInBox->isChecked();
    settings.countInBars = CountInBarsBox->currentIndex() + 1;
    settings.metronome = MetronomeBox->isChecked();
    settings.clicksPerBeat =
        kClicksPerBeat.at(static_cast<std::size_t>(std::max(ClicksBox->currentIndex(), 0)));
    settings.trainer = TrainerBox->isChecked();
    settings.trainerSettings = {TrainerStartEdit->value(), TrainerStepEdit->value(),
                                TrainerPassesEdit->value(), TrainerTargetEdit->value()};
    settings.backing.drums =
        DrumsBox->isChecked()
            ? &riffs::kDrumFeels.at(static_cast<std::size_t>(DrumFeelBox->currentIndex()))
            : nullptr;
    settings.backing.bass = BassBox->isChecked();
    settings.mix = Mix();
    return settings;
}

sound::PracticeSettings TPracticeWindow::KeptSettings() const {
    return Settings();
}

void TPracticeWindow::ApplySettings(const sound::PracticeSettings& settings) {
    // The drums' feel is the settings' own when they play; else the one the
    // player chose stays offered.
    ShowChoice({settings, settings.backing.drums != nullptr ? settings.backing.drums : ownFeel_});
}

std::optional<sound::PracticeOptions> TPracticeWindow::Take() const {
    return plan_ ? plan_->Take() : std::nullopt;
}

// While ShowChoice fills the controls, a call here would pass on settings half old and half new,
// so it is ignored.
void TPracticeWindow::SettingsChanged() {
    if (showing_) {
        return;
    }
    UpdateControls();
    if (plan_) {
        // The loop, the metronome and the band from the next pass on; the
        // count-in and the trainer hold for the take.
        plan_->Set(Settings());
    }
}

void TPracticeWindow::MixChanged() {
    if (showing_) {
        return;
    }
    for (const sound::Part part : sound::kParts) {
        QSlider* slider = PartSliders[Index(part)];
        slider->setToolTip(QStringLiteral("Громкость: %1 %").arg(slider->value()));
    }
    if (plan_) {
        plan_->SetMix(Mix());  // from the next beat on
        aheadTimer_->start();
    }
}

// Starts a take from the loop and the settings as they are now, after ending the one before. The
// first piece is rendered while playing_ is still false, so a SoundFont without clicks or band
// shows up in failed_ instead of being passed over in RenderedPass. playing_ is set only when the
// stream has started; each way out before that leaves it false.
void TPracticeWindow::Play() {
    Stop();
    if (loopChords_.empty()) {
        if (!chords_.empty()) {
            StatusLabel->setText(QStringLiteral("В выбранной части риффа нет аккордов."));
        }
        return;
    }
    preview_->Stop();  // one sound at a time
    renderer_ = preview_->ReadyRenderer(this);
    if (!renderer_) {
        ShowWhyNotHeard();
        return;
    }
    KeepChoice();
    // The first beat is rendered before the stream starts: a SoundFont that
    // fails is told, and nothing plays. One that lacks the clicks or the
    // band plays the riff without them, told once, from the start.
    std::optional<AudioPiece> first;
    // Three tries cover both lacks: the first may turn off the clicks, the second the band, and
    // the third plays with neither. Each try makes plan_ anew, because Settings() has to read the
    // switches just changed, and begins the take anew, because NextPiece has already counted a
    // pass in it.
    for (int attempt = 0; attempt < 3 && !first; ++attempt) {
        plan_.emplace(loopChords_, Settings(), loopTicks_);
        // The history logs passes of the whole riff; a part looped alone is
        // practised but not logged.
        if (!TabView1->ChosenPart()) {
            take_.Begin(line_, Application->Services().NowSeconds(), TrainerBox->isChecked());
        }
        failed_.reset();
        first = NextPiece();
        if (first || !failed_) {
            break;
        }
        const RiffRenderer::Outcome outcome = *failed_;
        if (outcome == RiffRenderer::Outcome::NoDrumKit) {
            CountInBox->setChecked(false);
            MetronomeBox->setChecked(false);
        } else if (outcome == RiffRenderer::Outcome::NoBand) {
            DrumsBox->setChecked(false);
            BassBox->setChecked(false);
        } else {
            break;
        }
        preview_->TellRenderTrouble(outcome, this);
    }
    if (!first) {
        plan_.reset();
        if (failed_) {
            preview_->TellRenderTrouble(*failed_, this);
            ShowWhyNotHeard();
        }
        return;
    }
    // Each stream remembers its number. Stop raises serial_, so an older stream that asks for more
    // gets nothing, and its end is not taken for the end of the new take.
    const unsigned serial = ++serial_;
    auto supply = [this, serial, first = std::move(first)]() mutable -> std::optional<AudioPiece> {
        if (serial != serial_) {
            return std::nullopt;
        }
        // The piece rendered above goes out first. Moving from an optional leaves it engaged, so
        // without reset() the emptied piece would be given again and NextPiece never reached.
        if (first) {
            std::optional<AudioPiece> piece = std::move(first);
            first.reset();
            return piece;
        }
        return NextPiece();
    };
    const AudioStart start = Application->Player().PlayStream(
        std::move(supply), [this, serial](AudioEnd end) { OnEnded(end, serial); });
    if (start != AudioStart::Playing) {
        plan_.reset();
        ShowStopped();
        preview_->TellOutage(start == AudioStart::NoDevice ? TRiffPreview::Trouble::NoDevice
                                                           : TRiffPreview::Trouble::OutputFailed,
                             this);
        // ShowStopped writes the status line, so the reason has to follow it.
        ShowWhyNotHeard();
        return;
    }
    playing_ = true;
    if (SettingsUsed) {
        SettingsUsed(line_, KeptSettings(), true);
    }
    heardTimer_->start();
    UpdateControls();
    ShowHeard();
}

// Gives a pass's audio from rendered_, or renders it and keeps it there. Null means failure, with
// the reason in failed_, after which NextPiece gives nothing more. The pointer is shared, so audio
// still in use outlives its removal from the list.
std::shared_ptr<const sound::Audio> TPracticeWindow::RenderedPass(
    const sound::PracticeOptions& options) {
    const sound::PracticeOptions key = RenderedAs(options);
    const auto found = std::find_if(rendered_.begin(), rendered_.end(),
                                    [&key](const auto& kept) { return kept.first == key; });
    if (found != rendered_.end()) {
        return found->second;
    }
    auto audio = std::make_shared<sound::Audio>();
    RiffRenderer::Outcome outcome = renderer_->RenderPractice(loopChords_, key, *audio);
    // A take that starts without them is made again by Play; one that
    // plays on renders the pass without them.
    if (playing_ &&
        (outcome == RiffRenderer::Outcome::NoDrumKit || outcome == RiffRenderer::Outcome::NoBand)) {
        // Turned on while playing with a SoundFont that lacks them: the
        // riff plays on without, told once.
        sound::PracticeOptions without = key;
        if (outcome == RiffRenderer::Outcome::NoDrumKit) {
            without.metronome = false;
            // Put off to the event loop: unchecking the box leads to plan_->Set, which would
            // otherwise change the plan while NextPiece is still at work on a piece from it.
            QTimer::singleShot(0, this, [this] { MetronomeBox->setChecked(false); });
        } else {
            without.backing = {};
            QTimer::singleShot(0, this, [this] {
                DrumsBox->setChecked(false);
                BassBox->setChecked(false);
            });
        }
        QTimer::singleShot(0, this,
                           [this, outcome] { preview_->TellRenderTrouble(outcome, this); });
        // Rendered without what is missing but kept below under the full key, so the next pass
        // with the same options is found there and neither rendered nor told again.
        outcome = renderer_->RenderPractice(loopChords_, without, *audio);
    }
    if (outcome != RiffRenderer::Outcome::Rendered) {
        failed_ = outcome;
        return nullptr;
    }
    // bytes counts the new pass together with those kept. Passes are dropped from the front, the
    // oldest first, until at most 11 remain and the sum fits in the limit; a pass too large by
    // itself empties the list and is kept all the same.
    std::size_t bytes = audio->samples.size() * sizeof(std::int16_t);
    for (const auto& kept : rendered_) {
        bytes += kept.second->samples.size() * sizeof(std::int16_t);
    }
    while (!rendered_.empty() &&
           (rendered_.size() >= kMostRendered || bytes > kMostRenderedBytes)) {
        bytes -= rendered_.front().second->samples.size() * sizeof(std::int16_t);
        rendered_.erase(rendered_.begin());
    }
    rendered_.emplace_back(key, std::move(audio));
    return rendered_.back().second;
}

// The way of the audio into the stream: plan_ gives the piece, take_ is told of its pass,
// RenderedPass supplies the whole pass and AudioOfPiece takes the piece out of it. After a failure
// nothing more is given, and failed_ waits for Play or OnEnded to tell it.
std::optional<AudioPiece> TPracticeWindow::NextPiece() {
    if (!plan_ || failed_) {
        return std::nullopt;
    }
    const std::optional<sound::PracticePiece> piece = plan_->NextPiece();
    if (!piece) {
        return std::nullopt;
    }
    // A pass whose tempo changes while it plays counts at its slowest.
    int slowest = piece->pass.options.tempo;
    for (const sound::PracticeChange& change : piece->pass.options.changes) {
        slowest = std::min(slowest, change.tempo);
    }
    take_.PassGiven(piece->pass.number, slowest, piece->pass.next);
    const std::shared_ptr<const sound::Audio> audio = RenderedPass(piece->pass.options);
    if (!audio) {
        return std::nullopt;
    }
    return AudioPiece{std::make_shared<const sound::Audio>(sound::AudioOfPiece(*audio, *piece)),
                      piece->start, piece->next};
}

// Runs once the controls have settled and leaves the pass in rendered_, where NextPiece finds it.
// It only peeks, and take_ is not told of the pass. The result can be ignored: a failure sets
// failed_, and the stream's next request then gets nothing.
void TPracticeWindow::RenderAhead() {
    if (!playing_ || !plan_ || failed_) {
        return;
    }
    if (const std::optional<sound::PracticePiece> piece = plan_->PeekPiece()) {
        RenderedPass(piece->pass.options);
    }
}

// The order matters. serial_ and playing_ change first, so a callback from the player after that
// is seen as an old stream's. HeardFrame is read before the player stops, while it still tells
// this stream's position. ShowStopped comes last, as it needs playing_ to be false.
void TPracticeWindow::Stop() {
    if (!playing_) {
        return;
    }
    ++serial_;
    playing_ = false;
    EndTake(Application->Player().HeardFrame());
    aheadTimer_->stop();
    Application->Player().Stop();
    ShowStopped();
}

// With a frame, the passes heard up to it count; with nothing, every pass given does. take_ may
// have no take to give and TakeEnded may be unset, and then nothing is reported.
void TPracticeWindow::EndTake(std::optional<std::uint64_t> heardFrame) {
    if (const std::optional<library::Take> take = take_.End(heardFrame); take && TakeEnded) {
        TakeEnded(*take);
    }
}

// Called when a stream ends. The stopped case is handled before the serials are compared, since
// Stop has raised serial_ by then and sees to the take and the controls itself.
void TPracticeWindow::OnEnded(AudioEnd end, unsigned serial) {
    if (end == AudioEnd::Stopped) {
        preview_->OutputHeard();
        return;
    }
    if (serial != serial_ || !playing_) {
        return;
    }
    playing_ = false;
    // Played out, every pass given was heard; broken off, those heard.
    EndTake(end == AudioEnd::Finished ? std::nullopt : std::optional(take_.LastHeard()));
    ShowStopped();
    if (end == AudioEnd::Failed) {
        preview_->TellOutage(TRiffPreview::Trouble::OutputFailed, this);
        ShowWhyNotHeard();
    } else if (end == AudioEnd::NoOutput) {
        preview_->TellOutage(TRiffPreview::Trouble::NoDevice, this);
        ShowWhyNotHeard();
    } else {
        preview_->OutputHeard();
    }
    // A render that failed during the take only cut off the supply; its reason, left in failed_,
    // is told here, once the stream has ended.
    if (failed_) {
        const RiffRenderer::Outcome outcome = *failed_;
        failed_.reset();
        preview_->TellRenderTrouble(outcome, this);
        ShowWhyNotHeard();
    }
}

void TPracticeWindow::ShowWhyNotHeard() {
    if (const std::optional<TRiffPreview::Trouble> trouble = preview_->LastTrouble()) {
        StatusLabel->setText(TRiffPreview::StatusOf(*trouble));
    }
}

// Brings the window to its stopped state. Callers have playing_ false beforehand, which
// UpdateControls relies on to put the tempo box back. The status is made before heardTempo_ and
// plan_ are cleared, as they show that a trainer's take has just ended; a second call gives the
// plain text.
void TPracticeWindow::ShowStopped() {
    heardTimer_->stop();
    TabView1->SetCursor(std::nullopt);
    ShowOnFretboard(-1);
    // Where a trainer's take got to stays in view on the status line; the
    // tempo box goes back to what the next take starts at.
    QString status = QStringLiteral("Остановлено.");
    if (chords_.empty()) {
        status = QStringLiteral("Выберите рифф в списке.");
    } else if (plan_ && TrainerBox->isChecked() && heardTempo_) {
        status = QStringLiteral("Остановлено на темпе %1 уд/мин.").arg(*heardTempo_);
    }
    if (const std::optional<TTabView::Part> part = TabView1->ChosenPart();
        part && !chords_.empty()) {
        status += QStringLiteral(" Часть риффа: ноты %1–%2 из %3.")
                      .arg(part->first + 1)
                      .arg(part->last + 1)
                      .arg(TabView1->Layout().chords.size());
    }
    heardTempo_.reset();
    plan_.reset();
    StatusLabel->setText(status);
    UpdateControls();
}

// Sets what can be used, and what the loop and tempo boxes show, from the switches and playing_.
// LoopBox and TempoEdit are changed with their signals blocked: the loop's handler would call
// SettingsChanged, which leads back here.
void TPracticeWindow::UpdateControls() {
    PlayButton->setText(playing_ ? QStringLiteral("Стоп") : QStringLiteral("Играть"));
    PlayButton->setEnabled(!chords_.empty());
    const bool trainer = TrainerBox->isChecked();
    // The trainer leads the tempo and always loops; its settings hold for
    // a whole take.
    TempoEdit->setEnabled(!trainer);
    TempoSlider->setEnabled(!trainer);
    {
        const QSignalBlocker quiet(LoopBox);
        LoopBox->setChecked(trainer || ownLoop_);
    }
    LoopBox->setEnabled(!trainer);
    LoopBox->setToolTip(trainer ? QStringLiteral("Тренажёр скорости всегда играет по кругу.")
                                : QString());
    for (QSpinBox* box :
         {TrainerStartEdit, TrainerTargetEdit, TrainerStepEdit, TrainerPassesEdit}) {
        box->setEnabled(trainer && !playing_);
    }
    CountInBarsBox->setEnabled(CountInBox->isChecked());
    ClicksBox->setEnabled(MetronomeBox->isChecked());
    // A part's fader and mute while the part plays.
    const std::array<bool, sound::kParts.size()> plays = {
        true, BassBox->isChecked(), DrumsBox->isChecked(),
        MetronomeBox->isChecked() || CountInBox->isChecked()};
    for (const sound::Part part : sound::kParts) {
        PartBoxes[Index(part)]->setEnabled(plays[Index(part)]);
        PartSliders[Index(part)]->setEnabled(plays[Index(part)]);
    }
    // Stopped, the tempo box shows what the next take starts at: the
    // trainer's start tempo while it leads, else the player's own, which a
    // trainer's take never changes. Playing, it shows the tempo heard.
    if (!playing_) {
        const QSignalBlocker quiet(TempoEdit);
        TempoEdit->setValue(trainer ? TrainerStartEdit->value() : ownTempo_);
        TempoSlider->setValue(TempoEdit->value());
    }
}

// heardBeat is an index into the tab's beats, or -1 when nothing is heard. A beat whose frets are
// all below 0 is a rest: it shows nothing as heard and is passed over in the search for the next
// chord.
void TPracticeWindow::ShowOnFretboard(int heardBeat) {
    const std::vector<tab::TabChord>& beats = TabView1->Layout().chords;
    if (beats.empty()) {
        Fretboard1->SetChords(std::nullopt, std::nullopt);
        return;
    }
    const std::optional<TTabView::Part> part = TabView1->ChosenPart();
    const int first = part ? part->first : 0;
    const int last = part ? part->last : static_cast<int>(beats.size()) - 1;
    const auto isChord = [&beats](int beat) {
        const auto& frets = beats[static_cast<std::size_t>(beat)].frets;
        return std::any_of(frets.begin(), frets.end(), [](int fret) { return fret >= 0; });
    };
    std::optional<TFretboard::Frets> heard;
    if (heardBeat >= first && heardBeat <= last && isChord(heardBeat)) {
        heard = beats[static_cast<std::size_t>(heardBeat)].frets;
    }
    // The next chord the loop plays: after the one heard, round to the
    // loop's start while it goes on; the first before the take.
    const bool loops = LoopBox->isChecked();
    // In a part of beats 2 to 5 with 5 heard, the search starts at 6, past the end, and goes round
    // to 6 - 4 = 2; without the loop it ends with no next chord. With -1 it starts at 2. span
    // steps look at each beat once, the heard one last, so a loop of one chord names that chord as
    // the next.
    const int from = heardBeat >= first && heardBeat <= last ? heardBeat + 1 : first;
    std::optional<TFretboard::Frets> next;
    const int span = last - first + 1;
    for (int step = 0; step < span; ++step) {
        int beat = from + step;
        if (beat > last) {
            if (!loops) {
                break;
            }
            beat -= span;
        }
        if (isChord(beat)) {
            next = beats[static_cast<std::size_t>(beat)].frets;
            break;
        }
    }
    Fretboard1->SetChords(heard, next);
}

// Brings the display up to the frame being heard, at each tick of heardTimer_ and once from Play.
// take_ is told the frame before the position is looked at, so it is kept up to date through the
// count-in too.
void TPracticeWindow::ShowHeard() {
    if (!playing_ || !plan_) {
        return;
    }
    const std::uint64_t heard = Application->Player().HeardFrame();
    take_.Heard(heard);
    const sound::PracticePosition position = plan_->At(static_cast<std::size_t>(heard));
    if (position.pass == nullptr) {
        return;  // before the first pass is heard, or after the last
    }
    if (position.countingIn) {
        TabView1->SetCursor(std::nullopt);
        ShowOnFretboard(-1);
        StatusLabel->setText(QStringLiteral("Отсчёт…"));
        return;
    }
    // position.tick counts from the start of the loop, the tab from the start of the riff: tick
    // 240 of a part that starts at 480 puts the cursor at 720. CursorChord is asked only after the
    // cursor has moved.
    TabView1->SetCursor(loopStart_ + position.tick);
    ShowOnFretboard(TabView1->CursorChord());
    // The tempo heard at the cursor, a change within the pass included.
    const int tempo = sound::TakeTiming(position.pass->options, loopTicks_).TempoAt(position.tick);
    heardTempo_ = tempo;
    if (TrainerBox->isChecked()) {
        const sound::TrainerSettings& trainer = plan_->Settings().trainerSettings;
        // Unblocked, the box's handler would send the tempo shown back to plan_ as if the player
        // had set it. Without the trainer the box is left alone, since the player may be changing
        // it.
        const QSignalBlocker quiet(TempoEdit);
        TempoEdit->setValue(tempo);
        TempoSlider->setValue(tempo);
        StatusLabel->setText(tempo == trainer.targetTempo
                                 ? QStringLiteral("Темп %1 уд/мин — цель достигнута, проход %2.")
                                       .arg(tempo)
                                       .arg(position.pass->trainerPass)
                                 : QStringLiteral("Темп %1 уд/мин (цель %2), проход %3 из %4.")
                                       .arg(tempo)
                                       .arg(trainer.targetTempo)
                                       .arg(position.pass->trainerPass)
                                       .arg(trainer.passesPerStep));
    } else {
        StatusLabel->setText(
            QStringLiteral("Темп %1 уд/мин, проход %2.").arg(tempo).arg(position.pass->number));
    }
}
