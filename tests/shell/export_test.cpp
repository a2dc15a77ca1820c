#include <QAction>
#include <QDir>

#include <ostream>
#include <sstream>

#include "ShellFixture.h"
#include "formats/formats.h"
#include "gp4/song_file.h"
#include "support/TempFolder.h"
#ifdef TOKS_HAVE_CLI
#include "cli/cli.h"
#endif

namespace fs = std::filesystem;
using toks_test::ReadBytes;

namespace {

class Export : public SavingTest {
protected:
    Export() : SavingTest("toks-export") {}

    // The folder as the report spells it: with a separator at its end.
    QString FolderText() const {
        // Goes through UTF-16 so that no character of the path is lost, and turns "/" into "\" on
        // Windows, as the expected reports are compared character by character.
        return QDir::toNativeSeparators(QString::fromStdU16String(folder.path().u16string()) + "/");
    }
};

TEST_F(Export, ACancelledDialogWritesNothingAndSaysNothing) {
    // A name that no line in the list has, so an export that went ahead would be seen to overwrite
    // it.
    Form1->CurrentRiffName = "Riff9";
    Select({0});
    fake.dialogAnswer.reset();
    Form1->Button3->click();
    EXPECT_EQ(fake.dialogRuns, 1);
    EXPECT_TRUE(fake.messages.empty());
    EXPECT_EQ(Form1->CurrentRiffName, "Riff9");
    EXPECT_EQ(Form3->ListBox2->count(), 0);
}

// The song save goes through the File window, riff by riff in list order
// (what every save does is in SaveFormat below).
TEST_F(Export, TheSongSaveGoesThroughTheFileWindowInListOrder) {
    Select({4, 0, 2});
    ChooseInDialog(folder / "take");
    Form1->Button3->click();

    EXPECT_EQ(ReadBytes(folder / "take(Riff1).gp4").size(), 1078u);
    EXPECT_EQ(Form1->CurrentRiffName, "Riff5");  // the last one written
    // The Between list holds the last riff's beat block: 2 beats.
    EXPECT_EQ(Form3->ListBox2->count(), 4 + 2 * 12);
}

// A riff in bars brings a header of its own bars and nothing after them; a
// classic riff saved with it, before and after, keeps its own song.
TEST_F(Export, SavesARiffInBarsBesideClassicRiffs) {
    const QString groove = QStringLiteral("Riff6: >E(1/8) E(1/16)PMx2 R(1/4) G(1/2.) ");
    Form1->ListBox1->insertItem(1, groove);
    Select({0, 1, 2});
    ChooseInDialog(folder / "take");
    Form1->Button3->click();

    EXPECT_EQ(folder.Names(),
              (std::vector<std::string>{"take(Riff1).gp4", "take(Riff2).gp4", "take(Riff6).gp4"}));
    EXPECT_EQ(ReadBytes(folder / "take(Riff6).gp4"), gp4::SongFileBytes(groove.toStdString()));
    for (const int row : {0, 1}) {
        const std::string line = kFiveLines[row].toStdString();
        EXPECT_EQ(ReadBytes(folder / ("take(Riff" + std::to_string(row + 1) + ").gp4")),
                  gp4::SongFileBytes(line))
            << line;
    }
    EXPECT_EQ(Form3->ListBox3->count(), 16);  // the last one classic: the trailer is back

    Form1->Button5Click(nullptr);  // deselect all
    Select({1});
    ChooseInDialog(folder / "again");
    Form1->Button3->click();
    EXPECT_EQ(ReadBytes(folder / "again(Riff6).gp4"), gp4::SongFileBytes(groove.toStdString()));
    EXPECT_EQ(Form3->ListBox3->count(), 0);     // nothing after the bars
    EXPECT_EQ(Form3->ListBox1->count(), 1009);  // a header of two bars
}

TEST_F(Export, KeepsAnExtensionTheUserTypedAndReplacesAnOlderFile) {
    Select({1});
    ChooseInDialog(folder / "take.gp4");
    // The first dialog starts in the user's documents (or home), not in the
    // folder the program runs in.
    Form1->Button3->click();
    // Must be read before the next click, since the fake keeps only the latest start.
    EXPECT_EQ(fake.dialogStartedAt, TSaveDialog::FirstFolder());
    EXPECT_TRUE(QDir(TSaveDialog::FirstFolder()).exists());
    // Much longer than the 1042 bytes of the new file, so overwriting in place without cutting off
    // the rest would leave 9000 bytes and show up in the size check.
    toks_test::WriteText(folder / "take.gp4(Riff2).gp4", std::string(9000, 'o'));
    Form1->Button3->click();
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"take.gp4(Riff2).gp4"});
    EXPECT_EQ(ReadBytes(folder / "take.gp4(Riff2).gp4").size(), 1042u);

    // The next dialog starts where the last one ended.
    Form1->Button3->click();
    EXPECT_EQ(fake.dialogStartedAt, QString::fromStdU16String((folder / "take.gp4").u16string()));
}

TEST_F(Export, WritesIntoFoldersNamedInAnyScript) {
    // A u8 literal is read as UTF-8 whatever the system's locale or code page.
    fs::create_directory(folder / u8"Риффы 日本");
    Select({3});
    ChooseInDialog(folder / u8"Риффы 日本" / u8"дубль");
    Form1->Button3->click();
    EXPECT_TRUE(fake.messages.empty());
    EXPECT_TRUE(fs::exists(folder / u8"Риффы 日本" / u8"дубль(Riff4).gp4"));
}

TEST_F(Export, ReportsEveryFailedFileOnceAndStillWritesTheOthers) {
    Select({0, 1, 2});
    ChooseInDialog(folder / "take");
    // The blocked riff is the middle one of three, so Riff3 appears only if the export carries on
    // after a failure.
    fs::create_directory(folder / "take(Riff2).gp4");  // a folder where a file should go
    Form1->Button3->click();

    EXPECT_EQ(folder.Names(),
              (std::vector<std::string>{"take(Riff1).gp4", "take(Riff2).gp4", "take(Riff3).gp4"}));
    EXPECT_TRUE(fs::is_directory(folder / "take(Riff2).gp4"));
    // An ASSERT, because the lines below index the vectors and would read past their end if no
    // message had come.
    ASSERT_EQ(fake.messages.size(), 1u);
    const QString& message = fake.messages[0];
    EXPECT_EQ(message, QStringLiteral("Не удалось сохранить рифф(ы):\n\n"
                                      "1 рифф не сохранён в %1: под этим именем уже есть папка.\n"
                                      "take(Riff2).gp4")
                           .arg(FolderText()));
    EXPECT_EQ(fake.messageCaptions[0], Application->Title());
    // The fake fills this vector only in ShowDetailedMessage, so the index also relies on the
    // report being shown through that call.
    EXPECT_TRUE(fake.messageDetails[0].isEmpty());  // the message names the one file
}

TEST_F(Export, ReportsAMissingFolderForEachRiffInListOrder) {
    Select({4, 0, 2});
    ChooseInDialog(folder / "gone" / "take");
    Form1->Button3->click();
    ASSERT_EQ(fake.messages.size(), 1u);
    // One line for the folder and its reason; the files are attempted, and so
    // named, in the order of the list.
    EXPECT_EQ(fake.messages[0], QStringLiteral("Не удалось сохранить рифф(ы):\n\n"
                                               "3 риффа не сохранены в %1: папка не найдена.\n"
                                               "take(Riff1).gp4, take(Riff3).gp4, take(Riff5).gp4")
                                    .arg(QDir::toNativeSeparators(FolderText() + "gone/")));
    EXPECT_TRUE(folder.Names().empty());
}

#ifdef __linux__
// /proc exists but takes no new files; the report must not send the user
// looking for a missing folder.
TEST_F(Export, AFolderThatTakesNoFilesIsNotCalledMissing) {
    Select({0, 1});
    ChooseInDialog("/proc/take");
    Form1->Button3->click();
    ASSERT_EQ(fake.messages.size(), 1u);
    EXPECT_FALSE(fake.messages[0].contains(QStringLiteral("папка не найдена")))
        << fake.messages[0].toStdString();
    EXPECT_TRUE(fake.messages[0].contains(QStringLiteral("2 риффа не сохранены в /proc/: ")))
        << fake.messages[0].toStdString();
}
#endif

#ifndef _WIN32
TEST_F(Export, AnUnwritableFolderKeepsItsOlderFilesAndGetsNoTemporaryFile) {
    Select({0, 1});
    ChooseInDialog(folder / "take");
    toks_test::WriteText(folder / "take(Riff1).gp4", "older");
    {
        toks_test::UnwritableFolder unwritable(folder.path());
        if (!unwritable.active()) {
            GTEST_SKIP() << toks_test::UnwritableFolder::kSkipReason;
        }
        Form1->Button3->click();
    }
    ASSERT_EQ(fake.messages.size(), 1u);
    EXPECT_TRUE(fake.messages[0].contains(
        QStringLiteral("2 риффа не сохранены в %1: нет прав на запись.").arg(FolderText())))
        << fake.messages[0].toStdString();
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"take(Riff1).gp4"});
    EXPECT_EQ(ReadBytes(folder / "take(Riff1).gp4"),
              (std::vector<std::uint8_t>{'o', 'l', 'd', 'e', 'r'}));
}
#endif

#ifndef _WIN32
// A file its owner made read-only is kept, even for root, and said so; the
// other riffs are still saved.
TEST_F(Export, KeepsAReadOnlyFileAndSavesTheOthers) {
    Select({0, 1});
    ChooseInDialog(folder / "take");
    const fs::path kept = folder / "take(Riff2).gp4";
    toks_test::WriteText(kept, "older");
    fs::permissions(kept, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    Form1->Button3->click();

    ASSERT_EQ(fake.messages.size(), 1u);
    EXPECT_EQ(fake.messages[0], QStringLiteral("Не удалось сохранить рифф(ы):\n\n"
                                               "1 рифф не сохранён в %1: файл только для чтения.\n"
                                               "take(Riff2).gp4")
                                    .arg(FolderText()));
    EXPECT_EQ(ReadBytes(kept), (std::vector<std::uint8_t>{'o', 'l', 'd', 'e', 'r'}));
    EXPECT_EQ(ReadBytes(folder / "take(Riff1).gp4"),
              gp4::SongFileBytes(kFiveLines[0].toStdString()));
}
#endif

// --- every format's save --------------------------------------------------

// A save command of the window for each format of the table: the song file
// by its button, the others by their entries of the list's menu, each with
// the dialog it shows.
struct SaveCase {
    std::string_view format;
    const char* dialogTitle;           // UTF-8; none for the plain dialog
    std::vector<const char*> filters;  // UTF-8
};

const SaveCase kSaveCases[] = {
    {"gp4", "", {}},
    {"mid", "Сохранить как MIDI", {"Файлы MIDI (*.mid)", "Все файлы (*)"}},
    {"musicxml", "Сохранить как MusicXML", {"Партитуры MusicXML (*.musicxml)", "Все файлы (*)"}},
};

// Named by its format in the test's name.
void PrintTo(const SaveCase& c, std::ostream* out) {
    *out << c.format;
}

TEST(SaveFormats, EveryFormatOfTheTableHasItsCase) {
    std::vector<std::string_view> ids;
    for (const formats::Format& format : formats::All()) {
        ids.push_back(format.id);
    }
    std::vector<std::string_view> cases;
    for (const SaveCase& c : kSaveCases) {
        cases.push_back(c.format);
    }
    EXPECT_EQ(cases, ids);
}

class SaveFormat : public SavingTest, public testing::WithParamInterface<SaveCase> {
protected:
    SaveFormat() : SavingTest("toks-save") {}

    const formats::Format& Format() const { return *formats::Find(GetParam().format); }

    void Save() {
        if (&Format() == &formats::Default()) {
            Form1->Button3->click();
        } else {
            QAction* const command = Form1->SaveAsAction(Format().id);
            ASSERT_NE(command, nullptr);
            command->trigger();
        }
    }

    // A riff's file under the chosen name: "take(Riff1).mid".
    std::string FileName(const std::string& chosen, int row) const {
        return chosen + "(Riff" + std::to_string(row + 1) + ")" + std::string(Format().extension);
    }
};

TEST_P(SaveFormat, NeedsRiffsAndASelectionBeforeAskingForAName) {
    Form1->Button2->click();
    Save();
    Form1->ListBox1->addItems(kFiveLines);
    Save();
    EXPECT_EQ(fake.messages, (std::vector<QString>{QStringLiteral("Нет риффов."),
                                                   QStringLiteral("Нет выбранных риффов.")}));
    EXPECT_EQ(fake.dialogRuns, 0);
    EXPECT_TRUE(folder.Names().empty());
}

TEST_P(SaveFormat, WritesEachSelectedRiffUnderTheOneChosenPath) {
    Select({4, 0, 2});
    ChooseInDialog(folder / "take");
    Save();

    EXPECT_EQ(fake.dialogRuns, 1);
    ASSERT_EQ(fake.dialogLooks.size(), 1u);
    EXPECT_EQ(fake.dialogLooks[0].title, QString::fromUtf8(GetParam().dialogTitle));
    QStringList filters;
    for (const char* filter : GetParam().filters) {
        filters << QString::fromUtf8(filter);
    }
    EXPECT_EQ(fake.dialogLooks[0].filters, filters);
    EXPECT_TRUE(fake.messages.empty());
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{FileName("take", 0), FileName("take", 2),
                                                        FileName("take", 4)}));
    for (const int row : {0, 2, 4}) {
        EXPECT_EQ(ReadBytes(folder / FileName("take", row)),
                  Format().bytesOf(kFiveLines[row].toStdString(), {}))
            << FileName("take", row);
    }
    EXPECT_EQ(Form1->ListBox1->selectedItems().size(), 3);  // selection left as it was

    // A cancelled dialog writes nothing more; the next one starts at the
    // name chosen last.
    fake.dialogAnswer.reset();
    Save();
    EXPECT_EQ(fake.dialogStartedAt, QString::fromStdU16String((folder / "take").u16string()));
    EXPECT_EQ(folder.Names().size(), 3u);
}

#ifdef TOKS_HAVE_CLI
TEST_P(SaveFormat, WritesTheSameBytesAsTheCommandLineProgram) {
    Form1->Button4->click();
    ChooseInDialog(folder / "window");
    Save();

    std::istringstream in(kFiveLines.join('\n').toStdString());
    std::ostringstream out;
    std::ostringstream err;
    const std::string outPath = (folder / "cli").string();
    const std::string format(Format().id);
    const char* argv[] = {"toks-cli", "export", "--out",    outPath.c_str(),
                          "--lines",  "-",      "--format", format.c_str()};
    ASSERT_EQ(cli::RunCli(8, argv, in, out, err, [] { return 0u; }), 0) << err.str();
    for (int row = 0; row < 5; ++row) {
        EXPECT_EQ(ReadBytes(folder / FileName("window", row)),
                  ReadBytes(folder / FileName("cli", row)))
            << FileName("cli", row);
    }
}
#endif

INSTANTIATE_TEST_SUITE_P(Window, SaveFormat, testing::ValuesIn(kSaveCases),
                         [](const testing::TestParamInfo<SaveCase>& info) {
                             return std::string(info.param.format);
                         });

}  // namespace
