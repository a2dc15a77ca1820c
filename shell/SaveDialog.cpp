#include "shell/SaveDialog.h"

#include <algorithm>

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

QString TSaveDialog::WithoutExtension(const QString& chosen, const QString& extension) {
    const qsizetype nameStart = std::max(chosen.lastIndexOf(u'/'), chosen.lastIndexOf(u'\\')) + 1;
    // A name that is the extension alone is kept whole, as there would be
    // nothing left of it.
    if (extension.isEmpty() || !chosen.endsWith(extension, Qt::CaseInsensitive) ||
        chosen.size() - nameStart <= extension.size()) {
        return chosen;
    }
    return chosen.left(chosen.size() - extension.size());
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
    FileName = WithoutExtension(*chosen, Extension);
    return true;
}
