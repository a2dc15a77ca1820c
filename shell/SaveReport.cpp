/*
 * Turns the writer's error codes into Russian messages for the user. DescribeWriteError looks a
 * code up in a table of reasons, and both reports build on it. SaveFailureReport groups the
 * failures by folder and reason, writes a short text from the first groups, and collects the full
 * list alongside; that list is handed out only if the text had to shorten or leave out something.
 * Describing an error may look at the disk, so the answer depends on the folder's state at that
 * moment.
 */
#include "shell/SaveReport.h"

#include <QDir>

#include <algorithm>

#include "saving/safe_writer.h"

namespace {

struct Reason {
    // A condition rather than a code, so that a system's own error number matches through its
    // category's mapping.
    std::error_condition condition;
    const char16_t* text;
    // Said instead when the target's folder exists; null when the reason is
    // the same either way.
    const char16_t* textInExistingFolder = nullptr;
};

// Every failure the writer reports: errors of open, write, fsync, rename,
// close, stat and chmod.
const Reason kReasons[] = {
    // A missing file or folder on the way, unless the folder is there: then
    // the system (such as /proc) allows no new files in it.
    {std::make_error_condition(std::errc::no_such_file_or_directory), u"папка не найдена",
     u"в этой папке нельзя создавать файлы"},
    {std::make_error_condition(std::errc::not_a_directory),
     u"в пути к папке есть файл вместо папки"},
    {std::make_error_condition(std::errc::is_a_directory), u"под этим именем уже есть папка"},
    {std::make_error_condition(std::errc::permission_denied), u"нет прав на запись"},
    {std::make_error_condition(std::errc::operation_not_permitted), u"нет прав на запись"},
    {std::make_error_condition(std::errc::no_space_on_device), u"на диске нет места"},
#ifdef EDQUOT
    // The user's share of the disk is used up; to the user the disk is full.
    {std::error_condition(EDQUOT, std::generic_category()), u"на диске нет места"},
#endif
    // Not tried once an earlier file found the disk full.
    {std::error_condition(static_cast<int>(saving::WriteError::NotTriedDiskFull),
                          saving::WriteErrorCategory()),
     u"на диске нет места"},
    {std::make_error_condition(std::errc::read_only_file_system), u"диск только для чтения"},
    // The writer keeps a file its owner made read-only rather than replace it.
    {std::error_condition(static_cast<int>(saving::WriteError::ReadOnlyTarget),
                          saving::WriteErrorCategory()),
     kReadOnlyTargetReason},
    {std::error_condition(static_cast<int>(saving::WriteError::NotARegularFile),
                          saving::WriteErrorCategory()),
     u"под этим именем устройство, канал или сокет, а не файл"},
    {std::error_condition(static_cast<int>(saving::WriteError::ForeignLinkInSharedFolder),
                          saving::WriteErrorCategory()),
     u"под этим именем ссылка другого пользователя в общей папке"},
    {std::make_error_condition(std::errc::filename_too_long), u"слишком длинное имя файла"},
    {std::make_error_condition(std::errc::too_many_symbolic_link_levels),
     u"ссылки в пути к папке ведут по кругу"},
    {std::make_error_condition(std::errc::too_many_files_open),
     u"открыто слишком много файлов, закройте лишние программы"},
    {std::make_error_condition(std::errc::too_many_files_open_in_system),
     u"открыто слишком много файлов, закройте лишние программы"},
    {std::make_error_condition(std::errc::io_error), u"сбой диска при записи"},
    {std::make_error_condition(std::errc::device_or_resource_busy),
     u"файл занят другой программой"},
    {std::make_error_condition(std::errc::text_file_busy), u"файл занят другой программой"},
    {std::make_error_condition(std::errc::invalid_argument), u"недопустимое имя файла"},
    {std::make_error_condition(std::errc::file_exists),
     u"в папке не удалось создать временный файл"},
    {std::make_error_condition(std::errc::cross_device_link),
     u"файл нельзя перенести с диска на диск"},
    {std::make_error_condition(std::errc::file_too_large), u"файл слишком велик для этого диска"},
    {std::make_error_condition(std::errc::value_too_large), u"файл слишком велик для этого диска"},
    {std::make_error_condition(std::errc::not_enough_memory), u"не хватает памяти"},
    {std::make_error_condition(std::errc::interrupted), u"запись прервана"},
    {std::make_error_condition(std::errc::no_such_device_or_address), u"устройство недоступно"},
    {std::make_error_condition(std::errc::resource_unavailable_try_again),
     u"файл временно недоступен, попробуйте ещё раз"},
    {std::make_error_condition(std::errc::operation_would_block),
     u"файл временно недоступен, попробуйте ещё раз"},
};

// False also when the folder cannot be examined: the error goes into a variable instead of being
// thrown. A link to a folder counts as a folder.
bool FolderExists(const std::filesystem::path& target) {
    const std::filesystem::path folder = target.parent_path();
    if (folder.empty()) {
        return true;  // the current folder
    }
    std::error_code ignored;
    return std::filesystem::is_directory(folder, ignored);
}

// How many files the message names, and how many folder-and-reason lines it
// shows; the details list everything.
constexpr qsizetype kNamedFilesPerLine = 3;
constexpr qsizetype kShownLines = 2;
// Longer paths and names are shortened in the middle, so no line of the
// message is wider than the screen.
constexpr qsizetype kLongestShownPath = 60;

// With the limit of 60, the head is 20 characters and the tail 39, which with the ellipsis makes
// 60 again. A text of 100 loses the 41 in between. The tail is the longer part because the end of
// a path or name tells more, such as the extension.
QString Shortened(const QString& text) {
    if (text.size() <= kLongestShownPath) {
        return text;
    }
    constexpr qsizetype kHead = kLongestShownPath / 3;
    constexpr qsizetype kTail = kLongestShownPath - kHead - 1;
    return text.left(kHead) + u'…' + text.right(kTail);
}

// Ends in exactly one separator, so a root folder does not get a second one. A bare file name has
// no parent and is shown as being in "." with the separator.
QString FolderOf(const std::filesystem::path& target) {
    QString folder = DisplayPath(target.parent_path());
    if (folder.isEmpty()) {
        folder = QStringLiteral(".");
    }
    const QChar separator = QDir::separator();
    if (!folder.endsWith(separator)) {
        folder += separator;
    }
    return folder;
}

QString FileNameOf(const std::filesystem::path& target) {
    return QString::fromStdU16String(target.filename().u16string());
}

// The failures of one folder and reason. The pointers lead into the vector given to
// SaveFailureReport, so a group must not outlive that call.
struct FailureGroup {
    QString folder;
    QString reason;
    std::vector<const FailedWrite*> failures;
};

}  // namespace

QString DescribeWriteError(std::error_code error, const std::filesystem::path& target) {
    // The first matching entry wins, so the order of the table matters if two conditions can match
    // one code.
    for (const Reason& reason : kReasons) {
        if (error == reason.condition) {
            // For a missing file or folder, a target in a folder that exists gets the second text,
            // and one in a folder that does not gets the first. The disk is looked at only for
            // entries with a second text.
            if (reason.textInExistingFolder != nullptr && FolderExists(target)) {
                return QString::fromUtf16(reason.textInExistingFolder);
            }
            return QString::fromUtf16(reason.text);
        }
    }
    // A code outside the table still tells the user something: the system's own message, which
    // comes in the local encoding.
    return QStringLiteral("ошибка записи (%1)").arg(QString::fromLocal8Bit(error.message()));
}

// Russian picks the form by the last digit, except for 11 to 14, which the last two digits single
// out.
QString RiffsNotSaved(qsizetype count) {
    const qsizetype lastDigit = count % 10;
    const qsizetype lastTwo = count % 100;
    // 1, 21 and 101 come here; 11 and 111 do not, and fall through to the last form.
    if (lastDigit == 1 && lastTwo != 11) {
        return QStringLiteral("%1 рифф не сохранён").arg(count);
    }
    // 3 and 22 come here; 12, 13, 14 and 112 take the last form, as do 0, 5 and 20.
    if (lastDigit >= 2 && lastDigit <= 4 && (lastTwo < 12 || lastTwo > 14)) {
        return QStringLiteral("%1 риффа не сохранены").arg(count);
    }
    return QStringLiteral("%1 риффов не сохранены").arg(count);
}

QString DisplayPath(const std::filesystem::path& path) {
    return QDir::toNativeSeparators(QString::fromStdU16String(path.u16string()));
}

QString UnflushedFoldersReport(const std::vector<saving::UnflushedFolder>& unflushed) {
    QStringList folders;
    for (const saving::UnflushedFolder& folder : unflushed) {
        QString shown = DisplayPath(folder.folder);
        const QChar separator = QDir::separator();
        if (!shown.endsWith(separator)) {
            shown += separator;
        }
        // DescribeWriteError looks at the parent of the path it is given, so a made-up name is
        // added to make that parent the folder itself. Both arguments go into one arg call, so a
        // "%2" inside a folder's name is not taken for a placeholder.
        folders << QStringLiteral("%1 (%2)").arg(
            Shortened(shown), DescribeWriteError(folder.error, folder.folder / "x"));
    }
    return QStringLiteral(
               "Риффы сохранены, но папку не удалось сбросить на диск: %1.\n\n"
               "При внезапном отключении питания сохранённое может пропасть.")
        .arg(folders.join(QStringLiteral(", ")));
}

SaveFailureMessage SaveFailureReport(const std::vector<FailedWrite>& failures) {
    // One group per folder and reason, in the order of their first file.
    std::vector<FailureGroup> groups;
    QString details;
    for (const FailedWrite& failure : failures) {
        const QString folder = FolderOf(failure.target);
        const QString reason = DescribeWriteError(failure.error, failure.target);
        // Each failure goes in here with its full path, before any shortening or grouping, so the
        // details are complete whatever the text leaves out.
        details += QStringLiteral("%1 — %2.\n").arg(DisplayPath(failure.target), reason);
        auto group = std::find_if(groups.begin(), groups.end(), [&](const FailureGroup& g) {
            return g.folder == folder && g.reason == reason;
        });
        if (group == groups.end()) {
            groups.push_back({folder, reason, {}});
            // push_back may move the groups and leaves the old iterator invalid, so it is taken
            // anew.
            group = std::prev(groups.end());
        }
        group->failures.push_back(&failure);
    }

    QString text = QStringLiteral("Не удалось сохранить рифф(ы):");
    bool everythingShown = true;
    // With no failures this is zero, and the result is the heading alone with empty details.
    const qsizetype shownGroups = std::min<qsizetype>(kShownLines, std::ssize(groups));
    for (qsizetype g = 0; g < shownGroups; ++g) {
        const FailureGroup& group = groups[static_cast<std::size_t>(g)];
        const QString folder = Shortened(group.folder);
        // A shortened folder is enough to make the details necessary, even if every file is named.
        everythingShown = everythingShown && folder == group.folder;
        text += QStringLiteral("\n\n%1 в %2: %3.")
                    .arg(RiffsNotSaved(std::ssize(group.failures)), folder, group.reason);
        QStringList names;
        for (const FailedWrite* failure : group.failures) {
            if (names.size() == kNamedFilesPerLine) {
                break;
            }
            const QString name = FileNameOf(failure->target);
            names << Shortened(name);
            everythingShown = everythingShown && names.back() == name;
        }
        text += u'\n' + names.join(QStringLiteral(", "));
        // Five failures in a group give three names and "и ещё 2".
        const qsizetype unnamed = std::ssize(group.failures) - names.size();
        if (unnamed > 0) {
            text += QStringLiteral(" и ещё %1").arg(unnamed);
            everythingShown = false;
        }
    }
    // Counts files, not groups: with groups of 4, 1, 2 and 3 files the first two are shown and 5
    // files are hidden.
    qsizetype hidden = 0;
    for (std::size_t g = static_cast<std::size_t>(shownGroups); g < groups.size(); ++g) {
        hidden += std::ssize(groups[g].failures);
    }
    if (hidden > 0) {
        text += QStringLiteral("\n\nЕщё %1 по другим причинам.").arg(RiffsNotSaved(hidden));
        everythingShown = false;
    }
    if (everythingShown) {
        return {text, QString()};
    }
    text += QStringLiteral("\n\nПолный список — в подробностях.");
    // Drops the line break after the last entry. There is at least one entry here, since only a
    // failure can clear everythingShown.
    details.chop(1);
    return {text, details};
}
