// The Library window ("Библиотека", Ctrl+L in the Main window): the kept
// riffs in a table, found by text, tag, tuning and style and sorted by any
// column; the riff chosen with how it was made, its practice (best tempo,
// time, last take, a plot of tempo over the days), its family of variations,
// its note and tags. From it a riff plays, opens in the Practice window, is
// varied, copied, dragged and saved as from the Main window's list, in the
// tuning it was kept in. Deleting asks nothing; Ctrl+Z brings the riffs back
// while the window is open. A window of the Main window's own, made on its
// first use; what another program writes to the library is shown within a
// second.
#pragma once

#include <QWidget>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "library/library.h"
#include "shell/CarriedRiff.h"
#include "shell/LibraryLink.h"

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTableView;
class QTimer;
class TForm1;
class TLibraryModel;
class TTempoPlot;

class TLibraryWindow : public QWidget {
public:
    explicit TLibraryWindow(TForm1& owner);
    ~TLibraryWindow() override;

    // The filter: text, tag, tuning and style ("все" first in each list).
    QLineEdit* FindEdit;
    QComboBox* TagBox;
    QComboBox* TuningBox;
    QComboBox* StyleBox;
    QTableView* Table;
    TLibraryModel* Model;

    // The riff chosen.
    QLabel* RiffLabel;
    QLabel* OriginLabel;
    QLabel* PracticeLabel;
    TTempoPlot* Plot;
    QListWidget* FamilyList;
    QPlainTextEdit* NoteEdit;
    QLineEdit* TagsEdit;  // the tags apart by commas

    QLabel* StatusLabel;
    QPushButton* PlayButton;
    QPushButton* PracticeButton;
    QPushButton* VaryButton;
    QPushButton* DeleteButton;
    QPushButton* CloseButton;

    // The table's commands, in its context menu, with their keys.
    QMenu* TableMenu;
    QAction* PlayAction;                // "Прослушать", Space, Enter, a double click
    QAction* StopAction;                // "Остановить", Esc
    QAction* PracticeAction;            // "Практика…", Ctrl+P
    QAction* VaryAction;                // "Вариация", Ctrl+R
    QAction* CopyAction;                // "Копировать", Ctrl+C
    QAction* CopyTabAction;             // "Копировать как табулатуру"
    std::vector<QAction*> SaveActions;  // one per format, in the formats table's order
    QAction* DeleteAction;              // "Удалить", Del
    QAction* UndoAction;                // "Отменить удаление", Ctrl+Z

    // Reads the library again; the riffs chosen stay chosen.
    void Reload();
    // What another program wrote meanwhile is read; a timer asks every
    // second while the window is shown.
    void CheckForChanges();
    // Chooses a riff in the table (the filter is cleared when it hides it);
    // false when it is not kept.
    bool ChooseRiff(std::int64_t id);
    // The chosen riffs in the order shown, and the current one.
    std::vector<library::KeptRiff> ChosenRiffs() const;
    std::optional<library::KeptRiff> CurrentRiff() const;
    // The chosen riffs as a window carries them: each in its own tuning, and
    // the files of riffs of one name told apart by their ids.
    std::vector<CarriedRiff> ChosenToCarry() const;

    void PlayClick();
    void StopClick();
    void PracticeClick();
    void VaryClick();
    void CopyClick();
    void CopyTabClick();
    void DeleteClick();
    void UndoClick();
    // Keeps the note and tags being edited.
    void KeepEdits();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void MakeControls();
    void MakeActions();
    void ApplyFilter();
    void FillFilterLists();
    void ShowCurrent();
    void UpdateStatus(const QString& news = QString());
    void UpdateCommands();
    library::Library* Store(TLibraryLink::Doing doing = TLibraryLink::Doing::Read);
    void ReplaceRow(std::int64_t id);
    void ChooseRiffs(const std::vector<std::int64_t>& ids, std::optional<std::int64_t> current);

    TForm1& owner_;
    QTimer* changesTimer_;
    // Riffs deleted while the window is open, each deletion a group, the
    // last last: Ctrl+Z puts the last group back.
    std::vector<std::vector<library::KeptRiff>> deleted_;
    // The riff whose note and tags are in the editors, as they were shown.
    std::optional<std::int64_t> editing_;
    std::string shownNote_;
    std::vector<std::string> shownTags_;
    bool filling_ = false;
    // Kept riffs not shown, as their lines are no riff lines (a library file
    // another program changed): nothing is played, saved or named after them.
    int damaged_ = 0;
};
