// The Main window: the note count and riff count, the riff list, and the
// generate, clear, select, deselect and save commands.
#pragma once

#include <QList>
#include <QUrl>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/formats.h"
#include "library/library.h"
#include "shell/CarriedRiff.h"
#include "shell/LineOrigin.h"
#include "shell/Platform.h"
#include "shell/SaveReport.h"
#include "shell/TuningDialog.h"

class QAction;
class QComboBox;
class QListWidgetItem;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QTemporaryDir;
class DragFolderLock;
class TLibraryLink;
class TLibraryWindow;
class TRiffList;
class TPracticeWindow;
class TRiffPreview;
class TSaveDialog;

class TForm1 : public QWidget {
public:
    TForm1();
    ~TForm1() override;

    // Controls, created and destroyed with the window.
    QPushButton* Button1;
    QLabel* Label1;
    QComboBox* ComboBox1;
    QLabel* Label2;
    QPushButton* Button2;
    QPushButton* Button3;
    QListWidget* ListBox1;  // a TRiffList
    QLineEdit* Edit1;
    QLabel* Label3;
    TSaveDialog* SaveDialog1;
    QPushButton* Button4;
    QPushButton* Button5;

    // The riff list's own commands, for its context menu.
    QAction* CopyAction;     // "Копировать", Ctrl+C
    QAction* CopyTabAction;  // "Копировать как табулатуру"
    // "Сохранить как MIDI…" and the like: one for each format of the table
    // but the song file, which Button3 saves, in the table's order.
    struct SaveAsCommand {
        const formats::Format* format;
        QAction* action;
    };
    std::vector<SaveAsCommand> SaveAsCommands;
    // The command that saves in a format of that id, or nullptr.
    QAction* SaveAsAction(std::string_view formatId) const;

    // The number of the next riff line.
    std::int32_t RiffNumber = 0;
    // The name of the riff being saved; the file writer builds its file name
    // from it.
    QString CurrentRiffName;

    void FormCreate(QObject* Sender);
    void Button1Click(QObject* Sender);  // generate
    void Button2Click(QObject* Sender);  // clear
    void Button3Click(QObject* Sender);  // save the selected riffs
    void Button4Click(QObject* Sender);  // select all
    void Button5Click(QObject* Sender);  // deselect all
    void Edit1KeyUp(QObject* Sender, std::uint16_t& Key, Qt::KeyboardModifiers Shift);

    // Copies the selected lines as text.
    void CopyClick(QObject* Sender);
    void CopyTabClick(QObject* Sender);
    // Saves the selected riffs in a format other than the song file's
    // (MIDI files, MusicXML scores).
    void SaveAsClick(QObject* Sender, const formats::Format& format);

    // Adds the riff list's commands to a menu, after a separator when the
    // menu already holds something.
    void AddRiffListActions(QMenu* menu);

    TRiffList* RiffList() const;

    // The program's own folder for the files of dragged riffs: created at the
    // first drag, removed with the window. Empty before the first drag.
    QString DragFolder() const;

    // Listening to the riffs of the list: the list's context menu, acting on
    // the current line, and the preview that plays one line at a time.
    QMenu* ListMenu;
    QAction* PlayAction;      // "Прослушать"
    QAction* StopAction;      // "Остановить"
    QAction* LoopAction;      // "Повторять по кругу"
    QAction* PracticeAction;  // "Практика…", Ctrl+P
    QAction* TuningAction;    // "Строй, лад и ритм…", Ctrl+T
    TRiffPreview* Preview;
    // Made when first opened; follows the list's current line while shown.
    TPracticeWindow* PracticeWindow = nullptr;

    // The riff library, reached from the list's menu and by keys; the
    // window's layout is the classic one.
    QAction* VaryAction;     // "Вариация", Ctrl+R: the current line's next variation
    QAction* KeepAction;     // "В библиотеку", Ctrl+D: the selected lines
    QAction* LibraryAction;  // "Библиотека…", Ctrl+L
    // Made when first opened.
    TLibraryWindow* LibraryWindow = nullptr;
    TLibraryLink& Library() { return *library_; }

    // Adds the current line's variation as a new line: the next step of its
    // walk when it is a variation, else the first step of a walk of a new
    // seed (the clock second, one later than the last one used).
    void VaryClick(QObject* Sender);
    // Keeps the selected lines in the library, each once.
    void KeepClick(QObject* Sender);
    void LibraryClick(QObject* Sender);

    // What the Library window does with a kept riff: opens the Practice
    // window on it, adds its variation to the list (its line, or nothing
    // when it cannot be varied, which is told), saves riffs in a format
    // after one save dialog, writes dragged riffs' files.
    void PracticeKeptRiff(const library::KeptRiff& riff);
    std::optional<std::string> VaryKeptRiff(const library::KeptRiff& riff);
    void SaveRiffs(const std::vector<CarriedRiff>& riffs, const formats::Format& format,
                   QWidget* over);
    // Writes the MIDI file of each riff into the drag folder as its file
    // name's .mid; returns the files written and keeps the failures for
    // ReportDragFailures, which tells them once the drag is over.
    QList<QUrl> WriteDragFiles(const std::vector<CarriedRiff>& riffs);
    void ReportDragFailures();

    void ListBox1DblClick(QObject* Sender);  // plays the current line
    // Space plays the current line, or stops it when it is the one playing;
    // Enter plays it; Esc stops. Key, a Qt key code, becomes 0 when taken.
    void ListBox1KeyDown(QObject* Sender, int& Key, Qt::KeyboardModifiers Shift);
    // Makes the line under the pointer current and opens the list's menu.
    void ListBox1ContextPopup(QObject* Sender, const QPoint& MousePos);
    void PlayRiffClick(QObject* Sender);
    void StopRiffClick(QObject* Sender);
    // Opens the Practice window on the current line.
    void PracticeClick(QObject* Sender);
    // Opens the "Строй, лад и ритм" dialog; what is chosen there is kept.
    void TuningClick(QObject* Sender);

    // The guitar's tuning and the key, scale, style and bars of new riffs,
    // as last chosen (kept in the user's settings). The tuning applies to everything done
    // with a line from when it is chosen: play, practice, save, copy, drag.
    const RiffChoice& Choice() const { return choice_; }
    const riffs::Tuning& Tuning() const { return *choice_.tuning; }
    // The style a line of the list was made in, for the drum feel the
    // Practice window offers: the run's style for a line the window made, else
    // the chosen style for a riff in bars and none for a classic line.
    const riffs::Style* StyleOf(const QListWidgetItem* item) const;
    // Makes a choice the one in use, keeps it in the settings file (or says
    // once that it could not), and shows the Practice window's riff in its
    // tuning.
    void SetChoice(const RiffChoice& choice);

    // True while the generate command runs.
    bool IsGenerating() const { return generating_; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void ShowMessage(const QString& text);
    // Greys the note count list, and says why, while the chosen style
    // counts its riffs in bars.
    void ShowWhatTheNoteCountDoes();
    // The checks every save of the selected riffs makes, each with its
    // message, then the save dialog of the format; true when a name was
    // chosen. The song save keeps the plain save dialog and takes the chosen
    // name whole; other saves name their dialog, and take the name without
    // the extension of their files.
    bool AskWhereToSaveSelection(const formats::Format& format);
    bool AskWhereToSave(const formats::Format& format);
    // Writes each riff's file in the format at the name chosen last, and
    // tells what could not be written.
    void WriteRiffFiles(const std::vector<CarriedRiff>& riffs, const formats::Format& format);
    // Lines of the list as the window carries them: in its tuning, named
    // after themselves.
    std::vector<CarriedRiff> CarryLines(const QStringList& lines) const;
    // One message for the files a save could not write, if any.
    void ReportFailedWrites(const std::vector<FailedWrite>& failures,
                            const std::vector<saving::UnflushedFolder>& unflushed = {});
    void WireEvents();
    void SetTabOrder();
    void CreateRiffListActions();
    void CreatePreview();
    void CreateLibraryActions();
    // The Practice window on a riff, made when first needed and placed the
    // first time it shows.
    void OpenPractice(int row, const std::string& line, const riffs::Tuning& tuning,
                      const riffs::Style* style);
    void WirePracticeWindow();
    // A line of the list as a riff to keep: its making and the choice it
    // was made in (the tuning in force now).
    library::KeptRiff KeptRiffOf(const QListWidgetItem& item) const;
    std::optional<std::int64_t> KeepItem(const QListWidgetItem& item);
    std::optional<std::string> AddVariation(const LineOrigin& made);
    std::uint32_t NextVariationSeed();

    RiffChoice choice_;
    // A choice that could not be kept in the settings file is told once,
    // until one is kept again.
    bool choiceNotKeptTold_ = false;
    bool generating_ = false;
    bool closeAfterGenerating_ = false;
    bool centred_ = false;
    std::unique_ptr<QTemporaryDir> dragFolder_;
    // Declared after the folder, so it lets go of the folder first.
    std::unique_ptr<DragFolderLock> dragLock_;
    std::vector<FailedWrite> dragFailures_;
    std::unique_ptr<TLibraryLink> library_;
    std::optional<std::uint32_t> lastVariationSeed_;
    // The kept riff the Practice window was opened on from the library.
    std::optional<library::KeptRiff> practiceKept_;
};

extern TForm1* Form1;
