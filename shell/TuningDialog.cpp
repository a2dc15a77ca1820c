/*
 * Keeps the chosen tuning, scale and key in the user's settings and lets the user change them in a
 * dialog. Settings hold ids and a note name, while the dialog works with positions: its boxes are
 * filled in the order of the riffs tables, and Choice uses a box's position as an index into the
 * same table. Filling a box in another order, or leaving an entry out, would make Choice return
 * the wrong one.
 */
#include "shell/TuningDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QVBoxLayout>

#include "riffs/notation.h"
#include "shell/FormStyle.h"

namespace {

// A string_view need not end in a zero, so its length is passed along.
QString Text(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// An INI file in the user's settings folder (~/.config/TOKS/toks.ini,
// %APPDATA%\TOKS\toks.ini), the same on every system.
QSettings UserSettings() {
    // QSettings can be neither copied nor moved; returning the temporary directly builds it in the
    // caller's variable.
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("TOKS"),
                     QStringLiteral("toks"));
}

// Renaming a key makes choices already stored under it unreadable, and LoadRiffChoice then keeps
// the default.
const QString kTuningKey = QStringLiteral("riffs/tuning");
const QString kScaleKey = QStringLiteral("riffs/scale");
const QString kKeyKey = QStringLiteral("riffs/key");

}  // namespace

// Each setting is looked up on its own, so one unknown value does not cost the user the other two.
RiffChoice LoadRiffChoice() {
    const QSettings settings = UserSettings();
    RiffChoice choice;
    if (const riffs::Tuning* tuning =
            riffs::FindTuning(settings.value(kTuningKey).toString().toStdString())) {
        choice.tuning = tuning;
    }
    if (const riffs::Scale* scale =
            riffs::FindScale(settings.value(kScaleKey).toString().toStdString())) {
        choice.scale = scale;
    }
    // Zero is a valid key, the first note name, so only a negative index means the name was not
    // found.
    if (const int key = riffs::FindKey(settings.value(kKeyKey).toString().toStdString());
        key >= 0) {
        choice.key = key;
    }
    return choice;
}

// Needs both pointers set and the key within kNoteNames. Names are stored instead of positions, so
// reordering a table does not change what a stored setting means.
void StoreRiffChoice(const RiffChoice& choice) {
    QSettings settings = UserSettings();
    settings.setValue(kTuningKey, Text(choice.tuning->id));
    settings.setValue(kScaleKey, Text(choice.scale->id));
    settings.setValue(kKeyKey, Text(riffs::kNoteNames[static_cast<std::size_t>(choice.key)]));
    settings.sync();
}

TTuningDialog::TTuningDialog(QWidget* parent, const RiffChoice& current) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Строй и лад"));
    ApplyDialogFont(this);

    TuningBox = new QComboBox(this);
    for (const riffs::Tuning& tuning : riffs::kTunings) {
        TuningBox->addItem(Text(tuning.caption));
        if (tuning == *current.tuning) {
            // The entry just added is the last one, hence count - 1. If none matches, the box
            // stays on its first entry, which Qt selects when it is added.
            TuningBox->setCurrentIndex(TuningBox->count() - 1);
        }
    }
    ScaleBox = new QComboBox(this);
    for (const riffs::Scale& scale : riffs::kScales) {
        ScaleBox->addItem(Text(scale.caption));
        if (scale.id == current.scale->id) {
            ScaleBox->setCurrentIndex(ScaleBox->count() - 1);
        }
    }
    KeyBox = new QComboBox(this);
    for (const std::string_view name : riffs::kNoteNames) {
        KeyBox->addItem(Text(name));
    }
    KeyBox->setCurrentIndex(current.key);
    // All twelve notes have no key note.
    const auto keyApplies = [this] { KeyBox->setEnabled(ScaleBox->currentIndex() != 0); };
    // The signal is connected only after the box has its starting entry, so the first state has to
    // be set by hand.
    keyApplies();
    connect(ScaleBox, &QComboBox::currentIndexChanged, this, keyApplies);

    NoteLabel = new QLabel(
        QStringLiteral("Строй действует сразу на все строки списка: прослушивание, практику, "
                       "сохранение и копирование. Лад и тоника — только на новые риффы."),
        this);
    NoteLabel->setWordWrap(true);

    auto* form = new QFormLayout;
    // The ampersand marks the Alt shortcut letter; the form makes each label the buddy of its box,
    // so the shortcut moves the focus there.
    form->addRow(QStringLiteral("&Строй:"), TuningBox);
    form->addRow(QStringLiteral("&Лад:"), ScaleBox);
    form->addRow(QStringLiteral("&Тоника:"), KeyBox);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // Set by hand because Qt's own captions follow whichever translation is loaded.
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("ОК"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Отмена"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(NoteLabel);
    layout->addWidget(buttons);
    // Wide enough for the longest tuning's name, and the note under it.
    NoteLabel->setMinimumWidth(TuningBox->sizeHint().width());
    // Keeps the dialog at the size its contents ask for, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

// The pointers lead into the riffs tables, not into the dialog, so the result may outlive it.
RiffChoice TTuningDialog::Choice() const {
    RiffChoice choice;
    choice.tuning = &riffs::kTunings[static_cast<std::size_t>(TuningBox->currentIndex())];
    choice.scale = &riffs::kScales[static_cast<std::size_t>(ScaleBox->currentIndex())];
    // Read even while KeyBox is disabled, so the key is kept for when a scale that uses it is
    // chosen again.
    choice.key = KeyBox->currentIndex();
    return choice;
}
