// A save-file dialog that remembers the name the user confirmed, like the
// dialogs of classic form libraries: Execute runs it, FileName keeps the
// choice for whoever needs it afterwards.
#pragma once

#include <QString>
#include <QStringList>

class QWidget;

class TSaveDialog {
public:
    explicit TSaveDialog(QWidget* owner) : owner_(owner) {}

    // Runs the dialog modally, at FileName, or the first time in
    // FirstFolder; true when the user confirmed a name, which is then in
    // FileName. A cancel leaves FileName as it was.
    bool Execute();
    // The user's documents folder, or the home folder when there is none.
    static QString FirstFolder();

    // Shown as the dialog's title and file type filters when set.
    QString Title;
    QStringList Filters;

    QString FileName;
    QString Filter;

private:
    QWidget* owner_;
};
