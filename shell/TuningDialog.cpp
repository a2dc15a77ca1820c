/*
 * Keeps the user's choice of tuning, scale, key, style and bar count, and lets them change it in a
 * dialog. LoadRiffChoice starts from a default choice and replaces each part it can recognise in
 * the settings file; StoreRiffChoice writes the parts back under the same keys. The dialog fills
 * its boxes from the riffs tables in table order, and Choice turns the selected rows back into
 * table entries, so rows and tables must stay aligned. The dialog doesn't touch the settings file:
 * accepting only closes it, and storing is a separate call.
 */
#include "shell/TuningDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

#include "riffs/notation.h"
#include "settings/settings.h"
#include "settings/settings_file.h"
#include "shell/FormStyle.h"
#include "shell/UserSettings.h"

namespace {

// The length is passed along because a string_view need not end in a null character.
QString Text(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The section and keys of the choice in the settings file, as earlier
// versions wrote them.
constexpr std::string_view kSection = "riffs";
// Loading and storing share these names; changing one makes a choice already kept under the old
// name go unnoticed, and that part falls back to its default.
constexpr std::string_view kTuningKey = "tuning";
constexpr std::string_view kScaleKey = "scale";
constexpr std::string_view kKeyKey = "key";
constexpr std::string_view kStyleKey = "style";
constexpr std::string_view kBarsKey = "bars";

const QString kChoiceName = QStringLiteral("Выбор строя, лада и ритма");

}  // namespace

// Always returns a usable choice. With no settings path or no file yet it is the default one and
// no problem is reported; any other read error also gives the default, with a message in problem
// if the caller passed one.
RiffChoice LoadRiffChoice(QString* problem) {
    RiffChoice choice;
    const std::filesystem::path file = UserSettingsFile();
    settings::Settings stored;
    if (file.empty()) {
        return choice;
    }
    if (const std::error_code error = settings::ReadSettingsFile(file, stored);
        error && error != std::errc::no_such_file_or_directory) {
        if (problem != nullptr) {
            *problem = SettingsNotReadMessage(file, error);
        }
        return choice;
    }
    const auto text = [&stored](std::string_view key) {
        return stored.Text(kSection, key).value_or(std::string());
    };
    // Each part is looked up on its own, so a value that is no longer known loses only that part
    // and the others are still restored.
    if (const riffs::Tuning* tuning = riffs::FindTuning(text(kTuningKey))) {
        choice.tuning = tuning;
    }
    if (const riffs::Scale* scale = riffs::FindScale(text(kScaleKey))) {
        choice.scale = scale;
    }
    // Zero is a valid key, the first note name, so only a negative result means not found.
    if (const int key = riffs::FindKey(text(kKeyKey)); key >= 0) {
        choice.key = key;
    }
    if (const riffs::Style* style = riffs::FindStyle(text(kStyleKey))) {
        choice.style = style;
    }
    // Accepts exactly one digit that is also an offered bar count; "12" is turned down for its
    // length and "0" by the comparison, and the default stays.
    if (const std::string bars = text(kBarsKey);
        bars.size() == 1 && bars[0] >= '1' && riffs::IsBarCount(bars[0] - '0')) {
        choice.bars = bars[0] - '0';
    }
    return choice;
}

// Copies both lengths, notes and bars, whatever the style is; the note count comes from the caller
// because it isn't part of the stored choice.
riffs::RiffRecipe RiffChoice::Recipe(int notes) const {
    riffs::RiffRecipe recipe;
    recipe.style = style;
    recipe.notes = notes;
    recipe.bars = bars;
    recipe.pool = Pool();
    recipe.tuning = tuning;
    return recipe;
}

// Returns whether the choice was written; problem is set only on failure and may be null. The
// tuning, scale and style must be non-null and the key an index into the note names, as all are
// used unchecked.
bool StoreRiffChoice(const RiffChoice& choice, QString* problem) {
    const std::filesystem::path file = UserSettingsFile();
    bool readFailed = false;
    // In the order of their names, as earlier versions wrote a new file.
    const std::error_code error = settings::UpdateSettingsFile(
        file,
        [&choice](settings::Settings& stored) {
            stored.SetText(kSection, kBarsKey, std::to_string(choice.bars));
            // The key is an index in memory but is stored as the note's name, which FindKey turns
            // back into an index on loading.
            stored.SetText(kSection, kKeyKey,
                           riffs::kNoteNames[static_cast<std::size_t>(choice.key)]);
            stored.SetText(kSection, kScaleKey, choice.scale->id);
            stored.SetText(kSection, kStyleKey, choice.style->id);
            stored.SetText(kSection, kTuningKey, choice.tuning->id);
        },
        &readFailed);
    // The readFailed flag is passed on so the message can tell a failed read of the old file from
    // a failed write.
    if (error && problem != nullptr) {
        *problem = ChoiceNotKeptMessage(kChoiceName, file, error, readFailed);
    }
    return !error;
}

TTuningDialog::TTuningDialog(QWidget* parent, const RiffChoice& current) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Строй, лад и ритм"));
    ApplyDialogFont(this);

    // Each box is filled before its signal is connected, so filling triggers no handler. An entry
    // that matches no row leaves the first row selected, which Qt does when the first item is
    // added.
    TuningBox = new QComboBox(this);
    for (const riffs::Tuning& tuning : riffs::kTunings) {
        TuningBox->addItem(Text(tuning.caption));
        if (tuning == *current.tuning) {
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
    // Rows are added in the order of kNoteNames, so the key index is the row number.
    KeyBox->setCurrentIndex(current.key);
    // All twelve notes have no key note.
    const auto keyApplies = [this] { KeyBox->setEnabled(ScaleBox->currentIndex() != 0); };
    // Connecting doesn't run the handler, so it is called once for the initial state. It tests for
    // row 0, so that scale must stay first in the table. A disabled box keeps its row, and Choice
    // still returns that key.
    keyApplies();
    connect(ScaleBox, &QComboBox::currentIndexChanged, this, keyApplies);

    StyleBox = new QComboBox(this);
    for (const riffs::Style& style : riffs::kStyles) {
        StyleBox->addItem(Text(style.caption));
        if (style.id == current.style->id) {
            StyleBox->setCurrentIndex(StyleBox->count() - 1);
        }
    }
    // Created before styleShown first runs, because that handler writes to this label and enables
    // BarsBox.
    StyleSummary = new QLabel(this);
    StyleSummary->setWordWrap(true);
    StyleSummary->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    BarsBox = new QComboBox(this);
    for (const int bars : riffs::kBarCounts) {
        BarsBox->addItem(QString::number(bars));
        if (bars == current.bars) {
            BarsBox->setCurrentIndex(BarsBox->count() - 1);
        }
    }
    // Bars are for a style counted in bars; the classic style counts its
    // riffs in notes, in the Main window's list.
    const auto styleShown = [this] {
        const riffs::Style& style =
            riffs::kStyles[static_cast<std::size_t>(StyleBox->currentIndex())];
        StyleSummary->setText(Text(style.summary));
        BarsBox->setEnabled(riffs::IsCountedInBars(style));
    };
    styleShown();
    connect(StyleBox, &QComboBox::currentIndexChanged, this, styleShown);
    StyleNote = new QLabel(QStringLiteral("В стилях длина риффа — такты; «Количетсво нот:» "
                                          "действует только в классическом стиле."),
                           this);
    StyleNote->setWordWrap(true);

    NoteLabel = new QLabel(
        QStringLiteral("Строй действует сразу на все строки списка: прослушивание, практику, "
                       "сохранение и копирование. Лад, тоника, ритм и такты — только на новые "
                       "риффы."),
        this);
    NoteLabel->setWordWrap(true);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("&Строй:"), TuningBox);
    form->addRow(QStringLiteral("&Лад:"), ScaleBox);
    form->addRow(QStringLiteral("&Тоника:"), KeyBox);
    form->addRow(QStringLiteral("&Ритм:"), StyleBox);
    form->addRow(QString(), StyleSummary);
    // The shortcut is on the second letter because the first is already taken by the key's row.
    form->addRow(QStringLiteral("Т&акты:"), BarsBox);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("ОК"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Отмена"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(StyleNote);
    layout->addWidget(NoteLabel);
    layout->addWidget(buttons);
    // Wide enough for the longest tuning's name, and the notes under it.
    NoteLabel->setMinimumWidth(TuningBox->sizeHint().width());
    StyleNote->setMinimumWidth(NoteLabel->minimumWidth());
    // The summary keeps the room of the longest, so the dialog keeps its
    // size while the styles are looked through.
    const int summaryWidth = TuningBox->sizeHint().width();
    // Measures every summary wrapped to the fixed width and keeps the tallest: heights of 16, 48
    // and 32 would give 48.
    int summaryHeight = 0;
    for (const riffs::Style& style : riffs::kStyles) {
        summaryHeight = std::max(
            summaryHeight,
            StyleSummary->fontMetrics()
                .boundingRect(QRect(0, 0, summaryWidth, 0), Qt::TextWordWrap, Text(style.summary))
                .height());
    }
    StyleSummary->setFixedSize(summaryWidth, summaryHeight);
    // Ties the dialog to its layout's size hint, so the user can't resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

// Reads the rows back as table indexes. The pointers refer to the riffs tables, not to the dialog,
// so the result can outlive it.
RiffChoice TTuningDialog::Choice() const {
    RiffChoice choice;
    choice.tuning = &riffs::kTunings[static_cast<std::size_t>(TuningBox->currentIndex())];
    choice.scale = &riffs::kScales[static_cast<std::size_t>(ScaleBox->currentIndex())];
    choice.key = KeyBox->currentIndex();
    choice.style = &riffs::kStyles[static_cast<std::size_t>(StyleBox->currentIndex())];
    choice.bars = riffs::kBarCounts[static_cast<std::size_t>(BarsBox->currentIndex())];
    return choice;
}
