/*
 * Asks Qt for the configuration folder and encodes it as file names are; empty stays empty.
 */
#include <QFile>
#include <QStandardPaths>

#include "shell/SettingsFolder.h"

std::filesystem::path SystemSettingsFolder() {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return std::filesystem::path(QFile::encodeName(folder).toStdString());
}
