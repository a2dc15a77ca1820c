#include "shell/SaveDialog.h"

#include <QDir>
#include <QStandardPaths>

#include "shell/Application.h"

QString TSaveDialog::FirstFolder() {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QDir(documents).exists()) {
        return documents;
    }
    return QDir::homePath();
}

bool TSaveDialog::Execute() {
    // The first save starts in the user's documents, never in the folder the
    // program was started from (on Windows that is where it is installed,
    // where a user may not write); later ones at the name chosen last.
    const QString start = FileName.isEmpty() ? FirstFolder() : FileName;
    const std::optional<QString> chosen =
        Application->Services().RunSaveDialog(owner_, start, {Title, Filters});
    if (!chosen) {
        return false;
    }
    FileName = *chosen;
    return true;
}
