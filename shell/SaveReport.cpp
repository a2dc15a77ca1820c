#include "shell/SaveReport.h"

#include <QDir>

QString DescribeWriteError(std::error_code error) {
    struct Reason {
        std::errc condition;
        const char16_t* text;
    };
    static constexpr Reason kReasons[] = {
        {std::errc::no_such_file_or_directory, u"папка не найдена"},
        {std::errc::is_a_directory, u"под этим именем уже есть папка"},
        {std::errc::permission_denied, u"нет прав на запись"},
        {std::errc::operation_not_permitted, u"нет прав на запись"},
        {std::errc::no_space_on_device, u"на диске нет места"},
        {std::errc::read_only_file_system, u"диск только для чтения"},
        {std::errc::filename_too_long, u"слишком длинное имя файла"},
        {std::errc::device_or_resource_busy, u"файл занят другой программой"},
        {std::errc::text_file_busy, u"файл занят другой программой"},
        {std::errc::invalid_argument, u"недопустимое имя файла"},
    };
    for (const Reason& reason : kReasons) {
        if (error == reason.condition) {
            return QString::fromUtf16(reason.text);
        }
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
