/*
 * Shows the kept riffs in a sorted, filtered table with the details of the current one below, and
 * lets the user play, practise, vary, copy, save, edit, delete and restore them. Rows come from
 * the store through Reload into Model, and handlers take copies back out by CurrentRiff or
 * ChosenRiffs. Row numbers change with sorting, filtering and reloading, so a selection is carried
 * over as ids and set again by ChooseRiffs. While filling_ is set, changes the code makes to the
 * widgets do not start the handlers for user input. editing_ names the riff whose note and tags
 * are in the edit fields, and KeepEdits writes them to it before rows or the current riff change.
 */
#include "shell/LibraryWindow.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>
#include <map>
#include <set>

#include "formats/formats.h"
#include "riffs/line_check.h"
#include "riffs/styles.h"
#include "riffs/tunings.h"
#include "shell/Application.h"
#include "shell/FormStyle.h"
#include "shell/LibraryLink.h"
#include "shell/LibraryModel.h"
#include "shell/Preview.h"
#include "shell/TempoPlot.h"
#include "shell/Unit1.h"
#include "shell/XServerTime.h"

namespace {

// The preview marks the Main window's line that plays; a riff of the
// library is no line of it.
constexpr int kLibraryRow = std::numeric_limits<int>::max();
// The wait between two calls of CheckForChanges while the window is open, so a change made by
// another program shows after about a second.
constexpr int kChangesMilliseconds = 1000;

// The length is passed along because a string_view need not end in a null character.
QString Text(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

// Whether a kept riff's line is a riff line, read as a line of a file is:
// with one blank after its last token. A library file is outside input; its
// riff's name names the files it is saved as.
bool IsARiffLine(const library::KeptRiff& riff) {
    // Trailing blanks are cut and one put back, so "a b" and "a b   " are both checked as "a b ".
    // For a line of nothing but blanks find_last_not_of gives npos, npos + 1 wraps to 0, and the
    // whole line is erased.
    std::string line = riff.Line();
    line.erase(line.find_last_not_of(" \t") + 1);
    line += ' ';
    // RiffLineProblem answers with the text of the problem, so an empty text means the line is
    // good.
    return riffs::RiffLineProblem(line).empty();
}

// A tuning id that is not known falls back to the standard tuning. Callers store the address of
// the result in CarriedRiff, so what is returned here must outlive the call and may not be a
// temporary.
const riffs::Tuning& TuningOf(const library::KeptRiff& riff) {
    const riffs::Tuning* tuning = riffs::FindTuning(riff.tuning);
    return tuning != nullptr ? *tuning : riffs::StandardTuning();
}

// "12 мин 30 с", "1 ч 05 мин", "45 с".
QString DurationWords(double seconds) {
    // Rounding to whole seconds comes before the choice of units: 59.6 becomes 60 and reads "1 мин
    // 00 с", not "60 с".
    const auto whole = static_cast<long long>(seconds + 0.5);
    if (whole >= 3600) {
        // From an hour up the seconds are dropped: 3900 gives 3900 / 3600 = 1 and 65 % 60 = 5,
        // padded to two digits, "1 ч 05 мин".
        return QStringLiteral("%1 ч %2 мин")
            .arg(whole / 3600)
            .arg(whole / 60 % 60, 2, 10, QLatin1Char('0'));
    }
    if (whole >= 60) {
        return QStringLiteral("%1 мин %2 с")
            .arg(whole / 60)
            .arg(whole % 60, 2, 10, QLatin1Char('0'));
    }
    return QStringLiteral("%1 с").arg(whole);
}

// Builds the sentence on tuning, scale, key, style and bars for the details. A scale that is not
// known is shown by its id.
QString ChoiceText(const library::KeptRiff& riff) {
    const riffs::Scale* scale = riffs::FindScale(riff.scale);
    QString text =
        QStringLiteral("Строй: %1. Лад: %2")
            .arg(TLibraryModel::TuningText(riff.tuning),
                 scale != nullptr ? Text(scale->caption) : QString::fromStdString(riff.scale));
    // Compared by address, so FindScale has to return the very object AllNotes refers to. That
    // scale is shown without a key; an unknown scale is null here, differs from it, and so has its
    // key shown.
    if (scale != &riffs::AllNotes()) {
        text += QStringLiteral(", тоника %1").arg(QString::fromStdString(riff.key));
    }
    text += QStringLiteral(". Стиль: %1").arg(TLibraryModel::StyleText(riff.style));
    if (riff.bars) {
        text += QStringLiteral(", тактов: %1").arg(*riff.bars);
    }
    return text + u'.';
}

// The tags typed, apart by commas.
std::vector<std::string> TagsOf(const QString& typed) {
    std::vector<std::string> tags;
    for (const QString& part : typed.split(u',')) {
        // Blanks around a tag and empty parts are dropped: "куплет, , дум " gives "куплет" and
        // "дум". Order and duplicates stay as typed.
        if (const QString tag = part.trimmed(); !tag.isEmpty()) {
            tags.push_back(tag.toStdString());
        }
    }
    return tags;
}

// For tags without commas or outer blanks TagsOf turns this text back into the same list, which is
// how KeepEdits sees that an untouched field has not changed.
QString TagsText(const std::vector<std::string>& tags) {
    QStringList texts;
    for (const std::string& tag : tags) {
        texts << QString::fromStdString(tag);
    }
    return texts.join(QStringLiteral(", "));
}

// The table: a drag of its rows carries them as the riff list's lines do,
// and a drag's failures are told once it is over.
class TLibraryTable final : public QTableView {
public:
    explicit TLibraryTable(QWidget* parent) : QTableView(parent) {}
    std::function<void()> DragFinished;

protected:
    void startDrag(Qt::DropActions supportedActions) override {
        // The base call runs the drag to its end, drop or cancel, before it returns; the lines
        // after it therefore see a finished drag.
        QTableView::startDrag(supportedActions);
        // The target's answers may have carried a bogus time.
        RepairXServerTime();
        // Calling an empty std::function throws, so a table without a handler skips this.
        if (DragFinished) {
            DragFinished();
        }
    }
};

}  // namespace

TLibraryWindow::TLibraryWindow(TForm1& owner)
    // The Main window's own, as the Practice window is: kept above it.
    : QWidget(&owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint),
      owner_(owner) {
    setWindowTitle(QStringLiteral("Библиотека"));
    // The controls come before the actions, because MakeActions parents its menu to Table, and
    // both before the font is applied, when the child widgets exist.
    MakeControls();
    MakeActions();
    ApplyDialogFont(this);
    // Made here but not started: showEvent starts it and closeEvent stops it, so a closed window
    // does not poll the library.
    changesTimer_ = new QTimer(this);
    changesTimer_->setInterval(kChangesMilliseconds);
    connect(changesTimer_, &QTimer::timeout, this,
            [this] { Application->Guard([this] { CheckForChanges(); }); });
    resize(980, 640);
}

TLibraryWindow::~TLibraryWindow() = default;

// Makes the widgets, then the layouts, and connects the signals last, so that setting the widgets
// up does not call handlers on a half-made window.
void TLibraryWindow::MakeControls() {
    FindEdit = new QLineEdit(this);
    FindEdit->setPlaceholderText(QStringLiteral("имя, ноты, заметка, метка…"));
    FindEdit->setClearButtonEnabled(true);
    TagBox = new QComboBox(this);
    TuningBox = new QComboBox(this);
    StyleBox = new QComboBox(this);
    for (QComboBox* box : {TagBox, TuningBox, StyleBox}) {
        // The lists are refilled from the library's own tags, tunings and styles, so the width has
        // to follow the entries rather than stay as first shown.
        box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    }
    auto* findLabel = new QLabel(QStringLiteral("&Найти:"), this);
    findLabel->setBuddy(FindEdit);
    auto* tagLabel = new QLabel(QStringLiteral("Ме&тка:"), this);
    tagLabel->setBuddy(TagBox);
    auto* tuningLabel = new QLabel(QStringLiteral("&Строй:"), this);
    tuningLabel->setBuddy(TuningBox);
    auto* styleLabel = new QLabel(QStringLiteral("С&тиль:"), this);
    styleLabel->setBuddy(StyleBox);

    auto* table = new TLibraryTable(this);
    Table = table;
    Model = new TLibraryModel(this);
    Table->setModel(Model);
    Table->setSelectionBehavior(QAbstractItemView::SelectRows);
    Table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    Table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Turning sorting on sorts at once by the header's current section, so the wanted column is
    // set after it, not before.
    Table->setSortingEnabled(true);
    Table->sortByColumn(TLibraryModel::KeptAtColumn, Qt::DescendingOrder);
    Table->verticalHeader()->hide();
    Table->verticalHeader()->setDefaultSectionSize(Table->fontMetrics().height() + 6);
    Table->setWordWrap(false);
    Table->setAlternatingRowColors(true);
    Table->setDragEnabled(true);
    // Rows can be dragged out but nothing can be dropped in, and the default action is a copy, so
    // a drag leaves the library as it is.
    Table->setDragDropMode(QAbstractItemView::DragOnly);
    Table->setDefaultDropAction(Qt::CopyAction);
    Table->horizontalHeader()->setStretchLastSection(true);
    Table->horizontalHeader()->setHighlightSections(false);
    // Starting widths in pixels by column index, from 0: column 1 gets 300. The user may still
    // change them, and the last section stretches to the edge.
    const int widths[] = {60, 300, 100, 90, 110, 80, 60};
    for (int column = 0; column < static_cast<int>(std::size(widths)); ++column) {
        Table->setColumnWidth(column, widths[column]);
    }
    Table->setContextMenuPolicy(Qt::CustomContextMenu);
    table->DragFinished = [this] { Application->Guard([this] { owner_.ReportDragFailures(); }); };
    // Model calls this for the dragged rows. It copies the riffs, pairs each line with its tuning
    // and a file name, has the owner write the files, and joins riffs and files in one mime
    // object. What failed in the writing is told by DragFinished after the drop.
    Model->MimeDataOfRows = [this](const std::vector<const library::RiffRow*>& rows) {
        std::vector<library::KeptRiff> riffs;
        for (const library::RiffRow* row : rows) {
            riffs.push_back(row->riff);
        }
        std::vector<CarriedRiff> carried;
        for (const library::KeptRiff& riff : riffs) {
            carried.push_back({riff.Line(), &TuningOf(riff), riff.name});
        }
        // Riffs of one name are told apart as a save tells them.
        std::map<std::string, int> names;
        // Names are counted over the whole drag before one is altered, so that the first riff of a
        // shared name gets its id suffix as well as the later ones.
        for (const library::KeptRiff& riff : riffs) {
            ++names[riff.name];
        }
        for (std::size_t i = 0; i < riffs.size(); ++i) {
            if (names[riffs[i].name] > 1) {
                carried[i].fileName += "-id" + std::to_string(riffs[i].id);
            }
        }
        return MimeDataOf(carried, owner_.WriteDragFiles(carried));
    };

    RiffLabel = new QLabel(this);
    RiffLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    RiffLabel->setWordWrap(true);
    OriginLabel = new QLabel(this);
    OriginLabel->setWordWrap(true);
    PracticeLabel = new QLabel(this);
    PracticeLabel->setWordWrap(true);
    Plot = new TTempoPlot(this);
    FamilyList = new QListWidget(this);
    FamilyList->setSelectionMode(QAbstractItemView::SingleSelection);
    NoteEdit = new QPlainTextEdit(this);
    // Tab leaves the note instead of typing a tab character, and losing the focus is what saves
    // the note (eventFilter).
    NoteEdit->setTabChangesFocus(true);
    NoteEdit->setPlaceholderText(QStringLiteral("что в этом риффе, где его сыграть…"));
    TagsEdit = new QLineEdit(this);
    TagsEdit->setPlaceholderText(QStringLiteral("через запятую: куплет, дум"));

    StatusLabel = new QLabel(this);
    StatusLabel->setWordWrap(true);
    PlayButton = new QPushButton(QStringLiteral("Прослушать"), this);
    PracticeButton = new QPushButton(QStringLiteral("Практика…"), this);
    VaryButton = new QPushButton(QStringLiteral("Вариация"), this);
    DeleteButton = new QPushButton(QStringLiteral("Удалить"), this);
    CloseButton = new QPushButton(QStringLiteral("Закрыть"), this);

    auto* filters = new QHBoxLayout;
    filters->addWidget(findLabel);
    filters->addWidget(FindEdit, 1);
    filters->addSpacing(8);
    filters->addWidget(tagLabel);
    filters->addWidget(TagBox);
    filters->addWidget(tuningLabel);
    filters->addWidget(TuningBox);
    filters->addWidget(styleLabel);
    filters->addWidget(StyleBox);

    auto* details = new QGroupBox(QStringLiteral("Рифф"), this);
    auto* detailsLayout = new QGridLayout(details);
    detailsLayout->addWidget(RiffLabel, 0, 0, 1, 2);
    detailsLayout->addWidget(OriginLabel, 1, 0, 1, 2);
    detailsLayout->addWidget(PracticeLabel, 2, 0, 1, 2);
    auto* plotLabel = new QLabel(QStringLiteral("Лучший темп по дням:"), details);
    auto* familyLabel = new QLabel(QStringLiteral("Семья (рифф и его вариации):"), details);
    detailsLayout->addWidget(plotLabel, 3, 0);
    detailsLayout->addWidget(familyLabel, 3, 1);
    detailsLayout->addWidget(Plot, 4, 0);
    detailsLayout->addWidget(FamilyList, 4, 1);
    auto* edits = new QFormLayout;
    auto* noteLabel = new QLabel(QStringLiteral("&Заметка:"), details);
    noteLabel->setBuddy(NoteEdit);
    auto* tagsLabel = new QLabel(QStringLiteral("&Метки:"), details);
    tagsLabel->setBuddy(TagsEdit);
    edits->addRow(noteLabel, NoteEdit);
    edits->addRow(tagsLabel, TagsEdit);
    detailsLayout->addLayout(edits, 5, 0, 1, 2);
    detailsLayout->setColumnStretch(0, 1);
    detailsLayout->setColumnStretch(1, 1);
    // Room for three lines of text, plus 12 pixels; a fixed height leaves the window's spare
    // height to the table.
    NoteEdit->setFixedHeight(NoteEdit->fontMetrics().lineSpacing() * 3 + 12);
    FamilyList->setFixedHeight(Plot->sizeHint().height());
    Plot->setMinimumHeight(Plot->sizeHint().height());

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(StatusLabel, 1);
    buttons->addWidget(PlayButton);
    buttons->addWidget(PracticeButton);
    buttons->addWidget(VaryButton);
    buttons->addWidget(DeleteButton);
    buttons->addWidget(CloseButton);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(filters);
    // The table is the one item with a stretch factor, so it takes the height gained when the
    // window grows.
    layout->addWidget(Table, 1);
    layout->addWidget(details);
    layout->addLayout(buttons);

    // The filling_ check matters when code changes the filter controls: ChooseRiff resets four of
    // them and then filters once, rather than once per control.
    connect(FindEdit, &QLineEdit::textChanged, this, [this] {
        if (!filling_) {
            Application->Guard([this] { ApplyFilter(); });
        }
    });
    for (QComboBox* box : {TagBox, TuningBox, StyleBox}) {
        connect(box, &QComboBox::currentIndexChanged, this, [this] {
            if (!filling_) {
                Application->Guard([this] { ApplyFilter(); });
            }
        });
    }
    // setModel gives the view a new selection model, so these connections must come after it. The
    // signal arrives when the new row is already current, which is why KeepEdits goes by editing_
    // and not by CurrentRiff.
    connect(Table->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
        if (!filling_) {
            Application->Guard([this] { ShowCurrent(); });
        }
    });
    // Not held back by filling_: UpdateCommands reads the selection and sets what is enabled, and
    // moves no rows.
    connect(Table->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { UpdateCommands(); });
    connect(Table, &QTableView::doubleClicked, this,
            [this] { Application->Guard([this] { PlayClick(); }); });
    connect(Table, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        // Whether a riff is playing changes without a selection signal, so the commands are
        // brought up to date just before the menu is shown.
        UpdateCommands();
        TableMenu->popup(Table->viewport()->mapToGlobal(pos));
    });
    connect(FamilyList, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        // The id is read from the item before ChooseRiff runs, because ShowCurrent clears
        // FamilyList and so deletes the item.
        Application->Guard([this, item] { ChooseRiff(item->data(Qt::UserRole).toLongLong()); });
    });
    // A line edit reports the end of editing, by Enter or loss of focus, with a signal. A plain
    // text edit has none, so the note's loss of focus is caught in eventFilter.
    connect(TagsEdit, &QLineEdit::editingFinished, this,
            [this] { Application->Guard([this] { KeepEdits(); }); });
    connect(PlayButton, &QPushButton::clicked, this,
            [this] { Application->Guard([this] { PlayClick(); }); });
    connect(PracticeButton, &QPushButton::clicked, this,
            [this] { Application->Guard([this] { PracticeClick(); }); });
    connect(VaryButton, &QPushButton::clicked, this,
            [this] { Application->Guard([this] { VaryClick(); }); });
    connect(DeleteButton, &QPushButton::clicked, this,
            [this] { Application->Guard([this] { DeleteClick(); }); });
    connect(CloseButton, &QPushButton::clicked, this, &QWidget::close);
    Table->installEventFilter(this);
    NoteEdit->installEventFilter(this);
}

// Builds the table's context menu, whose actions call the same handlers as the buttons and keys,
// and gives three of them to the window as well, so their shortcuts work outside the menu.
void TLibraryWindow::MakeActions() {
    TableMenu = new QMenu(Table);
    // Adds one menu entry that runs a member function under Application->Guard. An empty key, as
    // for the tablature copy, leaves the action without a shortcut.
    const auto add = [this](const QString& caption, const QKeySequence& key,
                            void (TLibraryWindow::*handler)()) {
        QAction* action = TableMenu->addAction(caption);
        if (!key.isEmpty()) {
            action->setShortcut(key);
            // Some platforms hide shortcuts in context menus unless an action asks to show them.
            action->setShortcutVisibleInContextMenu(true);
        }
        connect(action, &QAction::triggered, this,
                [this, handler] { Application->Guard([this, handler] { (this->*handler)(); }); });
        return action;
    };
    // The table answers Space, Enter, Del and Ctrl+C itself (eventFilter),
    // so typing in the filter or the note keeps them; the rest work
    // wherever the focus is in the window.
    PlayAction =
        add(QStringLiteral("Прослушать"), QKeySequence(Qt::Key_Space), &TLibraryWindow::PlayClick);
    // The menu is the widget that holds this action, so with the widget context the key is shown
    // beside the caption but does not fire from the table. eventFilter handles Space there, and
    // PlayClick runs once.
    PlayAction->setShortcutContext(Qt::WidgetShortcut);
    StopAction =
        add(QStringLiteral("Остановить"), QKeySequence(Qt::Key_Escape), &TLibraryWindow::StopClick);
    StopAction->setShortcutContext(Qt::WidgetShortcut);
    TableMenu->addSeparator();
    PracticeAction = add(QStringLiteral("Практика…"), QKeySequence(Qt::CTRL | Qt::Key_P),
                         &TLibraryWindow::PracticeClick);
    VaryAction = add(QStringLiteral("Вариация"), QKeySequence(Qt::CTRL | Qt::Key_R),
                     &TLibraryWindow::VaryClick);
    TableMenu->addSeparator();
    CopyAction = add(QStringLiteral("Копировать"), QKeySequence::Copy, &TLibraryWindow::CopyClick);
    CopyAction->setShortcutContext(Qt::WidgetShortcut);
    CopyTabAction =
        add(QStringLiteral("Копировать как табулатуру"), {}, &TLibraryWindow::CopyTabClick);
    for (const formats::Format& format : formats::All()) {
        QAction* action = TableMenu->addAction(Text(format.saveCommand));
        // The lambda keeps the address of the element in formats::All(), not a copy, so that list
        // has to outlive this window.
        connect(action, &QAction::triggered, this, [this, format = &format] {
            Application->Guard([this, format] {
                KeepEdits();
                owner_.SaveRiffs(ChosenToCarry(), *format, this);
            });
        });
        // Kept in a list so that UpdateCommands can enable and disable the save entries together
        // with the selection.
        SaveActions.push_back(action);
    }
    TableMenu->addSeparator();
    DeleteAction =
        add(QStringLiteral("Удалить"), QKeySequence::Delete, &TLibraryWindow::DeleteClick);
    DeleteAction->setShortcutContext(Qt::WidgetShortcut);
    UndoAction =
        add(QStringLiteral("Отменить удаление"), QKeySequence::Undo, &TLibraryWindow::UndoClick);
    // A window-wide shortcut works when the action belongs to a widget of that window; being in
    // the popup menu is not enough. addAction puts these on the window itself.
    for (QAction* action : {PracticeAction, VaryAction, UndoAction}) {
        action->setShortcutContext(Qt::WindowShortcut);
        addAction(action);
    }
}

// Gives the table its own keys and saves the note on loss of focus. Returning true ends the key
// press here, so the table does not also use it, for example to search by the typed character.
bool TLibraryWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Table && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->matches(QKeySequence::Copy)) {
            Application->Guard([this] { CopyClick(); });
            return true;
        }
        if (key->matches(QKeySequence::Delete)) {
            Application->Guard([this] { DeleteClick(); });
            return true;
        }
        // Enter on the number pad arrives with the keypad modifier, so that one is masked out. Any
        // other modifier, such as Shift or Ctrl, leaves the key to the table.
        if ((key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier &&
            (key->key() == Qt::Key_Space || key->key() == Qt::Key_Return ||
             key->key() == Qt::Key_Enter)) {
            Application->Guard([this] { PlayClick(); });
            return true;
        }
    }
    // The event is watched, not consumed: it goes on to the base class, and the note still handles
    // its loss of focus.
    if (watched == NoteEdit && event->type() == QEvent::FocusOut) {
        Application->Guard([this] { KeepEdits(); });
    }
    return QWidget::eventFilter(watched, event);
}

void TLibraryWindow::keyPressEvent(QKeyEvent* event) {
    // Esc stops the riff that plays, or else closes the window.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        if (owner_.Preview->IsPlaying()) {
            StopClick();
        } else {
            // Closing goes through closeEvent, so edits in the fields are kept on this way out
            // too.
            close();
        }
        return;
    }
    QWidget::keyPressEvent(event);
}

// The first check comes one interval after showing. Starting a timer that already runs restarts
// its interval and does not add a second one.
void TLibraryWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    changesTimer_->start();
}

void TLibraryWindow::closeEvent(QCloseEvent* event) {
    // Saves first, while editing_ still names the riff in the fields. The tags field may still
    // have the focus when the window closes, with its text not yet written.
    KeepEdits();
    changesTimer_->stop();
    // Undoing a deletion is for while the window is open.
    deleted_.clear();
    // Follows the clearing of deleted_, so that the undo command is switched off with it.
    UpdateCommands();
    event->accept();
}

// May return null, for instance when no library has been made yet, so callers check it before use.
// doing tells the link which action the opening is for.
library::Library* TLibraryWindow::Store(TLibraryLink::Doing doing) {
    return owner_.Library().Open(false, doing);
}

// Reads the whole library anew and puts the selection, the current riff and the filter choices
// back. Edits are written first, so the rows read already hold them. Without a store, or when
// reading fails, the table is left with no rows.
void TLibraryWindow::Reload() {
    KeepEdits();
    std::vector<std::int64_t> chosen;
    for (const library::KeptRiff& riff : ChosenRiffs()) {
        chosen.push_back(riff.id);
    }
    const std::optional<library::KeptRiff> current = CurrentRiff();
    std::vector<library::RiffRow> rows;
    if (library::Library* store = owner_.Library().Open(false)) {
        auto read = store->ReadAll();
        if (read.ok()) {
            rows = std::move(read.value);
            // remove_if moves the good rows to the front and returns where the rest begins. Of 10
            // rows with 2 bad ones, damaged_ becomes 2, the tail is erased and 8 go to the model.
            const auto damaged =
                std::remove_if(rows.begin(), rows.end(),
                               [](const library::RiffRow& row) { return !IsARiffLine(row.riff); });
            damaged_ = static_cast<int>(rows.end() - damaged);
            rows.erase(damaged, rows.end());
            // What another program wrote is read now; the next check looks
            // for what comes after.
            store->ChangedElsewhere();
        } else {
            owner_.Library().Tell(TLibraryLink::Doing::Read, read);
        }
    }
    // Setting rows and refilling the lists changes the current row and the chosen entries. With
    // the handlers muted neither starts a filtering or a ShowCurrent in between; both are settled
    // once, below.
    filling_ = true;
    Model->SetRows(std::move(rows));
    FillFilterLists();
    filling_ = false;
    // Ids, unlike row numbers, still name the same riffs after the reload; one that has gone or is
    // hidden has no row and drops out of the selection.
    ChooseRiffs(chosen, current ? std::optional(current->id) : std::nullopt);
    ShowCurrent();
    UpdateStatus();
}

void TLibraryWindow::CheckForChanges() {
    TLibraryLink& link = owner_.Library();
    // A library that could not be used is tried again when the window is
    // opened again, not every second.
    if (!link.Trouble().isEmpty()) {
        return;
    }
    // A library made meanwhile (by toks-cli, say) is read whole.
    const bool wasOpen = link.IsOpen();
    // This call may itself open a library, which is why IsOpen was asked before it.
    library::Library* store = link.Open(false);
    if (store == nullptr) {
        return;  // none yet
    }
    const auto changed = store->ChangedElsewhere();
    // A library opened just now is read whatever ChangedElsewhere answers, since its rows have not
    // been shown. A check that fails counts as no change here and is tried again at the next tick.
    if (!wasOpen || (changed.ok() && changed.value)) {
        Reload();
    }
}

// Refills the three filter boxes from the model's catalogue and keeps their choices where they
// still exist. The caller must have set filling_, or clearing a box would start ApplyFilter
// halfway through.
void TLibraryWindow::FillFilterLists() {
    const auto fill = [](QComboBox* box, const QString& all, const std::vector<std::string>& ids,
                         QString (*caption)(const std::string&)) {
        // Read before the box is cleared, which loses it. The first entry carries empty data and
        // stands for no restriction.
        const QString chosen = box->currentData().toString();
        box->clear();
        box->addItem(all, QString());
        for (const std::string& id : ids) {
            box->addItem(caption(id), QString::fromStdString(id));
        }
        // findData gives -1 for an id that is no longer listed; max(0, -1) = 0 then picks the
        // first entry, "все".
        box->setCurrentIndex(std::max(0, box->findData(chosen)));
    };
    const library::Catalogue& catalogue = Model->Catalogue();
    fill(TagBox, QStringLiteral("все"), catalogue.Tags(),
         [](const std::string& tag) { return QString::fromStdString(tag); });
    fill(TuningBox, QStringLiteral("все"), catalogue.Tunings(), &TLibraryModel::TuningText);
    fill(StyleBox, QStringLiteral("все"), catalogue.Styles(), &TLibraryModel::StyleText);
    // A choice whose last riff went is all the riffs again.
    library::Filter filter = Model->Filter();
    // filter starts as a copy of the model's, so the search text stays; the three box choices are
    // written over it.
    filter.tag = TagBox->currentData().toString().toStdString();
    filter.tuning = TuningBox->currentData().toString().toStdString();
    filter.style = StyleBox->currentData().toString().toStdString();
    // The model is filtered again when a choice fell back to "все", and otherwise left alone.
    if (filter.tag != Model->Filter().tag || filter.tuning != Model->Filter().tuning ||
        filter.style != Model->Filter().style) {
        Model->SetFilter(filter);
    }
}

// Takes the filter from the four controls and shows the matching riffs. The chosen and current
// riffs are noted as ids first, since rows are numbered among the riffs shown and a filter
// renumbers them.
void TLibraryWindow::ApplyFilter() {
    KeepEdits();
    std::vector<std::int64_t> chosen;
    for (const library::KeptRiff& riff : ChosenRiffs()) {
        chosen.push_back(riff.id);
    }
    const std::optional<library::KeptRiff> current = CurrentRiff();
    library::Filter filter;
    filter.text = FindEdit->text().toStdString();
    filter.tag = TagBox->currentData().toString().toStdString();
    filter.tuning = TuningBox->currentData().toString().toStdString();
    filter.style = StyleBox->currentData().toString().toStdString();
    filling_ = true;
    Model->SetFilter(filter);
    filling_ = false;
    ChooseRiffs(chosen, current ? std::optional(current->id) : std::nullopt);
    ShowCurrent();
    UpdateStatus();
}

// Selects the rows of the given ids and makes one current. Ids without a shown row are passed
// over. The current-row handler is muted here, so a caller that wants the details to follow has to
// call ShowCurrent itself.
void TLibraryWindow::ChooseRiffs(const std::vector<std::int64_t>& ids,
                                 std::optional<std::int64_t> current) {
    filling_ = true;
    QItemSelectionModel* selection = Table->selectionModel();
    selection->clearSelection();
    QItemSelection chosen;
    for (const std::int64_t id : ids) {
        if (const std::optional<int> row = Model->RowOf(id)) {
            // The range covers the row from its first to its last column, because selectedRows,
            // which ChosenRiffs uses, reports a row when its columns are all selected.
            chosen.select(Model->index(*row, 0), Model->index(*row, TLibraryModel::kColumns - 1));
        }
    }
    selection->select(chosen, QItemSelectionModel::Select);
    std::optional<int> row = current ? Model->RowOf(*current) : std::nullopt;
    // This default is for an empty ids. If riffs were asked for but the filter hides them, nothing
    // becomes current, rather than a riff the user did not choose.
    if (!row && ids.empty() && Model->Shown() > 0) {
        // Nothing chosen: the first riff shown is, so its details show and
        // the keys act on it.
        row = 0;
        selection->select(Model->index(0, 0),
                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    // NoUpdate moves the current row and leaves the selection just made alone; a plain
    // setCurrentIndex on the view could replace it with one row.
    selection->setCurrentIndex(row ? Model->index(*row, 0) : QModelIndex(),
                               QItemSelectionModel::NoUpdate);
    if (row) {
        Table->scrollTo(Model->index(*row, 0));
    }
    // Cleared outright, not put back to an earlier value, so a caller cannot count on filling_
    // still being set after this call.
    filling_ = false;
    UpdateCommands();
}

// Brings one riff into view and makes it the current and chosen one. Returns false when the
// catalogue does not hold the id; a riff that is merely filtered out is found by lifting the
// filter.
bool TLibraryWindow::ChooseRiff(std::int64_t id) {
    if (!Model->Catalogue().IndexOf(id)) {
        return false;
    }
    if (!Model->RowOf(id)) {
        // Hidden by the filter: all riffs are shown again.
        filling_ = true;
        // Entry 0 of each box is the unrestricted one put there by FillFilterLists. With the
        // handlers muted, ApplyFilter below runs once for the four changes.
        FindEdit->clear();
        TagBox->setCurrentIndex(0);
        TuningBox->setCurrentIndex(0);
        StyleBox->setCurrentIndex(0);
        filling_ = false;
        ApplyFilter();
    }
    ChooseRiffs({id}, id);
    ShowCurrent();
    return true;
}

// Copies of the selected riffs, which stay valid when the model's rows are replaced. The set puts
// rows in order, so rows clicked as 7, 2 come out as 2, 7, in the order of the table.
std::vector<library::KeptRiff> TLibraryWindow::ChosenRiffs() const {
    std::set<int> rows;
    for (const QModelIndex& index : Table->selectionModel()->selectedRows()) {
        rows.insert(index.row());
    }
    std::vector<library::KeptRiff> riffs;
    for (const int row : rows) {
        if (row < Model->Shown()) {
            riffs.push_back(Model->RowAt(row).riff);
        }
    }
    return riffs;
}

// The current row is not the selection: Ctrl+click can leave a current row unselected, or several
// selected beside it. Playing, practice and variation go by this riff; copying, saving and
// deletion go by ChosenRiffs.
std::optional<library::KeptRiff> TLibraryWindow::CurrentRiff() const {
    const QModelIndex current = Table->selectionModel()->currentIndex();
    if (!current.isValid() || current.row() >= Model->Shown()) {
        return std::nullopt;
    }
    return Model->RowAt(current.row()).riff;
}

std::vector<CarriedRiff> TLibraryWindow::ChosenToCarry() const {
    const std::vector<library::KeptRiff> riffs = ChosenRiffs();
    // Names are counted before the list is built, so the first riff of a shared name is marked
    // like the others.
    std::map<std::string, int> names;
    for (const library::KeptRiff& riff : riffs) {
        ++names[riff.name];
    }
    std::vector<CarriedRiff> carried;
    for (const library::KeptRiff& riff : riffs) {
        // Riffs of one name would write one file: each is told apart by its
        // id, take(Riff1-id3).mid beside take(Riff1-id12).mid.
        carried.push_back(
            {riff.Line(), &TuningOf(riff),
             names[riff.name] > 1 ? riff.name + "-id" + std::to_string(riff.id) : riff.name});
    }
    return carried;
}

// Fills the details, the plot, the family and the edit fields from the current riff. Edits of the
// riff shown before are written first; they go to editing_, which still names that riff although
// the table has moved on.
void TLibraryWindow::ShowCurrent() {
    KeepEdits();
    const std::optional<library::KeptRiff> riff = CurrentRiff();
    // Empty until the fields hold the new riff, so a KeepEdits called meanwhile, by a loss of
    // focus say, cannot write the text of one riff to another.
    editing_.reset();
    FamilyList->clear();
    if (!riff) {
        RiffLabel->setText(QStringLiteral("Выберите рифф в таблице."));
        OriginLabel->clear();
        PracticeLabel->clear();
        Plot->SetDays({});
        NoteEdit->clear();
        TagsEdit->clear();
        UpdateCommands();
        return;
    }
    // The label shows rich text because of the bold tags, so the line is escaped; a "<" in it
    // would otherwise be taken for markup.
    RiffLabel->setText(QStringLiteral("<b>%1</b>")
                           .arg(QString::fromStdString(riff->Line()).trimmed().toHtmlEscaped()));
    library::Library* store = Store();

    // How it was made, and in what.
    const library::Origin& made = riff->origin;
    QString origin;
    // The origin is told by which fields are set: a variation step first, then a run's second and
    // index together, and with neither the riff counts as added by line.
    if (made.variationStep) {
        QString parent =
            QStringLiteral("«%1»").arg(QString::fromStdString(library::NotesKey(made.parentNotes)));
        // The parent is named when the library still holds it. Otherwise its notes, kept in the
        // variation's own origin, stand in for the name.
        if (made.parentId && store != nullptr) {
            if (const auto found = store->Find(*made.parentId); found.ok() && found.value) {
                parent = QString::fromStdString(found.value->name);
            }
        }
        origin = QStringLiteral("Вариация риффа %1: зерно %2, шаг %3.")
                     .arg(parent)
                     .arg(made.variationSeed.value_or(0))
                     .arg(*made.variationStep);
    } else if (made.runSecond && made.runIndex) {
        origin = QStringLiteral("Сделан генератором: секунда %1, %2-й в серии")
                     .arg(*made.runSecond)
                     .arg(*made.runIndex);
        if (made.noteCount) {
            origin += QStringLiteral(", нот: %1").arg(*made.noteCount);
        }
        origin += u'.';
    } else {
        origin = QStringLiteral("Добавлен строкой.");
    }
    // The three texts go in with a single arg call, which does not search inserted text for
    // further %-markers.
    OriginLabel->setText(
        QStringLiteral("%1 Сохранён %2. %3")
            .arg(origin, TLibraryModel::MomentText(riff->keptAt), ChoiceText(*riff)));

    // Its practice.
    std::vector<library::PracticeDay> days;
    QString practice = QStringLiteral("Занятий ещё не было.");
    if (store != nullptr) {
        // Practice is looked up by the notes, not by the id, so riffs with the same notes share
        // one history.
        const auto history = store->HistoryOf(riff->notes);
        if (!history.ok()) {
            owner_.Library().Tell(TLibraryLink::Doing::Read, history);
        } else if (history.value.summary.takes > 0) {
            const library::PracticeSummary& summary = history.value.summary;
            practice = QStringLiteral(
                           "Лучший чистый темп: %1 уд/мин. Всего: %2, занятий: %3. Последнее "
                           "занятие: %4.")
                           .arg(summary.bestTempo)
                           .arg(DurationWords(summary.seconds))
                           .arg(summary.takes)
                           .arg(TLibraryModel::MomentText(summary.lastPracticed));
            days = history.value.days;
        }
    }
    PracticeLabel->setText(practice);
    Plot->SetDays(std::move(days));

    // Its family: the riff it grew from, then each riff's variations.
    if (store != nullptr) {
        const auto family = store->FamilyOf(riff->id);
        // The riff itself is among the members, and is set in bold below, so a family of one means
        // there are no variations.
        if (family.ok() && family.value.size() > 1) {
            for (const library::FamilyMember& member : family.value) {
                // Four blanks per generation indent the line: generation 2 gets 8. The line is
                // trimmed on its own, so the indent stays.
                auto* item =
                    new QListWidgetItem(QString(member.generation * 4, u' ') +
                                            QString::fromStdString(member.riff.Line()).trimmed(),
                                        FamilyList);
                item->setData(Qt::UserRole, static_cast<qlonglong>(member.riff.id));
                item->setToolTip(QString::fromStdString(member.riff.Line()).trimmed());
                if (member.riff.id == riff->id) {
                    QFont bold = item->font();
                    bold.setBold(true);
                    item->setFont(bold);
                }
            }
        } else if (!family.ok()) {
            owner_.Library().Tell(TLibraryLink::Doing::Read, family);
        }
    }
    // Also reached without a store or after a failed read. The placeholder has no flags, so it
    // cannot be chosen or double-clicked as if it carried a riff's id.
    if (FamilyList->count() == 0) {
        FamilyList->addItem(QStringLiteral("Вариаций нет."));
        FamilyList->item(0)->setFlags(Qt::NoItemFlags);
    }

    NoteEdit->setPlainText(QString::fromStdString(riff->note));
    TagsEdit->setText(TagsText(riff->tags));
    // Set after both fields are filled. From here on KeepEdits compares the fields with shownNote_
    // and shownTags_ and writes the differences to this riff.
    editing_ = riff->id;
    shownNote_ = riff->note;
    shownTags_ = riff->tags;
    UpdateCommands();
}

// Writes a changed note or changed tags to the riff in editing_. Called ahead of steps that change
// rows or the current riff, and cheap when nothing was typed: it returns before the store is
// opened.
void TLibraryWindow::KeepEdits() {
    if (!editing_ || filling_) {
        return;
    }
    const std::string note = NoteEdit->toPlainText().toStdString();
    const std::vector<std::string> tags = TagsOf(TagsEdit->text());
    const bool noteChanged = note != shownNote_;
    const bool tagsChanged = tags != shownTags_;
    if (!noteChanged && !tagsChanged) {
        return;
    }
    // One opening serves both writes; when both fields changed it is made under Doing::Note.
    library::Library* store =
        Store(noteChanged ? TLibraryLink::Doing::Note : TLibraryLink::Doing::Tags);
    if (store == nullptr) {
        return;
    }
    const std::int64_t id = *editing_;
    if (noteChanged) {
        if (const library::Status status = store->SetNote(id, note); !status.ok()) {
            owner_.Library().Tell(TLibraryLink::Doing::Note, status);
        }
        shownNote_ = note;  // told once, not at every focus change
    }
    if (tagsChanged) {
        if (const library::Status status = store->SetTags(id, tags); !status.ok()) {
            owner_.Library().Tell(TLibraryLink::Doing::Tags, status);
        }
        // Taken as shown even if the write failed, as with the note, so the same tags are not
        // tried and told again until the text changes.
        shownTags_ = tags;
    }
    ReplaceRow(id);
}

// Reads one riff back from the store and updates its row, without reading the whole library. The
// table thus shows what was stored, not what was typed. If the riff cannot be found, the row stays
// as it is.
void TLibraryWindow::ReplaceRow(std::int64_t id) {
    library::Library* store = Store();
    if (store == nullptr) {
        return;
    }
    const auto found = store->Find(id);
    if (!found.ok() || !found.value) {
        return;
    }
    // The practice part starts out empty and stays so when the history cannot be read.
    library::RiffRow row{*found.value, {}};
    if (const auto history = store->HistoryOf(row.riff.notes); history.ok()) {
        row.practice = history.value.summary;
    }
    std::vector<std::int64_t> chosen;
    for (const library::KeptRiff& riff : ChosenRiffs()) {
        chosen.push_back(riff.id);
    }
    const std::optional<library::KeptRiff> current = CurrentRiff();
    filling_ = true;
    Model->Update(std::move(row));
    // New tags may add an entry to the tag box, and removed ones may take away the entry chosen
    // there.
    FillFilterLists();
    filling_ = false;
    // No ShowCurrent follows, unlike after the other calls: KeepEdits calls ReplaceRow, and
    // ShowCurrent itself begins with KeepEdits, so the details are left to whoever started the
    // change.
    ChooseRiffs(chosen, current ? std::optional(current->id) : std::nullopt);
    UpdateStatus();
}

// Puts together the status line: trouble with the library comes first, then the hint for an empty
// library, then the counts. news, if given, goes in front and lasts until the next update.
void TLibraryWindow::UpdateStatus(const QString& news) {
    TLibraryLink& link = owner_.Library();
    QString status;
    if (!link.Trouble().isEmpty()) {
        status = link.Trouble();
    } else if (Model->Kept() == 0) {
        status = QStringLiteral(
            "В библиотеке пока нет риффов: выберите строки в списке риффов и нажмите Ctrl+D "
            "(«В библиотеку»).");
    } else {
        status = QStringLiteral("Риффов в библиотеке: %1, показано: %2.")
                     .arg(Model->Kept())
                     .arg(Model->Shown());
        library::Library* store = link.Open(false);
        if (store != nullptr && store->IsReadOnly()) {
            status += QStringLiteral(" Только для чтения.");
        }
    }
    // Added to the hint for an empty library as well, so a file whose riffs are all damaged does
    // not look merely empty. Trouble with the library leaves it out.
    if (link.Trouble().isEmpty() && damaged_ > 0) {
        status += QStringLiteral(
                      " Не показаны испорченные риффы: %1 (их строки в файле библиотеки "
                      "— не строки риффов).")
                      .arg(damaged_);
    }
    if (!news.isEmpty()) {
        status = news + u' ' + status;
    }
    StatusLabel->setText(status);
}

// Sets what can be used now. Commands on one riff need a current row, copying and saving need a
// selection, and deletion, undo and editing also need a library that can be written.
void TLibraryWindow::UpdateCommands() {
    library::Library* store = owner_.Library().Open(false);
    const bool writable = store != nullptr && !store->IsReadOnly();
    const bool current = CurrentRiff().has_value();
    const bool chosen = Table->selectionModel()->hasSelection();
    PlayAction->setEnabled(current);
    PlayButton->setEnabled(current);
    StopAction->setEnabled(owner_.Preview->IsPlaying());
    PracticeAction->setEnabled(current);
    PracticeButton->setEnabled(current);
    VaryAction->setEnabled(current);
    VaryButton->setEnabled(current);
    CopyAction->setEnabled(chosen);
    CopyTabAction->setEnabled(chosen);
    for (QAction* action : SaveActions) {
        action->setEnabled(chosen);
    }
    DeleteAction->setEnabled(chosen && writable);
    DeleteButton->setEnabled(chosen && writable);
    UndoAction->setEnabled(!deleted_.empty() && writable);
    // Read-only rather than disabled, so the text can still be selected and copied.
    NoteEdit->setReadOnly(!(current && writable));
    TagsEdit->setReadOnly(!(current && writable));
}

void TLibraryWindow::PlayClick() {
    const std::optional<library::KeptRiff> riff = CurrentRiff();
    if (riff) {
        // kLibraryRow stands where a line number of the Main window's list would, so the preview
        // marks none of its lines.
        owner_.Preview->Play(kLibraryRow, riff->Line(), TuningOf(*riff));
    }
}

void TLibraryWindow::StopClick() {
    owner_.Preview->Stop();
}

void TLibraryWindow::PracticeClick() {
    if (const std::optional<library::KeptRiff> riff = CurrentRiff()) {
        KeepEdits();
        owner_.PracticeKeptRiff(*riff);
    }
}

void TLibraryWindow::VaryClick() {
    if (const std::optional<library::KeptRiff> riff = CurrentRiff()) {
        if (const std::optional<std::string> line = owner_.VaryKeptRiff(*riff)) {
            // The text before the first colon is shown as the variation's name. In a line without
            // a colon find gives npos, and substr then returns the whole line.
            UpdateStatus(QStringLiteral("В список риффов добавлена вариация %1.")
                             .arg(QString::fromStdString(line->substr(0, line->find(':')))));
        }
    }
}

void TLibraryWindow::CopyClick() {
    CopyRiffs(ChosenToCarry());
}

void TLibraryWindow::CopyTabClick() {
    CopyRiffsAsTab(ChosenToCarry());
}

// Removes the selected riffs and keeps them for UndoClick. Edits are written before the removal,
// so a riff brought back has the note and tags last typed.
void TLibraryWindow::DeleteClick() {
    KeepEdits();
    const std::vector<library::KeptRiff> chosen = ChosenRiffs();
    if (chosen.empty()) {
        return;
    }
    library::Library* store = Store(TLibraryLink::Doing::Remove);
    if (store == nullptr) {
        return;
    }
    const QModelIndex current = Table->selectionModel()->currentIndex();
    // Noted before the reload, since the row numbers change with the removal.
    const int row = current.isValid() ? current.row() : 0;
    std::vector<library::KeptRiff> removed;
    for (const library::KeptRiff& riff : chosen) {
        auto gone = store->Remove(riff.id);
        // A riff that is already gone counts as done and is passed over without a message. Any
        // other failure is told and ends the loop; riffs removed up to then can still be restored.
        if (!gone.ok() && gone.error != library::Problem::NoSuchRiff) {
            owner_.Library().Tell(TLibraryLink::Doing::Remove, gone);
            break;
        }
        if (gone.ok()) {
            removed.push_back(std::move(gone.value));
        }
    }
    if (!removed.empty()) {
        // One entry per deletion, however many riffs it took, so one undo brings the whole group
        // back.
        deleted_.push_back(removed);
    }
    // The riff in the fields may be among the deleted. Without this, Reload would begin by writing
    // edits to it.
    editing_.reset();
    Reload();
    // The riff after the deleted ones becomes current.
    if (Model->Shown() > 0) {
        // The same row number now holds the riff that followed: deleting row 4 of 10 leaves 9, and
        // min(4, 8) = 4. Deleting the last, row 9, gives min(9, 8) = 8, the new last one.
        const int next = std::min(row, Model->Shown() - 1);
        ChooseRiffs({Model->RowAt(next).riff.id}, Model->RowAt(next).riff.id);
        ShowCurrent();
    }
    // Comes last because Reload also sets the status, and would wipe the news.
    UpdateStatus(
        removed.empty()
            ? QString()
            : QStringLiteral("Удалено риффов: %1 (Ctrl+Z — вернуть).").arg(removed.size()));
}

// Restores the latest deletion; calling it again goes one deletion further back.
void TLibraryWindow::UndoClick() {
    if (deleted_.empty()) {
        return;
    }
    library::Library* store = Store(TLibraryLink::Doing::Restore);
    if (store == nullptr) {
        return;
    }
    std::vector<library::KeptRiff> left;
    std::vector<std::int64_t> restored;
    for (const library::KeptRiff& riff : deleted_.back()) {
        if (const library::Status status = store->Restore(riff); !status.ok()) {
            owner_.Library().Tell(TLibraryLink::Doing::Restore, status);
            left.push_back(riff);
        } else {
            restored.push_back(riff.id);
        }
    }
    // The entry goes once its riffs are back. If one of three failed, it stays holding that one,
    // and the next undo tries it again.
    if (left.empty()) {
        deleted_.pop_back();
    } else {
        deleted_.back() = std::move(left);
    }
    Reload();
    if (!restored.empty()) {
        // After the reload, since the restored riffs have no rows before it. Those hidden by the
        // filter are not selected.
        ChooseRiffs(restored, restored.front());
        ShowCurrent();
    }
    UpdateStatus(restored.empty() ? QString()
                                  : QStringLiteral("Возвращено риффов: %1.").arg(restored.size()));
}
