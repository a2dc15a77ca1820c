#include "shell/Unit1.h"

#include <QApplication>
#include <QPersistentModelIndex>
#include <QPointer>

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <limits>
#include <set>
#include <vector>

#include "formats/formats.h"
#include "gp4/song_file.h"
#include "musicxml/musicxml_file.h"
#include "riffs/beats.h"
#include "riffs/generator.h"
#include "riffs/notation.h"
#include "riffs/variation.h"
#include "saving/safe_writer.h"
#include "shell/Application.h"
#include "shell/DragFolder.h"
#include "shell/EventHook.h"
#include "shell/FormStyle.h"
#include "shell/LibraryLink.h"
#include "shell/LibraryWindow.h"
#include "shell/Practice.h"
#include "shell/Preview.h"
#include "shell/RiffList.h"
#include "shell/SaveDialog.h"
#include "shell/SaveReport.h"
#include "shell/ScopeExit.h"
#include "shell/Unit2.h"
#include "shell/Unit3.h"

TForm1* Form1 = nullptr;

namespace {

constexpr int kClientWidth = 649;
constexpr int kClientHeight = 265;
constexpr int kCountFieldMaxLength = 2;
constexpr int kMillisecondsPerRiff = 1000;
constexpr std::string_view kDraggedFormat = "mid";

// The words of the formats table are UTF-8.
QString TextOf(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

// "1 такт", "2 такта", "4 такта": the bar counts a style offers.
QString BarsText(int bars) {
    return QString::number(bars) + (bars == 1 ? QStringLiteral(" такт") : QStringLiteral(" такта"));
}

}  // namespace

TForm1::TForm1() {
    setWindowTitle(QStringLiteral("ТОКС (ver1.00) - Генератор *ых гитарных риффов."));
    // A dialog border: fixed size, a close button and no minimise or maximise.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(kClientWidth, kClientHeight);
    ApplyDialogFont(this);

    // Controls in the order the layout creates them.
    Label1 = MakeLabel(this, QStringLiteral("Количетсво нот:"), 8, 8, 82, 13);
    Label2 = MakeLabel(this, QStringLiteral("Кол-во раз:"), 8, 64, 58, 13);
    Label3 = MakeLabel(this, QStringLiteral("Прим.1(раз) ->1(сек)"), 8, 80, 103, 13);
    Button1 = MakeButton(this, QStringLiteral("Сгенерить"), 8, 96, 105, 25);

    ComboBox1 = new QComboBox(this);
    ComboBox1->setEditable(false);
    for (int notes = riffs::kMinNotes; notes <= riffs::kMaxNotes; ++notes) {
        ComboBox1->addItem(QString::number(notes));
    }
    ComboBox1->setCurrentIndex(7);
    Place(ComboBox1, 8, 24, 105, 21);

    Button2 = MakeButton(this, QStringLiteral("Очистить"), 128, 8, 121, 25);
    Button3 = MakeButton(this, TextOf(formats::Default().saveCommand), 8, 128, 105, 25);

    ListBox1 = new TRiffList(this);
    ListBox1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ListBox1->setSortingEnabled(false);
    ListBox1->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    ListBox1->setUniformItemSizes(true);
    Place(ListBox1, 128, 40, 513, 217);

    Edit1 = new QLineEdit(QStringLiteral("8"), this);
    Edit1->setMaxLength(kCountFieldMaxLength);
    Place(Edit1, 72, 56, 41, 21);

    Button4 = MakeButton(this, QStringLiteral("Выделить все"), 256, 8, 121, 25);
    Button5 = MakeButton(this, QStringLiteral("Снять выделениевсе"), 384, 8, 121, 25);

    SaveDialog1 = new TSaveDialog(this);
    library_ = std::make_unique<TLibraryLink>(this);

    QString settingsProblem;
    choice_ = LoadRiffChoice(&settingsProblem);
    if (!settingsProblem.isEmpty()) {
        // Once the window is up, and only this once.
        QTimer::singleShot(0, this, [this, settingsProblem] { ShowMessage(settingsProblem); });
    }
    ShowWhatTheNoteCountDoes();
    CreateRiffListActions();
    SetTabOrder();
    WireEvents();
    CreatePreview();
    CreateLibraryActions();
    AddRiffListActions(ListMenu);
}

TForm1::~TForm1() {
    // Both tell the library what they hold before it goes.
    delete LibraryWindow;
    delete PracticeWindow;  // plays through the preview's renderer
    delete Preview;
    delete SaveDialog1;
    // dragFolder_ goes with the window, and the dragged files with it.
}

// The cast is unchecked and holds because the constructor puts a TRiffList in ListBox1. Replacing
// the list with a plain QListWidget would break every caller.
TRiffList* TForm1::RiffList() const {
    return static_cast<TRiffList*>(ListBox1);
}

void TForm1::CreateRiffListActions() {
    CopyAction = new QAction(QStringLiteral("Копировать"), this);
    CopyAction->setShortcut(QKeySequence::Copy);
    // Shown in the menu; the list itself answers the key.
    CopyAction->setShortcutContext(Qt::WidgetShortcut);
    CopyAction->setShortcutVisibleInContextMenu(true);
    CopyTabAction = new QAction(QStringLiteral("Копировать как табулатуру"), this);
    for (const formats::Format& format : formats::All()) {
        if (&format != &formats::Default()) {
            SaveAsCommands.push_back({&format, new QAction(TextOf(format.saveCommand), this)});
        }
    }
}

QAction* TForm1::SaveAsAction(std::string_view formatId) const {
    for (const SaveAsCommand& command : SaveAsCommands) {
        if (command.format->id == formatId) {
            return command.action;
        }
    }
    return nullptr;
}

void TForm1::AddRiffListActions(QMenu* menu) {
    if (!menu->isEmpty()) {
        menu->addSeparator();
    }
    menu->addAction(CopyAction);
    menu->addAction(CopyTabAction);
    for (const SaveAsCommand& command : SaveAsCommands) {
        menu->addAction(command.action);
    }
}

// Qt sets the order in pairs, so the loop links each control to the one before it: Button1 to
// ComboBox1, ComboBox1 to Button2, and so on. The pairs must be linked from first to last for the
// chain to come out whole.
void TForm1::SetTabOrder() {
    QWidget* const order[] = {Button1,  ComboBox1, Button2, Button3,
                              ListBox1, Edit1,     Button4, Button5};
    for (std::size_t i = 1; i < std::size(order); ++i) {
        setTabOrder(order[i - 1], order[i]);
    }
    Button1->setFocus();
}

void TForm1::WireEvents() {
    auto wire = [this](QPushButton* button, void (TForm1::*handler)(QObject*)) {
        connect(button, &QPushButton::clicked, this,
                [this, button, handler] { Application->Guard([&] { (this->*handler)(button); }); });
    };
    wire(Button1, &TForm1::Button1Click);
    wire(Button2, &TForm1::Button2Click);
    wire(Button3, &TForm1::Button3Click);
    wire(Button4, &TForm1::Button4Click);
    wire(Button5, &TForm1::Button5Click);
    // Enter in the count field generates, as the button next to it does.
    connect(Edit1, &QLineEdit::returnPressed, this,
            [this] { Application->Guard([this] { Button1Click(Edit1); }); });
    auto wireAction = [this](QAction* action, void (TForm1::*handler)(QObject*)) {
        connect(action, &QAction::triggered, this,
                [this, action, handler] { Application->Guard([&] { (this->*handler)(action); }); });
    };
    wireAction(CopyAction, &TForm1::CopyClick);
    wireAction(CopyTabAction, &TForm1::CopyTabClick);
    for (const SaveAsCommand& command : SaveAsCommands) {
        connect(command.action, &QAction::triggered, this,
                [this, action = command.action, format = command.format] {
                    Application->Guard([&] { SaveAsClick(action, *format); });
                });
    }
    RiffList()->FilesForDrag = [this](const QStringList& lines) {
        return WriteDragFiles(CarryLines(lines));
    };
    RiffList()->ScoreOfLine = [this](const QString& line) {
        const std::string score =
            musicxml::ScoreOfLine(line.toStdString(), riffs::kQuartersPerMinute, Tuning());
        return QByteArray(score.data(), static_cast<qsizetype>(score.size()));
    };
    RiffList()->DragFinished = [this] { Application->Guard([this] { ReportDragFailures(); }); };
    Edit1->installEventFilter(this);
}

// Passes key releases in the count field to Edit1KeyUp. The event then goes on to the base class,
// so the field still handles the key itself. The handler takes the key by reference, but here that
// is a local copy, and changing it has no effect on the event.
bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Edit1 && event->type() == QEvent::KeyRelease) {
        auto* keyEvent = static_cast<QKeyEvent*>(event);
        // A held key sends repeated releases; only the final, real one triggers the clean-up of
        // the text.
        if (!keyEvent->isAutoRepeat()) {
            auto key = static_cast<std::uint16_t>(keyEvent->nativeVirtualKey());
            const Qt::KeyboardModifiers shift = keyEvent->modifiers();
            Application->Guard([&] { Edit1KeyUp(Edit1, key, shift); });
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TForm1::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Show where the focus is from the start, not only after the first Tab;
    // Qt clears this mark whenever a window is shown.
    setAttribute(Qt::WA_KeyboardFocusChange);
    // Centres on the first show only, so a window hidden and shown again stays where the user
    // moved it.
    if (!centred_) {
        centred_ = true;
        CenterOnScreen(this);
        CenterAgainWhenFramed(this);
    }
}

void TForm1::closeEvent(QCloseEvent* event) {
    // A close asked for while riffs are being made is carried out once the
    // run is over, so the run never loses its window halfway.
    if (generating_) {
        closeAfterGenerating_ = true;
        event->ignore();
        return;
    }
    Preview->Stop();
    if (PracticeWindow != nullptr) {
        PracticeWindow->close();
    }
    if (LibraryWindow != nullptr) {
        LibraryWindow->close();
    }
    QWidget::closeEvent(event);
}

void TForm1::ShowMessage(const QString& text) {
    Application->Services().ShowMessage(this, Application->Title(), text);
}

// The two lists are reported separately, so a save that has both failed files and unflushed
// folders shows two messages, failures first. Empty lists show nothing, which lets callers pass
// their results without checking them.
void TForm1::ReportFailedWrites(const std::vector<FailedWrite>& failures,
                                const std::vector<saving::UnflushedFolder>& unflushed) {
    if (!failures.empty()) {
        const SaveFailureMessage report = SaveFailureReport(failures);
        Application->Services().ShowDetailedMessage(this, Application->Title(), report.text,
                                                    report.details);
    }
    if (!unflushed.empty()) {
        Application->Services().ShowMessage(this, Application->Title(),
                                            UnflushedFoldersReport(unflushed));
    }
}

// RiffNumber is 0 when the window is constructed, and the constructor does not call this. Without
// this call the first line would be numbered 0.
void TForm1::FormCreate(QObject* /*Sender*/) {
    RiffNumber = 1;
}

void TForm1::Button1Click(QObject* /*Sender*/) {
    const riffs::RiffCount count = riffs::ParseRiffCount(Edit1->text().toStdString());
    if (count.status == riffs::RiffCount::Status::Empty) {
        ShowMessage(QStringLiteral("Укажите кол-во риффов."));
        return;
    }
    if (count.status == riffs::RiffCount::Status::NotDigits) {
        ShowMessage(QStringLiteral("Неправильный формат данных <кол-во риффов>."));
        return;
    }

    // Making riffs stops whatever plays, the practice too: the windows are
    // disabled for the whole run, so nothing could stop it meanwhile.
    Preview->Stop();
    if (PracticeWindow != nullptr) {
        PracticeWindow->Stop();
    }
    Platform& platform = Application->Services();
    generating_ = true;
    // Disabling the window takes the keyboard focus away; it goes back where
    // it was once the window is enabled again, so a second Enter generates
    // again.
    const QPointer<QWidget> focused = QApplication::focusWidget();
    setEnabled(false);
    Form2->ShowOver(this);
    const ScopeExit restore([&] {
        // Clicks and keys that arrived during the run reach the still
        // disabled window now and are dropped there.
        platform.DiscardPendingInput();
        setEnabled(true);
        Form2->hide();
        if (focused && isAncestorOf(focused)) {
            focused->setFocus(Qt::OtherFocusReason);
        }
        generating_ = false;
        if (closeAfterGenerating_) {
            closeAfterGenerating_ = false;
            QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
        } else if (ListBox1->count() > 0) {
            // Riffs to hear now exist: the audio is made ready meanwhile, so
            // the first play is as quick as the later ones.
            QMetaObject::invokeMethod(
                this, [this] { Preview->Prepare(); }, Qt::QueuedConnection);
        }
    });

    Form2->ProgressBar1->SetMin(0);
    Form2->ProgressBar1->SetMax(count.value - 1);

    // In the chosen style: the classic one counts its riffs in notes, the
    // others in bars.
    const int notes = ComboBox1->currentText().toInt();
    riffs::RunGenerator generator(riffs::SharedRandomSource(), choice_.Recipe(notes));
    for (int i = 1; i <= count.value; ++i) {
        const auto seed = static_cast<std::uint32_t>(platform.NowSeconds());
        const std::string line = riffs::RiffLine(RiffNumber, generator.DrawRiff(seed));
        ListBox1->addItem(QString::fromStdString(line));
        // How it was made, beside it: a riff in bars counts no notes.
        LineOrigin made = GeneratedOrigin(
            seed, i,
            riffs::IsCountedInBars(*choice_.style) ? std::nullopt : std::optional<int>(notes));
        made.recipe = choice_;
        SetLineOrigin(*ListBox1->item(ListBox1->count() - 1), made);
        ListBox1->scrollToBottom();
        ++RiffNumber;
        platform.Wait(kMillisecondsPerRiff);
        Form2->ProgressBar1->SetPosition(i - 1);
    }
}

void TForm1::Button2Click(QObject* /*Sender*/) {
    Preview->Stop();  // its line is going
    ListBox1->clear();
    RiffNumber = 1;
}

bool TForm1::AskWhereToSaveSelection(const formats::Format& format) {
    if (ListBox1->count() == 0) {
        ShowMessage(QStringLiteral("Нет риффов."));
        return false;
    }
    if (ListBox1->selectedItems().isEmpty()) {
        ShowMessage(QStringLiteral("Нет выбранных риффов."));
        return false;
    }
    return AskWhereToSave(format);
}

bool TForm1::AskWhereToSave(const formats::Format& format) {
    // A format without a title of its own keeps the plain dialog, which
    // takes the chosen name whole.
    const bool named = !format.dialogTitle.empty();
    SaveDialog1->Title = TextOf(format.dialogTitle);
    SaveDialog1->Filters = named ? QStringList{TextOf(format.dialogFiles) + QStringLiteral(" (*") +
                                                   TextOf(format.extension) + ')',
                                               QStringLiteral("Все файлы (*)")}
                                 : QStringList();
    SaveDialog1->Extension = named ? TextOf(format.extension) : QString();
    return SaveDialog1->Execute();
}

void TForm1::Button3Click(QObject* /*Sender*/) {
    if (!AskWhereToSaveSelection(formats::Default())) {
        return;
    }

    Form3->BeginBatch();
    for (int row = 0; row < ListBox1->count(); ++row) {
        const QListWidgetItem* item = ListBox1->item(row);
        if (!item->isSelected()) {
            continue;
        }
        const std::string line = item->text().toStdString();
        // A classic riff's header and trailer, in the tuning; a riff in bars
        // brings a header of its bars.
        Form3->SetSongParts(gp4::SongPartsOf(line, Tuning()));
        CurrentRiffName = QString::fromStdString(riffs::RiffNameOf(line));
        Form3->Button1Click(Form2);
    }
    Form3->WriteBatch();

    // Every riff that could be saved was; say which could not, and why.
    ReportFailedWrites(Form3->FailedWrites, Form3->Unflushed);
}

void TForm1::Button4Click(QObject* /*Sender*/) {
    ListBox1->selectAll();
}

// Deselects row by row and leaves the current line as it is, so Space and the play command still
// have a line to act on.
void TForm1::Button5Click(QObject* /*Sender*/) {
    if (ListBox1->count() == 0) {
        return;
    }
    for (int row = 0; row < ListBox1->count(); ++row) {
        ListBox1->item(row)->setSelected(false);
    }
}

// Removes everything but the digits 0 to 9 once a key is released, so "4x" becomes "4". The key
// itself is not looked at; the whole text is checked, which also covers text that was pasted by
// keyboard.
void TForm1::Edit1KeyUp(QObject* /*Sender*/, std::uint16_t& /*Key*/,
                        Qt::KeyboardModifiers /*Shift*/) {
    const QString text = Edit1->text();
    if (text.isEmpty()) {
        return;
    }
    QString digits;
    for (const QChar c : text) {
        if (c >= u'0' && c <= u'9') {
            digits += c;
        }
    }
    // The text is set only when something was removed. Setting it moves the cursor to the end, so
    // doing it every time would make editing in the middle impossible.
    if (digits != text) {
        Edit1->setText(digits);
    }
}

void TForm1::CopyClick(QObject* /*Sender*/) {
    RiffList()->CopySelection();
}

void TForm1::CopyTabClick(QObject* /*Sender*/) {
    RiffList()->CopySelectionAsTab(Tuning());
}

void TForm1::SaveAsClick(QObject* /*Sender*/, const formats::Format& format) {
    if (!AskWhereToSaveSelection(format)) {
        return;
    }
    WriteRiffFiles(CarryLines(RiffList()->SelectedLines()), format);
}

std::vector<CarriedRiff> TForm1::CarryLines(const QStringList& lines) const {
    std::vector<CarriedRiff> riffs;
    for (const QString& text : lines) {
        const std::string line = text.toStdString();
        riffs.push_back({line, &Tuning(), riffs::RiffNameOf(line)});
    }
    return riffs;
}

void TForm1::SaveRiffs(const std::vector<CarriedRiff>& riffs, const formats::Format& format,
                       QWidget* over) {
    if (riffs.empty()) {
        Application->Services().ShowMessage(over, Application->Title(),
                                            QStringLiteral("Нет выбранных риффов."));
        return;
    }
    if (AskWhereToSave(format)) {
        WriteRiffFiles(riffs, format);
    }
}

void TForm1::WriteRiffFiles(const std::vector<CarriedRiff>& riffs, const formats::Format& format) {
    // These files are small and written together, so the disk is asked to
    // flush the folder once rather than once a file.
    const std::filesystem::path chosen(SaveDialog1->FileName.toStdU16String());
    std::vector<saving::FileToWrite> files;
    for (const CarriedRiff& riff : riffs) {
        const formats::FileOptions options{.tempo = riffs::kQuartersPerMinute,
                                           .tuning = riff.tuning};
        files.push_back({saving::TargetPath(chosen, riff.fileName, format.extension),
                         format.bytesOf(riff.line, options)});
    }
    const saving::WriteResults results = saving::WriteFilesSafely(files);
    std::vector<FailedWrite> failures;
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (results.errors[i]) {
            failures.push_back({files[i].target, results.errors[i]});
        }
    }

    // Every riff that could be saved was; say which could not, and why.
    ReportFailedWrites(failures, results.unflushed);
}

QString TForm1::DragFolder() const {
    return dragFolder_ ? dragFolder_->path() : QString();
}

QList<QUrl> TForm1::WriteDragFiles(const std::vector<CarriedRiff>& riffs) {
    dragFailures_.clear();
    if (!dragFolder_) {
        auto folder = std::make_unique<QTemporaryDir>(DragFolderTemplate(QDir::tempPath()));
        if (folder->isValid()) {
            dragLock_ = std::make_unique<DragFolderLock>(folder->path());
            dragFolder_ = std::move(folder);
        }
    }
    const std::filesystem::path folder =
        dragFolder_ ? std::filesystem::path(dragFolder_->path().toStdU16String())
                    : std::filesystem::path(QDir::tempPath().toStdU16String());

    // Dragged riffs go as MIDI files, which file managers, the desktop and
    // DAWs all take.
    const formats::Format& dragged = *formats::Find(kDraggedFormat);
    QList<QUrl> files;
    std::set<std::string> names;
    for (const CarriedRiff& riff : riffs) {
        const std::string& line = riff.line;
        const std::string& name = riff.fileName;
        const formats::FileOptions options{.tempo = riffs::kQuartersPerMinute,
                                           .tuning = riff.tuning};
        std::filesystem::path target = folder;
        target /= std::filesystem::path(
            std::u8string(name.begin(), name.end()) +
            std::u8string(dragged.extension.begin(), dragged.extension.end()));
        if (!dragFolder_) {
            dragFailures_.push_back({target, std::make_error_code(std::errc::io_error)});
            continue;
        }
        // A riff dragged again overwrites its earlier file.
        if (const std::error_code error =
                saving::WriteFileSafely(target, dragged.bytesOf(line, options))) {
            dragFailures_.push_back({target, error});
        } else if (names.insert(name).second) {
            files << QUrl::fromLocalFile(QString::fromStdU16String(target.u16string()));
        }
    }
    return files;
}

void TForm1::ReportDragFailures() {
    if (!dragFailures_.empty()) {
        // The list is emptied before the message is shown, because events can go on while a
        // message is open and another drag would change dragFailures_. The clear() is needed since
        // a moved-from vector is not guaranteed to be empty.
        const std::vector<FailedWrite> failures = std::move(dragFailures_);
        dragFailures_.clear();
        ReportFailedWrites(failures);
    }
}

void TForm1::CreatePreview() {
    Preview = new TRiffPreview(this);
    // The line that plays, or is being made ready to, is shown in bold.
    Preview->PlayingRowChanged = [this, marked = QPersistentModelIndex()](int row) mutable {
        if (marked.isValid()) {
            if (QListWidgetItem* item = ListBox1->item(marked.row())) {
                item->setData(Qt::FontRole, QVariant());
            }
        }
        marked = QPersistentModelIndex();
        if (QListWidgetItem* item = ListBox1->item(row)) {
            QFont bold = ListBox1->font();
            bold.setBold(true);
            item->setFont(bold);
            marked = ListBox1->model()->index(row, 0);
        }
    };

    ListMenu = new QMenu(ListBox1);
    PlayAction = ListMenu->addAction(QStringLiteral("Прослушать"));
    StopAction = ListMenu->addAction(QStringLiteral("Остановить"));
    ListMenu->addSeparator();
    LoopAction = ListMenu->addAction(QStringLiteral("Повторять по кругу"));
    LoopAction->setCheckable(true);
    ListMenu->addSeparator();
    PracticeAction = ListMenu->addAction(QStringLiteral("Практика…"));
    PracticeAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    PracticeAction->setShortcutContext(Qt::WindowShortcut);
    PracticeAction->setShortcutVisibleInContextMenu(true);
    addAction(PracticeAction);  // the key works wherever the focus is in the window
    TuningAction = ListMenu->addAction(QStringLiteral("Строй, лад и ритм…"));
    TuningAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_T));
    TuningAction->setShortcutContext(Qt::WindowShortcut);
    TuningAction->setShortcutVisibleInContextMenu(true);
    addAction(TuningAction);

    auto guarded = [this](void (TForm1::*handler)(QObject*), QObject* sender) {
        return [this, handler, sender] { Application->Guard([&] { (this->*handler)(sender); }); };
    };
    connect(PlayAction, &QAction::triggered, this, guarded(&TForm1::PlayRiffClick, PlayAction));
    connect(StopAction, &QAction::triggered, this, guarded(&TForm1::StopRiffClick, StopAction));
    connect(LoopAction, &QAction::toggled, this,
            [this](bool checked) { Preview->SetLoop(checked); });
    connect(PracticeAction, &QAction::triggered, this,
            guarded(&TForm1::PracticeClick, PracticeAction));
    connect(TuningAction, &QAction::triggered, this, guarded(&TForm1::TuningClick, TuningAction));
    // One sound at a time: a line played from the list ends the practice.
    Preview->StartingToPlay = [this] {
        if (PracticeWindow != nullptr) {
            PracticeWindow->Stop();
        }
    };
    // The Practice window shows the current line while it is open.
    connect(ListBox1, &QListWidget::currentRowChanged, this, [this](int row) {
        if (PracticeWindow != nullptr && PracticeWindow->isVisible()) {
            const QListWidgetItem* item = ListBox1->item(row);
            Application->Guard([&] {
                PracticeWindow->ShowRiff(row, item ? item->text().toStdString() : std::string(),
                                         Tuning(), StyleOf(item));
            });
        }
    });
    connect(ListBox1, &QListWidget::itemDoubleClicked, this,
            guarded(&TForm1::ListBox1DblClick, ListBox1));

    ListBox1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ListBox1, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        Application->Guard([&] { ListBox1ContextPopup(ListBox1, pos); });
    });
    ListBox1->installEventFilter(new EventHook(this, [this](QObject*, QEvent* event) {
        if (event->type() != QEvent::KeyPress) {
            return false;
        }
        auto* keyEvent = static_cast<QKeyEvent*>(event);
        int key = keyEvent->key();
        const Qt::KeyboardModifiers shift = keyEvent->modifiers();
        Application->Guard([&] { ListBox1KeyDown(ListBox1, key, shift); });
        return key == 0;
    }));
    // The right button makes the line under it current for the menu and
    // leaves the selection, which the save command works on, as it was.
    ListBox1->viewport()->installEventFilter(new EventHook(this, [this](QObject*, QEvent* event) {
        if (event->type() != QEvent::MouseButtonPress &&
            event->type() != QEvent::MouseButtonDblClick) {
            return false;
        }
        const auto* mouseEvent = static_cast<QMouseEvent*>(event);
        if (mouseEvent->button() != Qt::RightButton) {
            return false;
        }
        if (QListWidgetItem* item = ListBox1->itemAt(mouseEvent->position().toPoint())) {
            ListBox1->setCurrentItem(item, QItemSelectionModel::NoUpdate);
        }
        return true;
    }));
}

void TForm1::keyPressEvent(QKeyEvent* event) {
    // Esc stops the riff wherever the focus is in the window.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        Application->Guard([&] { StopRiffClick(this); });
        return;
    }
    QWidget::keyPressEvent(event);
}

void TForm1::ListBox1DblClick(QObject* Sender) {
    PlayRiffClick(Sender);
}

void TForm1::ListBox1KeyDown(QObject* Sender, int& Key, Qt::KeyboardModifiers Shift) {
    // Ctrl+Space and Shift with the keys keep their meaning for the selection;
    // Enter on the keypad counts as Enter.
    if ((Shift & ~Qt::KeypadModifier) != Qt::NoModifier) {
        return;
    }
    switch (Key) {
        case Qt::Key_Space:
            if (Preview->IsPlaying() && Preview->PlayingRow() == ListBox1->currentRow()) {
                StopRiffClick(Sender);
            } else {
                PlayRiffClick(Sender);
            }
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            PlayRiffClick(Sender);
            break;
        case Qt::Key_Escape:
            StopRiffClick(Sender);
            break;
        default:
            // Returns rather than breaks, so Key stays non-zero and the list handles the key
            // itself.
            return;
    }
    Key = 0;
}

void TForm1::ListBox1ContextPopup(QObject* /*Sender*/, const QPoint& MousePos) {
    // The line under the pointer becomes current, as in any list; the
    // selection that the save command uses stays as it is.
    if (QListWidgetItem* item = ListBox1->itemAt(MousePos)) {
        ListBox1->setCurrentItem(item, QItemSelectionModel::NoUpdate);
    }
    // The states are worked out each time the menu opens, since the current line and the playing
    // state may have changed since the last time.
    PlayAction->setEnabled(ListBox1->currentItem() != nullptr);
    PracticeAction->setEnabled(true);
    StopAction->setEnabled(Preview->IsPlaying());
    // popup() returns at once; the chosen command arrives later through its action's signal.
    ListMenu->popup(ListBox1->viewport()->mapToGlobal(MousePos));
}

void TForm1::PlayRiffClick(QObject* /*Sender*/) {
    const QListWidgetItem* item = ListBox1->currentItem();
    if (item == nullptr) {
        return;
    }
    Preview->Play(ListBox1->currentRow(), item->text().toStdString(), Tuning());
}

void TForm1::StopRiffClick(QObject* /*Sender*/) {
    Preview->Stop();
}

void TForm1::TuningClick(QObject* /*Sender*/) {
    TTuningDialog dialog(this, choice_);
    // The dialog starts from the current choice, and nothing is changed or stored unless it is
    // accepted.
    if (dialog.exec() == QDialog::Accepted) {
        SetChoice(dialog.Choice());
    }
}

void TForm1::SetChoice(const RiffChoice& choice) {
    choice_ = choice;
    ShowWhatTheNoteCountDoes();
    // The program goes on with the choice even when it cannot be kept.
    QString problem;
    if (StoreRiffChoice(choice_, &problem)) {
        choiceNotKeptTold_ = false;
    } else if (!choiceNotKeptTold_) {
        choiceNotKeptTold_ = true;
        ShowMessage(problem);
    }
    if (PracticeWindow != nullptr) {
        const QListWidgetItem* item = ListBox1->currentItem();
        PracticeWindow->ShowRiff(ListBox1->currentRow(),
                                 item != nullptr ? item->text().toStdString() : std::string(),
                                 Tuning(), StyleOf(item));
    }
}

const riffs::Style* TForm1::StyleOf(const QListWidgetItem* item) const {
    if (item == nullptr) {
        return nullptr;
    }
    if (const std::optional<LineOrigin> made = LineOriginOf(*item)) {
        return made->recipe.style;
    }
    return riffs::ReadRiff(item->text().toStdString(), Tuning()).inBars ? choice_.style : nullptr;
}

void TForm1::ShowWhatTheNoteCountDoes() {
    // The list keeps its place and its value, which holds again in the
    // classic style; in any other the riff's length is its bars.
    const bool inBars = riffs::IsCountedInBars(*choice_.style);
    ComboBox1->setEnabled(!inBars);
    ComboBox1->setToolTip(
        inBars ? QStringLiteral("Стиль «%1»: длина риффа — %2, а не число нот.\n«Количетсво нот:» "
                                "действует только в классическом стиле (Ctrl+T, «Строй, лад и "
                                "ритм…»).")
                     .arg(TextOf(choice_.style->caption), BarsText(choice_.bars))
               : QString());
}

void TForm1::PracticeClick(QObject* /*Sender*/) {
    const QListWidgetItem* item = ListBox1->currentItem();
    OpenPractice(ListBox1->currentRow(),
                 item != nullptr ? item->text().toStdString() : std::string(), Tuning(),
                 StyleOf(item));
}

void TForm1::OpenPractice(int row, const std::string& line, const riffs::Tuning& tuning,
                          const riffs::Style* style) {
    if (PracticeWindow == nullptr) {
        PracticeWindow = new TPracticeWindow(this, Preview);
        WirePracticeWindow();
    }
    PracticeWindow->ShowRiff(row, line, tuning, style);
    if (!PracticeWindow->isVisible() && !PracticeWindow->testAttribute(Qt::WA_Moved)) {
        // The first time: sized to its riff and whole on the screen, at its
        // foot, where it covers none of the Main window's controls but the
        // list (centred when that is free, else to one side). Later it opens
        // where the user left it.
        PracticeWindow->ensurePolished();
        PracticeWindow->adjustSize();
        // Its frame: its own where the system tells it before the window
        // shows (Windows does, and a resizable window with more buttons has
        // a wider one than the Main window's), else the Main window's, as
        // the window manager frames both alike.
        PracticeWindow->winId();
        const QWindow* main = windowHandle();
        const QWindow* own = PracticeWindow->windowHandle();
        QMargins frame = main != nullptr ? main->frameMargins() : QMargins();
        if (own != nullptr) {
            const QMargins told = own->frameMargins();
            frame = QMargins(std::max(frame.left(), told.left()), std::max(frame.top(), told.top()),
                             std::max(frame.right(), told.right()),
                             std::max(frame.bottom(), told.bottom()));
        }
        const QRect available = screen()->availableGeometry();
        QRect outer(QPoint(), PracticeWindow->size().grownBy(frame));
        outer.setWidth(std::min(outer.width(), available.width()));
        outer.setHeight(std::min(outer.height(), available.height()));
        std::vector<QRect> controls;
        for (const QWidget* control : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (control != ListBox1 && !control->isWindow() && control->isVisible()) {
                controls.emplace_back(mapToGlobal(control->geometry().topLeft()), control->size());
            }
        }
        const auto covered = [&controls](const QRect& place) {
            long long area = 0;
            for (const QRect& control : controls) {
                const QRect common = control.intersected(place);
                area += static_cast<long long>(common.width()) * common.height();
            }
            return area;
        };
        QRect best;
        long long leastCovered = -1;
        for (const int x : {available.center().x() - outer.width() / 2,
                            available.right() + 1 - outer.width(), available.left()}) {
            QRect place = outer;
            place.moveTopLeft(QPoint(x, available.bottom() + 1 - outer.height()));
            const long long area = covered(place);
            if (leastCovered < 0 || area < leastCovered) {
                best = place;
                leastCovered = area;
            }
        }
        // The size is the window's own; the place is its frame's, which the
        // window manager keeps (a client position would be moved down by the
        // title bar, off the foot of the screen).
        PracticeWindow->resize(best.marginsRemoved(frame).size());
        PracticeWindow->move(best.topLeft());
    }
    PracticeWindow->show();
    PracticeWindow->raise();
    PracticeWindow->activateWindow();
    PracticeWindow->PlayButton->setFocus();
}

namespace {

// Why a line cannot be varied, in the window's words. The token is the
// line's own text: cut short and without control characters.
QString VariationProblemText(const riffs::VariationProblem& problem) {
    using Kind = riffs::VariationProblem::Kind;
    QString token = QString::fromStdString(problem.text);
    for (QChar& c : token) {
        if (c.category() == QChar::Other_Control) {
            c = u'?';
        }
    }
    if (token.size() > 40) {
        token = token.left(40) + QStringLiteral("…");
    }
    QString why;
    switch (problem.kind) {
        case Kind::NoChord:
            why = QStringLiteral("в нём нет ни одного аккорда");
            break;
        case Kind::UnknownToken:
            why = QStringLiteral("непонятная запись «%1» (%2-я по счёту)")
                      .arg(token)
                      .arg(problem.token);
            break;
        case Kind::TooManyNotes:
            why = QStringLiteral("в строке классических нот их больше %1").arg(riffs::kMaxNotes);
            break;
        case Kind::TooManyBars:
            why = QStringLiteral("в нём больше %1 тактов").arg(riffs::kMostBarsOfALine);
            break;
        case Kind::MisplacedBarLine:
            why = QStringLiteral("тактовая черта (%1-я запись по счёту) стоит не в конце такта")
                      .arg(problem.token);
            break;
        case Kind::NothingToChange:
            why = QStringLiteral("в нём нечего изменить так, чтобы его можно было сыграть");
            break;
    }
    return QStringLiteral("Вариацию этого риффа сделать нельзя: %1.").arg(why);
}

// The notes of a line: what follows "RiffN: ", as the line has it.
std::string NotesOfLine(const std::string& line) {
    const std::size_t colon = line.find(':');
    if (colon == std::string::npos) {
        return line;
    }
    const std::size_t start =
        colon + 1 < line.size() && line[colon + 1] == ' ' ? colon + 2 : colon + 1;
    return line.substr(start);
}

const riffs::Tuning& TuningOfKept(const library::KeptRiff& riff) {
    const riffs::Tuning* tuning = riffs::FindTuning(riff.tuning);
    return tuning != nullptr ? *tuning : riffs::StandardTuning();
}

// The choice a kept riff was made in, as far as this program knows it.
RiffChoice ChoiceOfKept(const library::KeptRiff& riff) {
    RiffChoice choice;
    choice.tuning = &TuningOfKept(riff);
    if (const riffs::Scale* scale = riffs::FindScale(riff.scale)) {
        choice.scale = scale;
    }
    if (const int key = riffs::FindKey(riff.key); key >= 0) {
        choice.key = key;
    }
    if (const riffs::Style* style = riffs::FindStyle(riff.style)) {
        choice.style = style;
    }
    if (riff.bars && riffs::IsBarCount(*riff.bars)) {
        choice.bars = *riff.bars;
    }
    return choice;
}

}  // namespace

void TForm1::CreateLibraryActions() {
    ListMenu->addSeparator();
    const auto add = [this](const QString& caption, const QKeySequence& key,
                            void (TForm1::*handler)(QObject*)) {
        QAction* action = ListMenu->addAction(caption);
        action->setShortcut(key);
        // The keys work wherever the focus is in the window.
        action->setShortcutContext(Qt::WindowShortcut);
        action->setShortcutVisibleInContextMenu(true);
        addAction(action);
        connect(action, &QAction::triggered, this,
                [this, action, handler] { Application->Guard([&] { (this->*handler)(action); }); });
        return action;
    };
    VaryAction =
        add(QStringLiteral("Вариация"), QKeySequence(Qt::CTRL | Qt::Key_R), &TForm1::VaryClick);
    KeepAction =
        add(QStringLiteral("В библиотеку"), QKeySequence(Qt::CTRL | Qt::Key_D), &TForm1::KeepClick);
    LibraryAction = add(QStringLiteral("Библиотека…"), QKeySequence(Qt::CTRL | Qt::Key_L),
                        &TForm1::LibraryClick);
}

void TForm1::WirePracticeWindow() {
    PracticeWindow->SettingsOfRiff = [this](const std::string& line,
                                            const sound::PracticeSettings& current) {
        return library_->RecallSettings(line, current);
    };
    PracticeWindow->SettingsUsed = [this](const std::string& line,
                                          const sound::PracticeSettings& settings, bool played) {
        library_->RememberSettings(line, settings, played);
    };
    PracticeWindow->TakeEnded = [this](const library::Take& take) {
        if (library_->LogTake(take) && LibraryWindow != nullptr && LibraryWindow->isVisible()) {
            LibraryWindow->Reload();
        }
    };
    PracticeWindow->KeepRiff = [this](int row, const std::string& line) -> QString {
        std::optional<std::int64_t> kept;
        if (const QListWidgetItem* item = ListBox1->item(row);
            item != nullptr && item->text().toStdString() == line) {
            kept = KeepItem(*item);
        } else if (practiceKept_ && practiceKept_->Line() == line) {
            kept = library_->Keep(*practiceKept_);
        } else {
            QListWidgetItem unknown(QString::fromStdString(line));
            kept = KeepItem(unknown);
        }
        if (!kept) {
            return QString();
        }
        if (LibraryWindow != nullptr && LibraryWindow->isVisible()) {
            LibraryWindow->Reload();
        }
        return QStringLiteral("Рифф в библиотеке.");
    };
}

void TForm1::PracticeKeptRiff(const library::KeptRiff& riff) {
    practiceKept_ = riff;
    OpenPractice(-1, riff.Line(), TuningOfKept(riff), riffs::FindStyle(riff.style));
}

library::KeptRiff TForm1::KeptRiffOf(const QListWidgetItem& item) const {
    const std::string line = item.text().toStdString();
    const std::optional<LineOrigin> made = LineOriginOf(item);
    // What it was made in; a line of unknown making, what is chosen now.
    const RiffChoice& recipe = made ? made->recipe : choice_;
    library::KeptRiff riff;
    riff.name = riffs::RiffNameOf(line);
    riff.notes = NotesOfLine(line);
    riff.tuning = std::string(Tuning().id);
    riff.scale = std::string(recipe.scale->id);
    riff.key = std::string(riffs::kNoteNames[static_cast<std::size_t>(recipe.key)]);
    riff.style = std::string(recipe.style->id);
    if (riffs::IsCountedInBars(*recipe.style)) {
        riff.bars = recipe.bars;
    }
    riff.keptAt = Application->Services().NowSeconds();
    if (made) {
        riff.origin = made->origin;
    }
    return riff;
}

std::optional<std::int64_t> TForm1::KeepItem(const QListWidgetItem& item) {
    library::KeptRiff riff = KeptRiffOf(item);
    // A variation of a riff kept before or after it was made belongs to it.
    if (riff.origin.variationStep && !riff.origin.parentId) {
        riff.origin.parentId = library_->KeptIdOf(riff.origin.parentNotes, riff.tuning);
    }
    return library_->Keep(riff);
}

void TForm1::KeepClick(QObject* /*Sender*/) {
    if (ListBox1->count() == 0) {
        ShowMessage(QStringLiteral("Нет риффов."));
        return;
    }
    std::vector<const QListWidgetItem*> chosen;
    for (int row = 0; row < ListBox1->count(); ++row) {
        if (ListBox1->item(row)->isSelected()) {
            chosen.push_back(ListBox1->item(row));
        }
    }
    if (chosen.empty()) {
        ShowMessage(QStringLiteral("Нет выбранных риффов."));
        return;
    }
    std::vector<std::int64_t> kept;
    for (const QListWidgetItem* item : chosen) {
        const std::optional<std::int64_t> id = KeepItem(*item);
        if (!id) {
            break;  // told; the others would fail the same way
        }
        kept.push_back(*id);
    }
    if (LibraryWindow != nullptr && LibraryWindow->isVisible() && !kept.empty()) {
        LibraryWindow->Reload();
        LibraryWindow->ChooseRiff(kept.back());
    }
}

void TForm1::LibraryClick(QObject* /*Sender*/) {
    if (LibraryWindow == nullptr) {
        LibraryWindow = new TLibraryWindow(*this);
    }
    LibraryWindow->Reload();
    LibraryWindow->show();
    LibraryWindow->raise();
    LibraryWindow->activateWindow();
    LibraryWindow->Table->setFocus();
}

std::uint32_t TForm1::NextVariationSeed() {
    auto seed = static_cast<std::uint32_t>(Application->Services().NowSeconds());
    // Two walks begun within a second take two seeds.
    if (lastVariationSeed_ && seed <= *lastVariationSeed_ &&
        *lastVariationSeed_ < std::numeric_limits<std::uint32_t>::max()) {
        seed = *lastVariationSeed_ + 1;
    }
    lastVariationSeed_ = seed;
    return seed;
}

void TForm1::VaryClick(QObject* /*Sender*/) {
    const QListWidgetItem* item = ListBox1->currentItem();
    if (item == nullptr) {
        ShowMessage(ListBox1->count() == 0 ? QStringLiteral("Нет риффов.")
                                           : QStringLiteral("Нет выбранных риффов."));
        return;
    }
    const std::optional<LineOrigin> made = LineOriginOf(*item);
    LineOrigin next;
    if (made && made->IsVariation() && *made->origin.variationStep < riffs::kMostVariationSteps) {
        // A variation walks on: the same parent, seed and choice, a step on.
        next = *made;
        next.origin.variationStep = *made->origin.variationStep + 1;
    } else {
        next.origin.parentNotes = NotesOfLine(item->text().toStdString());
        next.origin.variationSeed = NextVariationSeed();
        next.origin.variationStep = 1;
        next.recipe = made ? made->recipe : choice_;
        next.recipe.tuning = choice_.tuning;
    }
    AddVariation(next);
}

std::optional<std::string> TForm1::VaryKeptRiff(const library::KeptRiff& riff) {
    LineOrigin next;
    next.recipe = ChoiceOfKept(riff);
    const library::Origin& made = riff.origin;
    if (made.variationStep && made.variationSeed && !made.parentNotes.empty() &&
        *made.variationStep < riffs::kMostVariationSteps) {
        next.origin.parentId = made.parentId;
        next.origin.parentNotes = made.parentNotes;
        next.origin.variationSeed = made.variationSeed;
        next.origin.variationStep = *made.variationStep + 1;
    } else {
        next.origin.parentId = riff.id;
        next.origin.parentNotes = riff.notes;
        next.origin.variationSeed = NextVariationSeed();
        next.origin.variationStep = 1;
    }
    return AddVariation(next);
}

std::optional<std::string> TForm1::AddVariation(const LineOrigin& made) {
    const riffs::VariationRecipe recipe{made.recipe.Pool(), made.recipe.tuning, made.recipe.style};
    const riffs::VariationResult result =
        riffs::VaryRiff(made.origin.parentNotes, RiffNumber, *made.origin.variationSeed,
                        *made.origin.variationStep, recipe);
    if (result.problem) {
        ShowMessage(VariationProblemText(*result.problem));
        return std::nullopt;
    }
    auto* item = new QListWidgetItem(QString::fromStdString(result.variation->line));
    ListBox1->addItem(item);
    SetLineOrigin(*item, made);
    ++RiffNumber;
    // The new line alone is chosen: pressed again, the walk goes on from it.
    ListBox1->setCurrentItem(item, QItemSelectionModel::ClearAndSelect);
    ListBox1->scrollToItem(item);
    if (ListBox1->count() == 1) {
        QMetaObject::invokeMethod(
            this, [this] { Preview->Prepare(); }, Qt::QueuedConnection);
    }
    return result.variation->line;
}
