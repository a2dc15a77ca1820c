// The user's settings file: where it is, and what the user is told when it
// cannot be read or written. Reading and writing it is settings/'s.
#pragma once

#include <QString>

#include <filesystem>
#include <system_error>

// FOLDER/TOKS/toks.ini, FOLDER the system's settings folder
// (SystemSettingsFolder) or the one UseSettingsFolder gave; empty when there
// is neither.
std::filesystem::path UserSettingsFile();

// Tests keep their settings in a folder of their own, never the user's; an
// empty path gives the system's folder again.
void UseSettingsFolder(const std::filesystem::path& folder);

// The settings file is there but was not read: which file, and why, in
// Russian, and that the program goes on with the defaults.
QString SettingsNotReadMessage(const std::filesystem::path& file, std::error_code error);

// A choice (such as "Выбор строя, лада и ритма") could not be kept in the settings
// file: why, and that it holds until the program is closed. `readFailed`
// when the file there could not be read and was left as it is.
QString ChoiceNotKeptMessage(const QString& choice, const std::filesystem::path& file,
                             std::error_code error, bool readFailed);
