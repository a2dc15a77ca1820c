/*
 * Checks the Russian text a user sees when riffs fail to save, from the plural form of one count
 * up to the whole message box. Failures are made up as pairs of path and error code, so no write
 * is attempted; only the temporary folder is real, because the wording of a missing entry depends
 * on whether its folder exists. The first tests pin the building blocks, the count phrase and the
 * reason for an error. The last one feeds lists of failures to SaveFailureReport, compares the
 * text and details, then shows the result in a real box and measures it.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QScreen>

#include <cerrno>

#include "saving/safe_writer.h"
#include "shell/QtDialogs.h"
#include "shell/SaveReport.h"
#include "support/TempFolder.h"

namespace {

// A full disk quota reads as a full disk; Windows has no quota error.
#ifdef EDQUOT
constexpr int kOverQuota = EDQUOT;
#else
// Where EDQUOT is undefined the quota failure is simply a second ENOSPC, so the "mixed reasons"
// case expects the same group of 22 on either platform.
constexpr int kOverQuota = ENOSPC;
#endif

namespace fs = std::filesystem;

std::error_code Errno(int value) {
    // The generic category reads the number as an errno value. The system category would take it
    // for a Win32 code on Windows, and the same number would mean another error there.
    return {value, std::generic_category()};
}

// The last digit picks the form, except that 11 to 14 take the form of 5: 21 and 101 read like 1,
// 22 and 123 like 2, yet 111 and 112 like 5. The cases sit on both sides of these borders.
TEST(SaveReport, CountsRiffsWithRussianPluralAgreement) {
    const std::pair<int, const char*> cases[] = {
        {1, "1 рифф не сохранён"},        {2, "2 риффа не сохранены"},
        {4, "4 риффа не сохранены"},      {5, "5 риффов не сохранены"},
        {11, "11 риффов не сохранены"},   {12, "12 риффов не сохранены"},
        {14, "14 риффов не сохранены"},   {21, "21 рифф не сохранён"},
        {22, "22 риффа не сохранены"},    {25, "25 риффов не сохранены"},
        {99, "99 риффов не сохранены"},   {101, "101 рифф не сохранён"},
        {111, "111 риффов не сохранены"}, {112, "112 риффов не сохранены"},
        {123, "123 риффа не сохранены"},
    };
    for (const auto& [count, text] : cases) {
        EXPECT_EQ(RiffsNotSaved(count), QString::fromUtf8(text)) << count;
    }
}

TEST(SaveReport, EveryErrorOfTheWriterHasAReasonAGuitaristUnderstands) {
    toks_test::TempFolder folder("toks-report");
    // Neither file is ever created. The two paths differ in their parent: the first has the
    // temporary folder, which exists, the second a subfolder "gone" that nobody makes.
    const fs::path inFolder = folder / "take(Riff1).gp4";
    const fs::path inMissingFolder = folder / "gone" / "take(Riff1).gp4";
    struct Case {
        int error;
        const char* reason;
    };
    // Several codes share one reason on purpose, such as EACCES with EPERM. EAGAIN and EWOULDBLOCK
    // are the same number on Linux but may differ elsewhere, so both are listed.
    const Case cases[] = {
        {ENOTDIR, "в пути к папке есть файл вместо папки"},
        {EISDIR, "под этим именем уже есть папка"},
        {EACCES, "нет прав на запись"},
        {EPERM, "нет прав на запись"},
        {ENOSPC, "на диске нет места"},
#ifdef EDQUOT  // no disk quotas on Windows
        {EDQUOT, "на диске нет места"},
#endif
        {EROFS, "диск только для чтения"},
        {ENAMETOOLONG, "слишком длинное имя файла"},
        {ELOOP, "ссылки в пути к папке ведут по кругу"},
        {EMFILE, "открыто слишком много файлов, закройте лишние программы"},
        {ENFILE, "открыто слишком много файлов, закройте лишние программы"},
        {EIO, "сбой диска при записи"},
        {EBUSY, "файл занят другой программой"},
        {ETXTBSY, "файл занят другой программой"},
        {EINVAL, "недопустимое имя файла"},
        {EEXIST, "в папке не удалось создать временный файл"},
        {EXDEV, "файл нельзя перенести с диска на диск"},
        {EFBIG, "файл слишком велик для этого диска"},
        {EOVERFLOW, "файл слишком велик для этого диска"},
        {ENOMEM, "не хватает памяти"},
        {EINTR, "запись прервана"},
        {ENXIO, "устройство недоступно"},
        {EAGAIN, "файл временно недоступен, попробуйте ещё раз"},
        {EWOULDBLOCK, "файл временно недоступен, попробуйте ещё раз"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DescribeWriteError(Errno(c.error), inFolder), QString::fromUtf8(c.reason))
            << std::strerror(c.error);
    }
    // A missing entry means a missing folder only when the folder is missing;
    // in a folder that exists (such as /proc) the system allows no new file.
    EXPECT_EQ(DescribeWriteError(Errno(ENOENT), inMissingFolder), "папка не найдена");
    // Same code as the check above with only the path changed, so the folder itself must decide
    // between the two texts.
    EXPECT_EQ(DescribeWriteError(Errno(ENOENT), inFolder), "в этой папке нельзя создавать файлы");
    EXPECT_EQ(DescribeWriteError(saving::WriteError::ReadOnlyTarget, inFolder),
              "файл только для чтения");
    // The files not tried after a full disk are told with it.
    EXPECT_EQ(DescribeWriteError(saving::WriteError::NotTriedDiskFull, inFolder),
              "на диске нет места");
    // An error nobody expected still says what the system says.
    EXPECT_EQ(DescribeWriteError(Errno(ECHILD), inFolder),
              "ошибка записи (" + QString::fromLocal8Bit(std::strerror(ECHILD)) + ")");
}

// Numbers the files from first to first + count - 1, all with one error. Passing first lets joined
// parts continue the numbering: 21 failures from 1, then one from 22, give no name twice.
std::vector<FailedWrite> Failures(const fs::path& folder, int count, int error, int first = 1) {
    std::vector<FailedWrite> failures;
    for (int riff = first; riff < first + count; ++riff) {
        failures.push_back({folder / ("take(Riff" + std::to_string(riff) + ").gp4"), Errno(error)});
    }
    return failures;
}

// Keeps the parts in the order given, which matters because the details are compared with the
// first and the last failure of the list.
std::vector<FailedWrite> Joined(std::initializer_list<std::vector<FailedWrite>> parts) {
    std::vector<FailedWrite> all;
    for (const auto& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

// Shows the box as the program would and checks that it and its details fit
// a 1280 x 800 screen and the screen it is on.
void ExpectBoxFitsTheScreen(const SaveFailureMessage& message) {
    const std::unique_ptr<QMessageBox> box =
        MakeMessageBox(QMessageBox::NoIcon, nullptr, "Toks", message.text, message.details);
    box->show();
    // Takes the smaller value of each dimension: a 1920 x 1040 area is held to 1280 x 800, while a
    // 1024 x 768 one stays as it is.
    const QSize screen = box->screen()->availableGeometry().size().boundedTo(QSize(1280, 800));
    EXPECT_LE(box->sizeHint().width(), screen.width());
    EXPECT_LE(box->sizeHint().height(), screen.height());
    EXPECT_LE(box->height(), screen.height());
    for (QAbstractButton* button : box->buttons()) {
        if (box->buttonRole(button) == QMessageBox::ActionRole) {
            button->click();  // shows the details
            // Lets the layout and resize events caused by the click run first; without this the
            // sizes could still be those of the closed box.
            QCoreApplication::processEvents();
            EXPECT_LE(box->sizeHint().width(), screen.width());
            EXPECT_LE(box->sizeHint().height(), screen.height());
            EXPECT_LE(box->height(), screen.height());
        }
    }
}

TEST(SaveReport, GroupsFailuresByFolderAndReasonAndFitsTheScreen) {
    toks_test::TempFolder existing("toks-report");
    // The cases with ENOENT expect "папка не найдена", so these folders must not exist on the
    // machine running the tests.
    const fs::path riffs = "/home/guitarist/riffs";  // missing
    const fs::path stick = "/media/stick";           // missing
    const QString here = QDir::toNativeSeparators(
        QString::fromStdU16String(existing.path().u16string()) + QStringLiteral("/"));
    // A UTF-8 literal: a plain one would be read in the ANSI code page on
    // Windows.
    const fs::path deep =
        u8"/home/guitarist/Музыка/Гитара/Риффы для новой песни/черновики/дубли/декабрь";

    struct Case {
        const char* name;
        std::vector<FailedWrite> failures;
        QString text;
        qsizetype detailLines;  // 0: no details
    };
    const QString head = QStringLiteral("Не удалось сохранить рифф(ы):\n\n");
    // Expected whenever the text leaves something out: names after the third, groups after the
    // second, or the middle of a long folder path.
    const QString seeDetails = QStringLiteral("\n\nПолный список — в подробностях.");
    // In "mixed reasons" the 21 ENOSPC failures and the quota one make a group of 22, although a
    // different error lies between them: three names are shown and 19 counted. EISDIR is the
    // second group, and the rest, 1 + 1 + 2, become the 4 for other reasons. The details still
    // have all 27 lines.
    const Case cases[] = {
        {"one file", Failures(riffs, 1, ENOENT),
         head + "1 рифф не сохранён в /home/guitarist/riffs/: папка не найдена.\n"
                "take(Riff1).gp4",
         0},
        {"five files", Failures(riffs, 5, ENOENT),
         head +
             "5 риффов не сохранены в /home/guitarist/riffs/: папка не найдена.\n"
             "take(Riff1).gp4, take(Riff2).gp4, take(Riff3).gp4 и ещё 2" +
             seeDetails,
         5},
        {"99 files", Failures(riffs, 99, ENOENT),
         head +
             "99 риффов не сохранены в /home/guitarist/riffs/: папка не найдена.\n"
             "take(Riff1).gp4, take(Riff2).gp4, take(Riff3).gp4 и ещё 96" +
             seeDetails,
         99},
        {"two folders", Joined({Failures(riffs, 2, ENOENT), Failures(stick, 1, EROFS, 3)}),
         head + "2 риффа не сохранены в /home/guitarist/riffs/: папка не найдена.\n"
                "take(Riff1).gp4, take(Riff2).gp4\n\n"
                "1 рифф не сохранён в /media/stick/: диск только для чтения.\n"
                "take(Riff3).gp4",
         0},
        {"mixed reasons",
         Joined({Failures(existing.path(), 21, ENOSPC), Failures(existing.path(), 1, EISDIR, 22),
                 Failures(existing.path(), 1, kOverQuota, 23),
                 Failures(existing.path(), 1, EACCES, 24), Failures(existing.path(), 1, EIO, 25),
                 Failures(existing.path(), 2, EROFS, 26)}),
         head + "22 риффа не сохранены в " + here +
             ": на диске нет места.\n"
             "take(Riff1).gp4, take(Riff2).gp4, take(Riff3).gp4 и ещё 19\n\n"
             "1 рифф не сохранён в " +
             here +
             ": под этим именем уже есть папка.\n"
             "take(Riff22).gp4\n\n"
             "Ещё 4 риффа не сохранены по другим причинам." +
             seeDetails,
         27},
        {"long folder", Failures(deep, 1, ENOENT),
         head +
             "1 рифф не сохранён в /home/guitarist/Музы…ля новой песни/черновики/дубли/декабрь/: "
             "папка не найдена.\n"
             "take(Riff1).gp4" +
             seeDetails,
         1},
    };
    for (const Case& c : cases) {
        // Names the case in failures raised inside ExpectBoxFitsTheScreen too, where the reported
        // line is the same for every case.
        SCOPED_TRACE(c.name);
        const SaveFailureMessage message = SaveFailureReport(c.failures);
        EXPECT_EQ(message.text, QDir::toNativeSeparators(c.text)) << message.text.toStdString();
        // Zero needs its own branch: splitting an empty string still gives one element, so a line
        // count could not tell it from a single line.
        if (c.detailLines == 0) {
            EXPECT_TRUE(message.details.isEmpty());
        } else {
            // Empty parts are kept by split, so a newline after the last entry would add a line
            // and fail the count.
            const QStringList lines = message.details.split(u'\n');
            EXPECT_EQ(lines.size(), c.detailLines);
            // The details name every file in full, in the order written.
            EXPECT_EQ(lines.front(),
                      DisplayPath(c.failures.front().target) + " — " +
                          DescribeWriteError(c.failures.front().error, c.failures.front().target) +
                          ".");
            EXPECT_TRUE(lines.back().startsWith(DisplayPath(c.failures.back().target) + " — "));
        }
        ExpectBoxFitsTheScreen(message);
    }
}

}  // namespace
