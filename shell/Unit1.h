// The Main window: the note count and riff count, the riff list, and the
// generate, clear, select, deselect and save commands.
#pragma once

#include <QList>
#include <QUrl>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "formats/formats.h"
#include "shell/Platform.h"
#include "shell/SaveReport.h"
#include "shell/TuningDialog.h"

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QTemporaryDir;
class DragFolderLock;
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
    // The style a line of the list is taken to be made in, for the drum feel
    // the Practice window offers: the chosen style for a riff in bars, none
    // for a classic line.
    const riffs::Style* StyleOfLine(const std::string& line) const;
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
    // What the window makes its files with: its tempo and its tuning.
    formats::FileOptions FileOptions() const;
    // One message for the files a save could not write, if any.
    void ReportFailedWrites(const std::vector<FailedWrite>& failures,
                            const std::vector<saving::UnflushedFolder>& unflushed = {});
    void WireEvents();
    void SetTabOrder();
    void CreateRiffListActions();
    // Writes the MIDI file of each line into the drag folder as RiffN.mid;
    // returns the files written and keeps the failures for DragFinished.
    QList<QUrl> WriteDragFiles(const QStringList& lines);
    void ReportDragFailures();

    void CreatePreview();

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
};

extern TForm1* Form1;
