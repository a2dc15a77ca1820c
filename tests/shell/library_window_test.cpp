// The riff library in the window, driven headless through the fakes, each
// test with a library file of its own: keeping lines from the list,
// variations, the Library window's table, filter, details, deleting and
// undoing, what it carries out, a library that cannot be used, and the
// window and toks-cli writing at once.
#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QWindow>

#include <algorithm>
#include <fstream>
#include <set>

#include "ShellFixture.h"
#include "formats/formats.h"
#include "riffs/generator.h"
#include "riffs/variation.h"
#include "shell/LibraryModel.h"
#include "shell/LibraryWindow.h"
#include "shell/TempoPlot.h"

namespace {

namespace fs = std::filesystem;

class LibraryWindowTest : public ShellTest {
protected:
    std::unique_ptr<library::Library> Store() {
        auto opened = library::Library::Open(LibraryFile());
        EXPECT_TRUE(opened.ok()) << opened.detail;
        return std::move(opened.value);
    }
    std::vector<library::RiffRow> Kept() {
        auto rows = Store()->ReadAll();
        EXPECT_TRUE(rows.ok());
        return rows.value;
    }
    void SelectOnly(std::initializer_list<int> rows) {
        Form1->ListBox1->clearSelection();
        for (const int row : rows) {
            Form1->ListBox1->item(row)->setSelected(true);
        }
    }
    TLibraryWindow& OpenLibrary() {
        Form1->LibraryAction->trigger();
        EXPECT_NE(Form1->LibraryWindow, nullptr);
        return *Form1->LibraryWindow;
    }
    // The texts a column shows, top to bottom.
    static QStringList Column(const TLibraryWindow& window, int column) {
        QStringList texts;
        for (int row = 0; row < window.Model->rowCount(); ++row) {
            texts << window.Model->index(row, column).data().toString();
        }
        return texts;
    }
    // Chooses rows of the table, the first of them current, as clicks do
    // (whatever keys an earlier test left pressed).
    static void ChooseRows(TLibraryWindow& window, std::initializer_list<int> rows) {
        QItemSelectionModel* selection = window.Table->selectionModel();
        selection->clearSelection();
        for (const int row : rows) {
            selection->select(window.Model->index(row, 0),
                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
        selection->setCurrentIndex(window.Model->index(*rows.begin(), 0),
                                   QItemSelectionModel::NoUpdate);
    }
    static library::KeptRiff Riff(const std::string& line, const std::string& tuning,
                                  const std::string& style, std::int64_t keptAt) {
        library::KeptRiff riff;
        riff.name = line.substr(0, line.find(':'));
        riff.notes = line.substr(line.find(':') + 2);
        riff.tuning = tuning;
        riff.style = style;
        riff.keptAt = keptAt;
        return riff;
    }
};

TEST_F(LibraryWindowTest, KeepsTheSelectedLinesOnceWithHowTheyWereMade) {
    // As the save command says, with nothing to keep.
    Form1->KeepAction->trigger();
    Generate("3", 4);
    Form1->Button5->click();
    Form1->KeepAction->trigger();
    EXPECT_EQ(fake.messages, (std::vector<QString>{QStringLiteral("Нет риффов."),
                                                   QStringLiteral("Нет выбранных риффов.")}));
    // Nothing was kept, so there is no library file yet.
    EXPECT_FALSE(fs::exists(LibraryFile()));

    RiffChoice choice = Form1->Choice();
    choice.tuning = riffs::FindTuning("drop-d");
    Form1->SetChoice(choice);
    const QStringList lines = Lines();
    SelectOnly({0, 2});
    Form1->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form1));
    QTest::keyClick(Form1->ListBox1, Qt::Key_D, Qt::ControlModifier);
    Form1->KeepAction->trigger();  // the second time keeps nothing new
    EXPECT_EQ(Lines(), lines);     // the list is as it was
    const std::vector<library::RiffRow> kept = Kept();
    ASSERT_EQ(kept.size(), 2u);
    for (const auto& [row, index] : {std::pair{0, 0}, std::pair{1, 2}}) {
        const library::KeptRiff& riff = kept[static_cast<std::size_t>(row)].riff;
        EXPECT_EQ(riff.Line(), lines[index].toStdString());
        EXPECT_EQ(riff.tuning, "drop-d");
        EXPECT_EQ(riff.scale, "all");
        EXPECT_EQ(riff.style, "classic");
        EXPECT_EQ(riff.keptAt, fake.now);
        // Enough to make it again: riff I of a run from that second.
        EXPECT_EQ(riff.origin.runSecond, 1'700'000'000u);
        EXPECT_EQ(riff.origin.runIndex, index + 1);
        EXPECT_EQ(riff.origin.noteCount, 4);
        EXPECT_EQ(riffs::RiffLineOfRun(*riff.origin.runSecond, 4, index + 1, 1), riff.Line());
    }
    EXPECT_EQ(fake.messages.size(), 2u);
    Form1->SetChoice(RiffChoice());  // the settings file is the other tests' too
}

TEST_F(LibraryWindowTest, AVariationIsTheNextLineAndVaryingItWalksOn) {
    const std::string parent = "E(1/4) G#(1/8) A(1) D#(1/2) ";
    Form1->ListBox1->addItem(QString::fromStdString("Riff1: " + parent));
    Form1->RiffNumber = 2;
    Form1->ListBox1->setCurrentRow(0);
    fake.now = 1'700'000'100;
    Form1->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form1));
    const auto step = [&](std::int32_t number, std::uint32_t seed, int steps) {
        return riffs::VaryRiff(parent, number, seed, steps).variation->line;
    };
    QTest::keyClick(Form1->ListBox1, Qt::Key_R, Qt::ControlModifier);
    Form1->VaryAction->trigger();  // on the new line: a step further
    Form1->ListBox1->setCurrentRow(0);
    Form1->VaryAction->trigger();  // on the parent, in the same second: a walk of its own
    EXPECT_EQ(Lines(), (QStringList{QString::fromStdString("Riff1: " + parent),
                                    QString::fromStdString(step(2, 1'700'000'100, 1)),
                                    QString::fromStdString(step(3, 1'700'000'100, 2)),
                                    QString::fromStdString(step(4, 1'700'000'101, 1))}));
    EXPECT_EQ(Form1->RiffNumber, 5);
    // The new line alone is chosen, so Ctrl+R again walks on from it.
    EXPECT_EQ(Form1->ListBox1->currentRow(), 3);
    EXPECT_EQ(Form1->ListBox1->selectedItems().size(), 1);

    // Kept with its parent (after it, even), the variation is its family.
    SelectOnly({2, 0});
    Form1->KeepAction->trigger();
    const std::vector<library::RiffRow> kept = Kept();
    ASSERT_EQ(kept.size(), 2u);
    const library::KeptRiff& root = kept[0].riff;
    const library::KeptRiff& variation = kept[1].riff;
    EXPECT_EQ(root.notes, parent);
    EXPECT_EQ(variation.origin.parentId, root.id);
    EXPECT_EQ(variation.origin.parentNotes, parent);
    EXPECT_EQ(variation.origin.variationSeed, 1'700'000'100u);
    EXPECT_EQ(variation.origin.variationStep, 2);
    const auto family = Store()->FamilyOf(variation.id);
    ASSERT_EQ(family.value.size(), 2u);
    EXPECT_EQ(family.value[0].riff.id, root.id);
    EXPECT_EQ(family.value[1].generation, 1);

    // The library shows the family, and varies a kept variation on: step 3.
    TLibraryWindow& window = OpenLibrary();
    ASSERT_TRUE(window.ChooseRiff(variation.id));
    ASSERT_EQ(window.FamilyList->count(), 2);
    EXPECT_TRUE(window.FamilyList->item(1)->text().trimmed().startsWith(QStringLiteral("Riff3:")));
    EXPECT_TRUE(window.FamilyList->item(1)->font().bold());
    EXPECT_TRUE(window.OriginLabel->text().contains(QStringLiteral("шаг 2")));
    window.VaryButton->click();
    EXPECT_EQ(Lines().back().toStdString(), step(5, 1'700'000'100, 3));

    // A line that cannot be varied says why and adds nothing.
    Form1->ListBox1->addItem(QStringLiteral("Riff9: E(1/16)PM "));
    Form1->ListBox1->setCurrentRow(Form1->ListBox1->count() - 1);
    const int lines = Form1->ListBox1->count();
    Form1->VaryAction->trigger();
    EXPECT_EQ(Form1->ListBox1->count(), lines);
    ASSERT_FALSE(fake.messages.empty());
    EXPECT_EQ(fake.messages.back(),
              QStringLiteral("Вариацию этого риффа сделать нельзя: в нём нечего изменить так, "
                             "чтобы его можно было сыграть."));
}

class LibraryTable : public LibraryWindowTest {
protected:
    void SetUp() override {
        LibraryWindowTest::SetUp();
        auto store = Store();
        const library::KeptRiff riffs[] = {
            Riff("Riff10: E(1/4) G(1/8) ", "e-standard", "classic", 1'700'000'000),
            Riff("Riff2: >E(1/8) E(1/16)PMx2 R(1/2.) ", "drop-d", "gallop", 1'700'000'100),
            Riff("Riff3: A(1/2) C(1/2) ", "drop-d", "classic", 1'700'000'200),
            Riff("Riff1: D(1) ", "e-standard", "doom", 1'700'000'300),
        };
        for (library::KeptRiff riff : riffs) {
            if (riff.name == "Riff3") {
                riff.note = "для куплета";
                riff.tags = {"doom", "медленно"};
            }
            if (riff.name == "Riff2") {
                riff.tags = {"Doom"};
            }
            ids.push_back(store->Keep(riff).value);
        }
        library::Take take;
        take.notes = "A(1/2) C(1/2)";
        take.startedAt = 1'700'000'500;
        take.seconds = 90;
        take.AddPass(140);
        take.AddPass(150);
        ASSERT_TRUE(store->LogTake(take).ok());
    }
    std::vector<std::int64_t> ids;
};

TEST_F(LibraryTable, ShowsTheKeptRiffsNewestFirstFoundBySortedAsAsked) {
    TLibraryWindow& window = OpenLibrary();
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Библиотека"));
    EXPECT_EQ(window.windowHandle()->transientParent(), Form1->windowHandle());
    EXPECT_EQ(Column(window, TLibraryModel::NameColumn),
              (QStringList{"Riff1", "Riff3", "Riff2", "Riff10"}));
    EXPECT_EQ(window.StatusLabel->text(), QStringLiteral("Риффов в библиотеке: 4, показано: 4."));
    // Each column as the guitarist reads it.
    EXPECT_EQ(window.Model->index(1, TLibraryModel::LineColumn).data(),
              QStringLiteral("A(1/2) C(1/2)"));
    EXPECT_EQ(window.Model->index(1, TLibraryModel::TuningColumn).data(), QStringLiteral("Drop D"));
    EXPECT_EQ(window.Model->index(2, TLibraryModel::StyleColumn).data(), QStringLiteral("Галоп"));
    EXPECT_EQ(window.Model->index(1, TLibraryModel::BestTempoColumn).data(), QStringLiteral("150"));
    EXPECT_EQ(window.Model->index(1, TLibraryModel::PracticeTimeColumn).data(),
              QStringLiteral("0:01:30"));
    EXPECT_EQ(window.Model->index(0, TLibraryModel::BestTempoColumn).data(), QString());
    EXPECT_EQ(window.Model->index(1, TLibraryModel::NoteColumn).data(),
              QStringLiteral("для куплета"));
    EXPECT_EQ(window.Model->index(1, TLibraryModel::KeptAtColumn).data(),
              TLibraryModel::MomentText(1'700'000'200));

    // The filter: text in any case and alphabet, a tag, a tuning, a style.
    struct Case {
        QString text;
        QString tag, tuning, style;
        QStringList names;
    };
    for (const Case& c : {
             Case{QStringLiteral("КУПЛЕТ"), {}, {}, {}, {"Riff3"}},
             Case{QStringLiteral("e(1/"), {}, {}, {}, {"Riff2", "Riff10"}},
             Case{{}, QStringLiteral("doom"), {}, {}, {"Riff3", "Riff2"}},
             Case{{}, {}, QStringLiteral("drop-d"), {}, {"Riff3", "Riff2"}},
             Case{{}, QStringLiteral("doom"), {}, QStringLiteral("classic"), {"Riff3"}},
             Case{QStringLiteral("нет такого"), {}, {}, {}, {}},
         }) {
        SCOPED_TRACE(c.text.toStdString() + "/" + c.tag.toStdString());
        window.FindEdit->setText(c.text);
        window.TagBox->setCurrentIndex(std::max(0, window.TagBox->findData(c.tag)));
        window.TuningBox->setCurrentIndex(std::max(0, window.TuningBox->findData(c.tuning)));
        window.StyleBox->setCurrentIndex(std::max(0, window.StyleBox->findData(c.style)));
        EXPECT_EQ(Column(window, TLibraryModel::NameColumn), c.names);
    }
    EXPECT_EQ(window.StatusLabel->text(), QStringLiteral("Риффов в библиотеке: 4, показано: 0."));
    window.FindEdit->clear();
    window.TagBox->setCurrentIndex(0);
    window.StyleBox->setCurrentIndex(0);
    window.TuningBox->setCurrentIndex(0);
    // Names sort as numbers do; a click on the header again turns the order.
    window.Table->sortByColumn(TLibraryModel::NameColumn, Qt::AscendingOrder);
    EXPECT_EQ(Column(window, TLibraryModel::NameColumn),
              (QStringList{"Riff1", "Riff2", "Riff3", "Riff10"}));
    window.Table->sortByColumn(TLibraryModel::BestTempoColumn, Qt::DescendingOrder);
    EXPECT_EQ(Column(window, TLibraryModel::NameColumn).front(), QStringLiteral("Riff3"));
}

TEST_F(LibraryTable, DeletingAsksNothingAndCtrlZBringsTheRiffsBackWhileTheWindowIsOpen) {
    TLibraryWindow& window = OpenLibrary();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    ChooseRows(window, {0, 2});
    window.Table->setFocus();
    QTest::keyClick(window.Table, Qt::Key_Delete);
    EXPECT_TRUE(fake.messages.empty());
    EXPECT_EQ(Column(window, TLibraryModel::NameColumn), (QStringList{"Riff3", "Riff10"}));
    EXPECT_EQ(Kept().size(), 2u);
    EXPECT_TRUE(window.StatusLabel->text().startsWith(QStringLiteral("Удалено риффов: 2")));

    QTest::keyClick(&window, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Column(window, TLibraryModel::NameColumn),
              (QStringList{"Riff1", "Riff3", "Riff2", "Riff10"}));
    std::set<std::int64_t> back;
    for (const library::RiffRow& row : Kept()) {
        back.insert(row.riff.id);
    }
    EXPECT_EQ(back, std::set<std::int64_t>(ids.begin(), ids.end()));  // with their ids
    // The tags came back with them.
    EXPECT_EQ(window.TagBox->findData(QStringLiteral("Doom")) >= 0, true);

    // Once the window is closed, a deletion stays.
    ChooseRows(window, {0});
    window.DeleteButton->click();
    window.close();
    OpenLibrary();
    EXPECT_FALSE(window.UndoAction->isEnabled());
    window.UndoAction->trigger();
    EXPECT_EQ(Kept().size(), 3u);
}

TEST_F(LibraryTable, TheNoteAndTagsAreEditedAndTheDetailsShowThePractice) {
    TLibraryWindow& window = OpenLibrary();
    ASSERT_TRUE(window.ChooseRiff(ids[2]));
    EXPECT_EQ(window.NoteEdit->toPlainText(), QStringLiteral("для куплета"));
    EXPECT_EQ(window.TagsEdit->text(), QStringLiteral("doom, медленно"));
    EXPECT_TRUE(window.PracticeLabel->text().contains(QStringLiteral("150 уд/мин")));
    EXPECT_TRUE(window.OriginLabel->text().contains(QStringLiteral("Строй: Drop D")));
    EXPECT_EQ(window.Plot->Days().size(), 1u);

    window.NoteEdit->setPlainText(QStringLiteral("припев\nна двух гитарах"));
    window.TagsEdit->setText(QStringLiteral(" быстро ,, дум "));
    // Kept when another riff is chosen.
    window.ChooseRiff(ids[0]);
    const auto riff = Store()->Find(ids[2]).value;
    ASSERT_TRUE(riff);
    EXPECT_EQ(riff->note, "припев\nна двух гитарах");
    EXPECT_EQ(riff->tags, (std::vector<std::string>{"быстро", "дум"}));
    const std::optional<int> row = window.Model->RowOf(ids[2]);
    ASSERT_TRUE(row);
    EXPECT_EQ(window.Model->index(*row, TLibraryModel::NoteColumn).data(),
              QStringLiteral("припев …"));
    EXPECT_GE(window.TagBox->findData(QStringLiteral("дум")), 0);
}

// Played, copied, dragged and saved as from the list, each in the tuning it
// was kept in; riffs of one name saved together are told apart by their ids.
TEST_F(LibraryTable, ARiffIsCarriedAsFromTheListInItsOwnTuning) {
    auto store = Store();
    const std::int64_t again =
        store->Keep(Riff("Riff3: B(1/4) ", "e-standard", "classic", 1'700'000'400)).value;
    TLibraryWindow& window = OpenLibrary();
    window.Reload();
    ASSERT_TRUE(window.ChooseRiff(ids[2]));
    window.Table->selectionModel()->select(window.Model->index(*window.Model->RowOf(again), 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
    const std::vector<CarriedRiff> carried = window.ChosenToCarry();
    ASSERT_EQ(carried.size(), 2u);

    window.CopyClick();
    const QMimeData* copied = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->text(), QStringLiteral("Riff3: B(1/4) \nRiff3: A(1/2) C(1/2) "));

    const toks_test::TempFolder folder("toks-library-save");
    const formats::Format& midi = *formats::Find("mid");
    fake.dialogAnswer = QString::fromStdU16String((folder / "take").u16string());
    window.SaveActions[1]->trigger();
    EXPECT_EQ(folder.Names(),
              (std::vector<std::string>{"take(Riff3-id" + std::to_string(ids[2]) + ").mid",
                                        "take(Riff3-id" + std::to_string(again) + ").mid"}));
    EXPECT_EQ(toks_test::ReadBytes(folder / ("take(Riff3-id" + std::to_string(ids[2]) + ").mid")),
              midi.bytesOf("Riff3: A(1/2) C(1/2) ", {120, riffs::FindTuning("drop-d")}));
    EXPECT_EQ(fake.dialogLooks.back().title, QStringLiteral("Сохранить как MIDI"));

    // A drag offers the lines and their MIDI files.
    std::unique_ptr<QMimeData> dragged(
        window.Model->mimeData(window.Table->selectionModel()->selectedIndexes()));
    ASSERT_TRUE(dragged);
    EXPECT_EQ(dragged->urls().size(), 2);
    EXPECT_EQ(dragged->text(), copied->text());
}

// A library file may have been changed by another program: a kept riff
// whose line is no riff line (a name that would lead its file out of the
// chosen folder, an unknown note, more bars than a line holds) is not shown,
// so nothing is played, saved or dragged of it, and the status line says so.
TEST_F(LibraryTable, KeptRiffsThatAreNoRiffLinesAreNotShownAndToldOf) {
    auto store = Store();
    for (const auto& [name, notes] : std::initializer_list<std::pair<std::string, std::string>>{
             {"x)/../../escaped(", "E(1/4) "},
             {"Riff7", "H(1/4) G(1/8) "},
             {"Riff8", "C(1)x16 C(1)x16 "}}) {
        library::KeptRiff riff = Riff("Riff9: E(1/4) ", "e-standard", "classic", 1'700'000'900);
        riff.name = name;
        riff.notes = notes;
        ASSERT_TRUE(store->Keep(riff).ok()) << name;
    }
    TLibraryWindow& window = OpenLibrary();
    window.Reload();
    EXPECT_EQ(Column(window, 0), (QStringList{"Riff1", "Riff3", "Riff2", "Riff10"}));
    EXPECT_TRUE(
        window.StatusLabel->text().contains(QStringLiteral("Не показаны испорченные риффы: 3")))
        << window.StatusLabel->text().toStdString();

    ChooseRows(window, {0, 1, 2, 3});
    const toks_test::TempFolder folder("toks-library-damaged");
    fs::create_directories(folder / "sub" / "take(x)");
    fake.dialogAnswer = QString::fromStdU16String((folder / "sub" / "take").u16string());
    window.SaveActions[0]->trigger();
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"sub"});
    EXPECT_TRUE(fs::is_empty(folder / "sub" / "take(x)"));
}

// A file that is no library is told once, kept as it is, and everything
// else goes on; keeping, a command, says each time why it cannot.
TEST_F(LibraryWindowTest, ALibraryThatCannotBeUsedIsToldAndTheProgramGoesOn) {
    toks_test::WriteText(LibraryFile(), "no library\n");
    const auto bytes = toks_test::ReadBytes(LibraryFile());
    Form1->ListBox1->addItems({QStringLiteral("Riff1: E(1/4) "), QStringLiteral("Riff2: A(1/8) ")});
    Form1->RiffNumber = 3;
    TLibraryWindow& window = OpenLibrary();
    ASSERT_EQ(fake.messages.size(), 1u);
    EXPECT_TRUE(fake.messages[0].startsWith(
        QStringLiteral("Библиотеку риффов нельзя открыть: этот файл — не библиотека риффов")));
    EXPECT_TRUE(window.StatusLabel->text().startsWith(QStringLiteral("Библиотека недоступна")));
    window.close();
    OpenLibrary();
    EXPECT_EQ(fake.messages.size(), 1u);

    SelectOnly({0});
    Form1->KeepAction->trigger();
    Form1->KeepAction->trigger();
    ASSERT_EQ(fake.messages.size(), 3u);
    EXPECT_EQ(fake.messages[2], QStringLiteral("Рифф не сохранён в библиотеке: этот файл — не "
                                               "библиотека риффов (не база данных SQLite)."));
    // Variations need no library.
    Form1->ListBox1->setCurrentRow(1);
    Form1->VaryAction->trigger();
    EXPECT_EQ(Form1->ListBox1->count(), 3);
    EXPECT_EQ(toks_test::ReadBytes(LibraryFile()), bytes);
}

#ifndef _WIN32
// A library that may be read but not written is shown, and keeping,
// deleting and editing are refused, each keep saying why.
TEST_F(LibraryWindowTest, AReadOnlyLibraryIsShownButNotChanged) {
    Store()->Keep(Riff("Riff4: B(1/4) ", "e-standard", "classic", 1'700'000'000));
    fs::permissions(LibraryFile(),
                    fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    TLibraryWindow& window = OpenLibrary();
    EXPECT_EQ(window.Model->rowCount(), 1);
    EXPECT_TRUE(window.StatusLabel->text().endsWith(QStringLiteral("Только для чтения.")));
    EXPECT_FALSE(window.DeleteButton->isEnabled());
    EXPECT_TRUE(window.NoteEdit->isReadOnly());
    Form1->ListBox1->addItem(QStringLiteral("Riff1: E(1/4) "));
    SelectOnly({0});
    Form1->KeepAction->trigger();
    ASSERT_EQ(fake.messages.size(), 1u);
    EXPECT_EQ(
        fake.messages[0],
        QStringLiteral("Рифф не сохранён в библиотеке: библиотека открыта только для чтения."));
    fs::permissions(LibraryFile(), fs::perms::owner_write, fs::perm_options::add);
    EXPECT_EQ(Kept().size(), 1u);
}
#endif

#ifdef TOKS_CLI_PATH
// The window keeps riffs while toks-cli adds others to the same library:
// neither loses one, and the window shows what toks-cli wrote.
TEST_F(LibraryWindowTest, TheWindowAndToksCliWriteAtOnceAndLoseNothing) {
    constexpr int kEach = 60;
    const toks_test::TempFolder folder("toks-library-lines");
    const std::vector<std::string> theirs = riffs::GenerateRiffLines(1'600'000'000u, 6, kEach, 100);
    {
        std::ofstream file(folder / "lines.txt", std::ios::binary);
        for (const std::string& line : theirs) {
            file << line << '\n';
        }
    }
    const std::vector<std::string> ours = riffs::GenerateRiffLines(1'500'000'000u, 6, kEach, 1);
    TLibraryWindow& window = OpenLibrary();
    QProcess cli;
    cli.start(QStringLiteral(TOKS_CLI_PATH),
              {QStringLiteral("library"), QStringLiteral("add"), QStringLiteral("--lines"),
               QString::fromStdU16String((folder / "lines.txt").u16string())});
    ASSERT_TRUE(cli.waitForStarted());
    for (const std::string& line : ours) {
        Form1->ListBox1->addItem(QString::fromStdString(line));
        SelectOnly({Form1->ListBox1->count() - 1});
        Form1->KeepAction->trigger();
    }
    ASSERT_TRUE(cli.waitForFinished(60'000));
    EXPECT_EQ(cli.exitCode(), 0) << cli.readAllStandardError().toStdString();
    EXPECT_TRUE(fake.messages.empty());
    std::set<std::string> notes;
    for (const std::vector<std::string>* lines : {&theirs, &ours}) {
        for (const std::string& line : *lines) {
            notes.insert(library::NotesKey(line));
        }
    }
    EXPECT_EQ(Kept().size(), notes.size());
    window.CheckForChanges();
    EXPECT_EQ(window.Model->Kept(), static_cast<int>(notes.size()));
}
#endif

}  // namespace
