/*
 * Carries out the window services with Qt: modal message boxes, the save dialog, a wait that runs
 * an event loop of its own, and the system clock. Wait leaves the user's input in the queue and
 * DiscardPendingInput lets it through, so the second belongs after the first.
 */
#include "shell/Platform.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QEventLoop>
#include <QFileDialog>
#include <QTimer>

#include "shell/QtDialogs.h"

void QtPlatform::ShowMessage(QWidget* parent, const QString& caption, const QString& text) {
    MakeMessageBox(QMessageBox::NoIcon, parent, caption, text)->exec();
}

void QtPlatform::ShowDetailedMessage(QWidget* parent, const QString& caption, const QString& text,
                                     const QString& details) {
    MakeMessageBox(QMessageBox::NoIcon, parent, caption, text, details)->exec();
}

void QtPlatform::ShowError(QWidget* parent, const QString& caption, const QString& text) {
    MakeMessageBox(QMessageBox::Critical, parent, caption, text)->exec();
}

std::optional<QString> QtPlatform::RunSaveDialog(QWidget* parent, const QString& fileName,
                                                 const SaveDialogLook& look) {
    const std::unique_ptr<QFileDialog> dialog = MakeSaveFileDialog(parent, fileName);
    if (!look.title.isEmpty()) {
        dialog->setWindowTitle(look.title);
    }
    if (!look.filters.isEmpty()) {
        dialog->setNameFilters(look.filters);
    }
    if (dialog->exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    // value(0) gives an empty string for an empty list, so accepting without a file counts as
    // cancelling.
    const QString chosen = dialog->selectedFiles().value(0);
    if (chosen.isEmpty()) {
        return std::nullopt;
    }
    return chosen;
}

void QtPlatform::Wait(int milliseconds) {
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    // Timers go on in this loop, so other code of the program can run before Wait returns.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

void QtPlatform::DiscardPendingInput() {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

std::int64_t QtPlatform::NowSeconds() {
    return QDateTime::currentSecsSinceEpoch();
}
