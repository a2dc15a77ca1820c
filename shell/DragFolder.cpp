#include "shell/DragFolder.h"

#include <QCoreApplication>
#include <QDir>

QString DragFolderTemplate(const QString& tempPath) {
    return QDir(tempPath).filePath(QStringLiteral("%1%2-XXXXXX")
                                       .arg(QLatin1String(kDragFolderPrefix))
                                       .arg(QCoreApplication::applicationPid()));
}
