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
    // The chosen name without the extension it ends in (in any case), unless
    // nothing but the extension would be left of its last part.
    static QString WithoutExtension(const QString& chosen, const QString& extension);

    // Shown as the dialog's title and file type filters when set.
    QString Title;
    QStringList Filters;
    // The extension of the files the chosen name leads to, which are named
    // name(RiffN) and this extension. When set, a chosen name that ends in it
    // is taken without it: a native dialog gives a plain name its filter's
    // extension, and a user may type it. Empty, the name is taken whole.
    QString Extension;

    QString FileName;
    QString Filter;

private:
    QWidget* owner_;
};
