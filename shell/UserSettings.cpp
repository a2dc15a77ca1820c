/*
 * Works out the path of the settings file and words the messages for when it cannot be read or a
 * choice cannot be kept. The folder given to UseSettingsFolder is shared by the whole program and
 * wins over the system's. Read errors are worded by ReadReason, write errors by
 * DescribeWriteError.
 */
#include "shell/UserSettings.h"

#include "settings/settings.h"
#include "settings/settings_file.h"
#include "shell/SaveReport.h"
#include "shell/SettingsFolder.h"

namespace {

// A static inside a function is built on the first call, so it is ready even for code that runs
// before main.
std::filesystem::path& ChosenFolder() {
    static std::filesystem::path folder;
    return folder;
}

// Why the settings file could not be read, as a short Russian phrase.
QString ReadReason(std::error_code error) {
    if (error == settings::FileError::NotARegularFile) {
        return QStringLiteral("это не обычный файл, а устройство, канал или сокет");
    }
    if (error == settings::FileError::TooLarge) {
        return QStringLiteral("файл больше %1 КБ, это не файл настроек")
            .arg(settings::kLargestText / 1024);
    }
    if (error == std::errc::is_a_directory) {
        return QStringLiteral("под этим именем папка");
    }
    if (error == std::errc::permission_denied) {
        return QStringLiteral("нет прав на чтение");
    }
    if (error == std::errc::too_many_symbolic_link_levels) {
        return QStringLiteral("ссылки ведут по кругу");
    }
    if (error == std::errc::not_a_directory) {
        return QStringLiteral("в пути к файлу есть файл вместо папки");
    }
    // Any other code keeps the system's own text, which comes in the local 8-bit encoding.
    return QStringLiteral("ошибка чтения (%1)").arg(QString::fromLocal8Bit(error.message()));
}

}  // namespace

std::filesystem::path UserSettingsFile() {
    const std::filesystem::path folder =
        ChosenFolder().empty() ? SystemSettingsFolder() : ChosenFolder();
    // Without this an empty folder would give the relative path TOKS/toks.ini, looked up in the
    // current directory.
    if (folder.empty()) {
        return {};
    }
    return folder / "TOKS" / "toks.ini";
}

void UseSettingsFolder(const std::filesystem::path& folder) {
    ChosenFolder() = folder;
}

QString SettingsNotReadMessage(const std::filesystem::path& file, std::error_code error) {
    // Both texts go into one arg call, which fills the places in a single pass, so a path
    // containing "%2" is not taken for a place to fill.
    return QStringLiteral(
               "Настройки из файла %1 не прочитаны: %2. Программа работает с настройками по "
               "умолчанию.")
        .arg(DisplayPath(file), ReadReason(error));
}

QString ChoiceNotKeptMessage(const QString& choice, const std::filesystem::path& file,
                             std::error_code error, bool readFailed) {
    if (readFailed) {
        return QStringLiteral(
                   "%1 не удалось сохранить: файл настроек %2 не прочитан (%3), и он оставлен "
                   "как есть. Выбор действует до закрытия программы.")
            .arg(choice, DisplayPath(file), ReadReason(error));
    }
    return QStringLiteral(
               "%1 не удалось сохранить в %2: %3. Выбор действует до закрытия программы.")
        .arg(choice, DisplayPath(file), DescribeWriteError(error, file));
}
