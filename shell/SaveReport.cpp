#include "shell/SaveReport.h"

#include <QDir>

QString DescribeWriteError(std::error_code error) {
    if (error == std::errc::no_such_file_or_directory) {
        return QStringLiteral("папка не найдена");
    }
    if (error == std::errc::is_a_directory) {
        return QStringLiteral("под этим именем уже есть папка");
    }
    if (error == std::errc::permission_denied || error == std::errc::operation_not_permitted) {
        return QStringLiteral("нет прав на запись");
    }
    if (error == std::errc::no_space_on_device) {
        return QStringLiteral("на диске нет места");
    }
    if (error == std::errc::read_only_file_system) {
        return QStringLiteral("диск только для чтения");
    }
    if (error == std::errc::filename_too_long) {
        return QStringLiteral("слишком длинное имя файла");
    }
    if (error == std::errc::device_or_resource_busy || error == std::errc::text_file_busy) {
        return QStringLiteral("файл занят другой программой");
    }
    if (error == std::errc::invalid_argument) {
        return QStringLiteral("недопустимое имя файла");
    }
    return QStringLiteral("ошибка записи (%1)").arg(QString::fromLocal8Bit(error.message()));
}

QString DisplayPath(const std::filesystem::path& path) {
    return QDir::toNativeSeparators(QString::fromStdU16String(path.u16string()));
}

QString SaveFailureReport(const std::vector<FailedWrite>& failures) {
    QString report = QStringLiteral("Не удалось сохранить рифф(ы):\n");
    for (const FailedWrite& failure : failures) {
        report += QStringLiteral("\n%1 — %2.")
                      .arg(DisplayPath(failure.target), DescribeWriteError(failure.error));
    }
    return report;
}
