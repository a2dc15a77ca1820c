// The real save dialog and message boxes behind QtPlatform, built by
// functions of their own so tests can look at them without running them.
#pragma once

#include <QFileIconProvider>
#include <QMessageBox>
#include <QString>

#include <memory>

class QFileDialog;
class QWidget;

// Icons and type names for the save dialog's file list, worked out from a
// file's kind (folder, file, drive) and name alone, as stat tells them. Qt's own provider reads
// each listed file to guess its type; in folders such as /proc a read can
// block for ever and freeze the program with it.
class NameOnlyIconProvider : public QFileIconProvider {
public:
    using QFileIconProvider::icon;  // by kind: the style's folder, file and drive icons
    QIcon icon(const QFileInfo& info) const override;
    QString type(const QFileInfo& info) const override;
};

// Qt's own save dialog, starting at `fileName`: no filter, no default
// extension, no question before an existing name is chosen (the name itself
// is never written; each riff gets a file of its own named after it).
std::unique_ptr<QFileDialog> MakeSaveFileDialog(QWidget* parent, const QString& fileName);

// A message box with one OK button. Details, when given, are kept behind the
// box's details button in a scrolling field.
std::unique_ptr<QMessageBox> MakeMessageBox(QMessageBox::Icon icon, QWidget* parent,
                                            const QString& caption, const QString& text,
                                            const QString& details = QString());
