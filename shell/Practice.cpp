#include "shell/Practice.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

#include "shell/Application.h"
#include "shell/FormStyle.h"
#include "shell/Preview.h"
#include "shell/ScreenFit.h"
#include "shell/TabView.h"

namespace {

// How often the cursor moves while a riff plays.
constexpr int kHeardMilliseconds = 25;
// Rendered passes kept; more tempi than this start afresh.
constexpr std::size_t kMostRendered = 12;

QSpinBox* TempoBox(QWidget* parent, int value) {
    auto* box = new QSpinBox(parent);
    box->setRange(riffs::kSlowestTempo, riffs::kFastestTempo);
    box->setValue(value);
    box->setSuffix(QStringLiteral(" уд/мин"));
    box->setAccelerated(true);
    return box;
}

QString RiffNameOf(const std::string& line) {
    const QString text = QString::fromStdString(line);
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    return colon > 0 ? text.left(colon) : text.trimmed();
}

}  // namespace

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
    ShowRiff(-1, std::string());
}

TPracticeWindow::~TPracticeWindow() {
    Stop();
}

void TPracticeWindow::MakeControls() {
    RiffLabel = new QLabel(this);
    RiffLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    TabView1 = new TTabView(this);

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
    MetronomeBox = new QCheckBox(QStringLiteral("&Метроном"), this);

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
    optionsRow->addWidget(LoopBox);
    optionsRow->addWidget(CountInBox);
    optionsRow->addWidget(MetronomeBox);
    optionsRow->addStretch(1);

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
    layout->addWidget(RiffLabel);
    layout->addWidget(TabView1);
    layout->addLayout(tempoRow);
    layout->addLayout(optionsRow);
    layout->addWidget(TrainerBox);
    layout->addLayout(buttons);

    setTabOrder(TempoEdit, TempoSlider);
    setTabOrder(TempoSlider, LoopBox);
    setTabOrder(LoopBox, CountInBox);
    setTabOrder(CountInBox, MetronomeBox);
    setTabOrder(MetronomeBox, TrainerBox);
    setTabOrder(TrainerBox, TrainerStartEdit);
    setTabOrder(TrainerStartEdit, TrainerTargetEdit);
    setTabOrder(TrainerTargetEdit, TrainerStepEdit);
    setTabOrder(TrainerStepEdit, TrainerPassesEdit);
    setTabOrder(TrainerPassesEdit, PlayButton);
    setTabOrder(PlayButton, CloseButton);
    setTabOrder(PlayButton, KeepButton);

    connect(TempoEdit, &QSpinBox::valueChanged, this, [this](int tempo) {
        TempoSlider->setValue(tempo);
        if (!TrainerBox->isChecked()) {
            ownTempo_ = tempo;
        }
        if (plan_) {
            plan_->SetTempo(tempo);  // from the next pass on
        }
    });
    connect(TempoSlider, &QSlider::valueChanged, TempoEdit, &QSpinBox::setValue);
    connect(LoopBox, &QCheckBox::toggled, this, [this](bool loop) {
        if (plan_) {
            plan_->SetLoop(loop);
        }
    });
    connect(MetronomeBox, &QCheckBox::toggled, this, [this](bool metronome) {
        if (plan_) {
            plan_->SetMetronome(metronome);
        }
    });
    connect(TrainerBox, &QGroupBox::toggled, this, [this] { UpdateControls(); });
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

    // Space plays and stops, + and - change the tempo, wherever the focus is
    // in the window: the spin boxes would only beep at them.
    for (QWidget* child : findChildren<QWidget*>()) {
        child->installEventFilter(this);
    }
}

bool TPracticeWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && watched != CloseButton) {
        auto* key = static_cast<QKeyEvent*>(event);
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

void TPracticeWindow::closeEvent(QCloseEvent* event) {
    Stop();
    if (SettingsUsed && !chords_.empty()) {
        SettingsUsed(line_, KeptSettings(), false);
    }
    event->accept();
}

void TPracticeWindow::StepTempo(int steps) {
    if (TempoEdit->isEnabled()) {
        TempoEdit->setValue(TempoEdit->value() + steps * kTempoStep);
    }
}

void TPracticeWindow::ShowRiff(int row, const std::string& line, const riffs::Tuning& tuning) {
    const bool same = row == row_ && line == line_ && tuning == *tuning_;
    const bool otherRiff = line != line_;
    if (otherRiff && SettingsUsed && !chords_.empty()) {
        SettingsUsed(line_, KeptSettings(), false);  // the riff is left
    }
    row_ = row;
    line_ = line;
    tuning_ = &tuning;
    if (!same) {
        const std::vector<riffs::Beat> beats = riffs::ReadBeats(line, tuning);
        chords_ = riffs::TimedChordsOf(beats, tuning);
        riffTicks_ = riffs::TicksOfBeats(beats);
        rendered_.clear();
        if (otherRiff && SettingsOfRiff && !chords_.empty()) {
            if (const auto own = SettingsOfRiff(line, KeptSettings())) {
                ApplySettings(*own);
            }
        }
        KeepButton->setEnabled(!chords_.empty());
        TabView1->SetRiff(line, tuning);
        // Any tuning but standard is named beside the line.
        QString label = QString::fromStdString(line).trimmed();
        if (!line.empty() && tuning != riffs::StandardTuning()) {
            label += QStringLiteral("    Строй: ") +
                     QString::fromUtf8(tuning.caption.data(),
                                       static_cast<qsizetype>(tuning.caption.size()));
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
        Play();  // the new riff, with the same settings
    } else if (!playing_) {
        ShowStopped();
    }
}

void TPracticeWindow::KeepOnScreen() {
    MoveWholeOntoScreen(*this);
}

sound::PracticeSettings TPracticeWindow::Settings() const {
    sound::PracticeSettings settings;
    settings.tempo = TempoEdit->value();
    settings.loop = LoopBox->isChecked();
    settings.countIn = CountInBox->isChecked();
    settings.metronome = MetronomeBox->isChecked();
    settings.trainer = TrainerBox->isChecked();
    settings.trainerSettings = {TrainerStartEdit->value(), TrainerStepEdit->value(),
                                TrainerPassesEdit->value(), TrainerTargetEdit->value()};
    return settings;
}

sound::PracticeSettings TPracticeWindow::KeptSettings() const {
    sound::PracticeSettings settings = Settings();
    settings.tempo = ownTempo_;
    return settings;
}

void TPracticeWindow::ApplySettings(const sound::PracticeSettings& settings) {
    // The trainer off first, so the tempo box takes the player's own tempo.
    TrainerBox->setChecked(false);
    TempoEdit->setValue(settings.tempo);
    LoopBox->setChecked(settings.loop);
    CountInBox->setChecked(settings.countIn);
    MetronomeBox->setChecked(settings.metronome);
    const sound::TrainerSettings& trainer = settings.trainerSettings;
    TrainerStartEdit->setValue(trainer.startTempo);
    TrainerStepEdit->setValue(trainer.step);
    TrainerPassesEdit->setValue(trainer.passesPerStep);
    TrainerTargetEdit->setValue(trainer.targetTempo);
    TrainerBox->setChecked(settings.trainer);
    UpdateControls();
}

void TPracticeWindow::Play() {
    Stop();
    if (chords_.empty()) {
        return;
    }
    preview_->Stop();  // one sound at a time
    renderer_ = preview_->ReadyRenderer(this);
    if (!renderer_) {
        ShowWhyNotHeard();
        return;
    }
    plan_.emplace(chords_, Settings(), riffTicks_);
    take_.Begin(line_, Application->Services().NowSeconds(), TrainerBox->isChecked());
    failed_.reset();
    // The first pass is rendered before the stream starts: a SoundFont
    // that fails is told, and nothing plays.
    std::optional<AudioPiece> first = NextPiece();
    if (!first) {
        plan_.reset();
        if (failed_) {
            preview_->TellRenderTrouble(*failed_, this);
            ShowWhyNotHeard();
        }
        return;
    }
    const unsigned serial = ++serial_;
    auto supply = [this, serial, first = std::move(first)]() mutable -> std::optional<AudioPiece> {
        if (serial != serial_) {
            return std::nullopt;
        }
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

std::optional<AudioPiece> TPracticeWindow::NextPiece() {
    if (!plan_ || failed_) {
        return std::nullopt;
    }
    std::optional<sound::PracticePass> pass = plan_->Next();
    if (!pass) {
        return std::nullopt;
    }
    take_.PassGiven(pass->number, pass->options.tempo, pass->next);
    // Passes differ only in where they start in the bar, and only with the
    // metronome on.
    constexpr std::int64_t kBarTicks = riffs::kTicksPerQuarter * sound::kQuartersPerBar;
    const auto key =
        std::make_tuple(pass->options.tempo, pass->options.countIn, pass->options.metronome,
                        pass->options.metronome ? pass->options.beatTick % kBarTicks : 0);
    auto found = rendered_.find(key);
    if (found == rendered_.end()) {
        auto audio = std::make_shared<sound::Audio>();
        RiffRenderer::Outcome outcome = renderer_->RenderPractice(chords_, pass->options, *audio);
        if (outcome == RiffRenderer::Outcome::NoDrumKit) {
            // The guitar still plays: told once, and the clicks go off.
            QTimer::singleShot(0, this, [this] {
                CountInBox->setChecked(false);
                MetronomeBox->setChecked(false);
                preview_->TellRenderTrouble(RiffRenderer::Outcome::NoDrumKit, this);
            });
            plan_->SetMetronome(false);
            sound::PracticeOptions plain = pass->options;
            plain.countIn = false;
            plain.metronome = false;
            // Without its count-in the pass starts where its riff would have.
            pass->start = pass->riffStart;
            outcome = renderer_->RenderPractice(chords_, plain, *audio);
        }
        if (outcome != RiffRenderer::Outcome::Rendered) {
            failed_ = outcome;
            return std::nullopt;
        }
        if (rendered_.size() >= kMostRendered) {
            rendered_.clear();
        }
        found = rendered_.emplace(key, std::move(audio)).first;
    }
    return AudioPiece{found->second, pass->start, pass->next};
}

void TPracticeWindow::Stop() {
    if (!playing_) {
        return;
    }
    ++serial_;
    playing_ = false;
    EndTake(Application->Player().HeardFrame());
    Application->Player().Stop();
    ShowStopped();
}

void TPracticeWindow::EndTake(std::optional<std::uint64_t> heardFrame) {
    if (const std::optional<library::Take> take = take_.End(heardFrame); take && TakeEnded) {
        TakeEnded(*take);
    }
}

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

void TPracticeWindow::ShowStopped() {
    heardTimer_->stop();
    TabView1->SetCursor(std::nullopt);
    // Where a trainer's take got to stays in view on the status line; the
    // tempo box goes back to what the next take starts at.
    QString status = QStringLiteral("Остановлено.");
    if (chords_.empty()) {
        status = QStringLiteral("Выберите рифф в списке.");
    } else if (plan_ && TrainerBox->isChecked() && heardTempo_) {
        status = QStringLiteral("Остановлено на темпе %1 уд/мин.").arg(*heardTempo_);
    }
    heardTempo_.reset();
    plan_.reset();
    StatusLabel->setText(status);
    UpdateControls();
}

void TPracticeWindow::UpdateControls() {
    PlayButton->setText(playing_ ? QStringLiteral("Стоп") : QStringLiteral("Играть"));
    PlayButton->setEnabled(!chords_.empty());
    const bool trainer = TrainerBox->isChecked();
    // The trainer leads the tempo; its settings hold for a whole take.
    TempoEdit->setEnabled(!trainer);
    TempoSlider->setEnabled(!trainer);
    LoopBox->setEnabled(!trainer);
    for (QSpinBox* box :
         {TrainerStartEdit, TrainerTargetEdit, TrainerStepEdit, TrainerPassesEdit}) {
        box->setEnabled(trainer && !playing_);
    }
    // Stopped, the tempo box shows what the next take starts at: the
    // trainer's start tempo while it leads, else the player's own, which a
    // trainer's take never changes. Playing, it shows the tempo heard.
    if (!playing_) {
        TempoEdit->setValue(trainer ? TrainerStartEdit->value() : ownTempo_);
    }
}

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
        StatusLabel->setText(QStringLiteral("Отсчёт…"));
        return;
    }
    TabView1->SetCursor(position.tick);
    const int tempo = position.pass->options.tempo;
    heardTempo_ = tempo;
    if (TrainerBox->isChecked()) {
        const sound::TrainerSettings& trainer = plan_->Settings().trainerSettings;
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
