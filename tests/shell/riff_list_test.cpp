// The riff list's own commands: copying the selected lines, saving them as
// MIDI files and MusicXML scores (what every save does is in export_test),
// and dragging them out as text and as files.
#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QDrag>

#include <QApplication>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>
#include "tab/tab.h"

#include <algorithm>

#include "ShellFixture.h"
#include "midi/midi_file.h"
#include "musicxml/musicxml_file.h"
#include "shell/RiffList.h"
#include "support/TempFolder.h"

namespace fs = std::filesystem;
using toks_test::ReadBytes;

namespace {

// Goes through UTF-16, which fs::path converts to the platform's own form. A narrow string would
// be read in the system code page on Windows and could spoil names outside ASCII.
fs::path PathOf(const QString& text) {
    return fs::path(text.toStdU16String());
}

// The expected bytes come straight from the midi library, so a comparison with them shows that the
// window wrote what the library makes of that line, not that the bytes are good MIDI. Rows count
// from 0.
std::vector<std::uint8_t> MidiOf(int row) {
    return midi::MidiFileBytesOfLine(kFiveLines[row].toStdString());
}

// One mark for each row, top to bottom, so that a failed comparison shows which rows differ. With
// rows 0 and 2 selected out of five it gives true, false, true, false, false.
std::vector<bool> SelectionOf(const QListWidget* view) {
    std::vector<bool> marks;
    for (int row = 0; row < view->count(); ++row) {
        marks.push_back(view->item(row)->isSelected());
    }
    return marks;
}

// A row number that stands for the empty space below the lines.
constexpr int kBelowTheLines = -1;

// One step of a gesture. The type must be a press, a move or a release of the left button, as
// SendMouse works out the button state from it; row counts from 0 or is kBelowTheLines.
struct MouseStep {
    QEvent::Type type;
    int row;
    Qt::KeyboardModifiers modifiers;
};

// A mouse event straight to a list, at the middle of a row, with the left
// button held from press to release.
void SendMouse(QListWidget* view, const MouseStep& step) {
    // The list needs at least one line, since the last one is measured whatever row is asked for.
    // The empty-space point lies 20 pixels under that line's lower edge, where no item is.
    const QRect last = view->visualItemRect(view->item(view->count() - 1));
    const QPoint at = step.row == kBelowTheLines
                          ? QPoint(last.center().x(), last.bottom() + 20)
                          : view->visualItemRect(view->item(step.row)).center();
    // Follows Qt's rule for mouse events. The button is the one that caused the event, so a move
    // has none; the held buttons are the state after it, so a move still has the left one and a
    // release has none. A view that saw no held button during a move would neither select nor
    // drag.
    const Qt::MouseButton button = step.type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons held =
        step.type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(step.type, at, view->viewport()->mapToGlobal(at), button, held,
                      step.modifiers);
    // Item views take mouse input through their viewport, and the point is in its coordinates.
    // sendEvent returns only after the event is handled, so the caller can check the result at
    // once.
    QApplication::sendEvent(view->viewport(), &event);
}

// What a drag carried, kept after the drag object is gone.
struct Dragged {
    // The order of the fields matters: the RunDrag handlers fill this struct by position. A field
    // left as {} stays empty.
    QStringList formats;
    QString text;
    QList<QUrl> urls;
    QImage image;
    QByteArray score;  // the MusicXML offered, if any
};

// Stands in for the target of a drag. A real QDrag would start the system's drag and wait for a
// drop, so the tests replace RunDrag and keep what was offered.
class RiffList : public SavingTest {
protected:
    RiffList() : SavingTest("toks-riff-list") {}

    void SetUp() override {
        SavingTest::SetUp();
        list = Form1->ListBox1;
        // Everything is copied out here, while the drag and its mime data are still alive. The
        // picture is kept as a QImage so that tests can compare pixels.
        Form1->RiffList()->RunDrag = [this](QDrag& drag) {
            const QMimeData* data = drag.mimeData();
            drags.push_back({data->formats(), data->text(), data->urls(), drag.pixmap().toImage(),
                             data->data(TRiffList::kMusicXmlMimeType)});
            // The answer a target gives when it accepts a copy.
            return Qt::CopyAction;
        };
    }

    std::vector<bool> Selection() const { return SelectionOf(list); }

    // Sends a step without modifier keys; gestures with Shift or Ctrl call SendMouse themselves.
    void Mouse(QEvent::Type type, int row) { SendMouse(list, {type, row, Qt::NoModifier}); }

    // Presses on one row, moves over the rows between to another and lets go.
    void PressMoveRelease(int from, int to) {
        // From 2 to 4 this sends a press on 2, moves on 3 and 4, and a release on 4. The tests
        // that expect a drag go two rows, because in a stock QAbstractItemView the first move only
        // enters the dragging state and a later one starts the drag.
        Mouse(QEvent::MouseButtonPress, from);
        const int step = to > from ? 1 : -1;
        // The end is one step past the target so that the target row gets a move too. With from
        // equal to to, the step is -1 and both start and end are from - 1, so no move is sent and
        // the gesture is a plain click.
        for (int row = from + step; row != to + step; row += step) {
            Mouse(QEvent::MouseMove, row);
        }
        Mouse(QEvent::MouseButtonRelease, to);
    }

    // Borrowed from Form1, so it must not be used once the forms are destroyed.
    QListWidget* list = nullptr;
    // One entry for each run of the handler set in SetUp. It stays empty when a gesture only
    // selected.
    std::vector<Dragged> drags;
};

// --- the menu entries ----------------------------------------------------

TEST_F(RiffList, MenuEntriesFollowTheMenusOwnAfterASeparator) {
    QMenu empty;
    Form1->AddRiffListActions(&empty);
    ASSERT_EQ(empty.actions().size(), 4);
    EXPECT_EQ(empty.actions()[0]->text(), QStringLiteral("Копировать"));
    EXPECT_EQ(empty.actions()[1]->text(), QStringLiteral("Копировать как табулатуру"));
    EXPECT_EQ(empty.actions()[2]->text(), QStringLiteral("Сохранить как MIDI…"));
    EXPECT_EQ(empty.actions()[3]->text(), QStringLiteral("Сохранить как MusicXML…"));
    EXPECT_EQ(Form1->CopyAction->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_C));
    EXPECT_TRUE(Form1->CopyAction->isShortcutVisibleInContextMenu());

    QMenu playing;
    playing.addAction(QStringLiteral("Прослушать"));
    Form1->AddRiffListActions(&playing);
    ASSERT_EQ(playing.actions().size(), 6);
    EXPECT_TRUE(playing.actions()[1]->isSeparator());
    EXPECT_EQ(playing.actions()[2], Form1->CopyAction);
    EXPECT_EQ(playing.actions()[3], Form1->CopyTabAction);
    EXPECT_EQ(playing.actions()[4], Form1->SaveAsAction("mid"));
    EXPECT_EQ(playing.actions()[5], Form1->SaveAsAction("musicxml"));
}

TEST_F(RiffList, TheListsContextMenuEndsWithCopyAndSaveAsMidi) {
    QStringList entries;
    for (const QAction* action : Form1->ListMenu->actions()) {
        entries << (action->isSeparator() ? QStringLiteral("—") : action->text());
    }
    EXPECT_EQ(
        entries,
        (QStringList{
            QStringLiteral("Прослушать"), QStringLiteral("Остановить"), QStringLiteral("—"),
            QStringLiteral("Повторять по кругу"), QStringLiteral("—"), QStringLiteral("Практика…"),
            QStringLiteral("Строй, лад и ритм…"), QStringLiteral("—"), QStringLiteral("Вариация"),
            QStringLiteral("В библиотеку"), QStringLiteral("Библиотека…"), QStringLiteral("—"),
            QStringLiteral("Копировать"), QStringLiteral("Копировать как табулатуру"),
            QStringLiteral("Сохранить как MIDI…"), QStringLiteral("Сохранить как MusicXML…")}));
}

// The selected riffs as tab, in list order, as toks-cli prints them.
TEST_F(RiffList, CopyAsTabPutsTheSelectedRiffsOnTheClipboardAsTab) {
    // Given out of order on purpose: the expected text has row 1 before row 3.
    Select({3, 1});
    Form1->CopyTabAction->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              QString::fromStdString(tab::TabText(std::vector<std::string>{
                  kFiveLines[1].toStdString(), kFiveLines[3].toStdString()})));
    list->clearSelection();
    // A known text is put there first, so that a clipboard left alone can be told from one that
    // was emptied.
    QGuiApplication::clipboard()->setText("kept");
    Form1->CopyTabAction->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "kept");
}

// --- copy ----------------------------------------------------------------

TEST_F(RiffList, CtrlCCopiesEverySelectedLineInListOrder) {
    Select({3, 0, 2});
    // NoUpdate moves the current row without touching the selection. The plain call would select
    // row 3 alone in an extended-selection list, and the test would then copy one line instead of
    // three.
    list->setCurrentRow(3, QItemSelectionModel::NoUpdate);
    list->setFocus();
    QTest::keyClick(list, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              kFiveLines[0] + "\n" + kFiveLines[2] + "\n" + kFiveLines[3]);
    // The key press must leave the selection as it was.
    EXPECT_EQ(Selection(), (std::vector<bool>{true, false, true, true, false}));
}

TEST_F(RiffList, OneLineIsCopiedAsItIsAndNothingSelectedLeavesTheClipboard) {
    Select({1});
    Form1->CopyAction->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), kFiveLines[1]);  // no line break added

    list->clearSelection();
    QGuiApplication::clipboard()->setText("kept");
    // Both routes, the key and the action, are tried with nothing selected. Unlike saving, copying
    // then does nothing and shows no message.
    QTest::keyClick(list, Qt::Key_C, Qt::ControlModifier);
    Form1->CopyAction->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "kept");
    EXPECT_TRUE(fake.messages.empty());
}

// A line longer than the list is wide reads whole in its tooltip, the
// marks of the rhythm vocabulary as they are; a line shown whole has none.
// The list keeps its place and size, scrolls across, and copies the long
// line unchanged.
TEST_F(RiffList, ALongLineReadsWholeInItsTooltipAndIsCopiedUnchanged) {
    const QRect place = list->geometry();
    QString longLine = QStringLiteral("Riff6: ");
    for (int bar = 0; bar < 8; ++bar) {
        longLine += QStringLiteral(">E(1/8)PM E(1/16)PMx2 R(1/8) G(1/4.) A(1/16) R(1/16) | ");
    }
    list->addItem(longLine);
    const int row = list->count() - 1;
    list->scrollToTop();
    const QString tip =
        Form1->RiffList()->ToolTipAt(list->visualItemRect(list->item(row)).center());
    EXPECT_EQ(tip, QStringLiteral("<qt>%1</qt>").arg(longLine.toHtmlEscaped()));
    EXPECT_TRUE(tip.contains(QStringLiteral("&gt;E(1/8)PM E(1/16)PMx2 R(1/8)")));
    EXPECT_EQ(Form1->RiffList()->ToolTipAt(list->visualItemRect(list->item(1)).center()),
              QString());
    EXPECT_EQ(Form1->RiffList()->ToolTipAt(QPoint(5, list->viewport()->height() - 2)), QString());
    EXPECT_EQ(list->geometry(), place);
    // And it can be scrolled across.
    QApplication::processEvents();
    EXPECT_GT(list->horizontalScrollBar()->maximum(), 0);

    Select({row});
    Form1->CopyAction->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), longLine);
    EXPECT_EQ(
        QGuiApplication::clipboard()->mimeData()->data(TRiffList::kMusicXmlMimeType).toStdString(),
        musicxml::ScoreOfLine(longLine.toStdString()));
}

// A notation program takes the score of a single riff beside the text; a
// score holds one riff, so several lines go as text alone.
TEST_F(RiffList, OneCopiedRiffIsAlsoOfferedAsItsMusicXmlScore) {
    Select({1});
    Form1->CopyAction->trigger();
    const QMimeData* one = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->text(), kFiveLines[1]);
    const std::string score = musicxml::ScoreOfLine(kFiveLines[1].toStdString());
    EXPECT_EQ(one->data(TRiffList::kMusicXmlMimeType).toStdString(), score);

    Select({1, 2});
    Form1->CopyAction->trigger();
    // Asked for again because the clipboard owns its mime data, and the object behind the first
    // pointer may be gone after the second copy.
    const QMimeData* two = QGuiApplication::clipboard()->mimeData();
    EXPECT_EQ(two->text(), kFiveLines[1] + "\n" + kFiveLines[2]);
    EXPECT_FALSE(two->hasFormat(TRiffList::kMusicXmlMimeType));
}

// --- saving as MIDI and MusicXML --------------------------------------------

// A plain name is given its filter's extension by a native dialog (Windows'
// does), and a user may type it: the files are name(RiffN).ext all the same,
// never name.ext(RiffN).ext. Another extension is part of the name. The next
// dialog starts at the name as taken.
TEST_F(RiffList, SavesAsMidiAndMusicXmlTakeTheChosenNameWithoutTheirExtension) {
    struct Case {
        const char8_t* answer;
        bool musicXml;
        const char8_t* saved;
        const char8_t* nextStart;
    };
    const Case cases[] = {
        {u8"мой", false, u8"мой(Riff1).mid", u8"мой"},
        {u8"мой.mid", false, u8"мой(Riff1).mid", u8"мой"},
        {u8"мой.MID", false, u8"мой(Riff1).mid", u8"мой"},
        {u8"мой.mid.mid", false, u8"мой.mid(Riff1).mid", u8"мой.mid"},
        {u8".mid", false, u8".mid(Riff1).mid", u8".mid"},
        {u8"мой", true, u8"мой(Riff1).musicxml", u8"мой"},
        {u8"мой.musicxml", true, u8"мой(Riff1).musicxml", u8"мой"},
        {u8"мой.mid", true, u8"мой.mid(Riff1).musicxml", u8"мой.mid"},
    };
    Select({0});
    for (const Case& c : cases) {
        SCOPED_TRACE(reinterpret_cast<const char*>(c.answer));
        const toks_test::TempFolder into("toks-save-name");
        ChooseInDialog(into / c.answer);
        (c.musicXml ? Form1->SaveAsAction("musicxml") : Form1->SaveAsAction("mid"))->trigger();
        EXPECT_TRUE(fake.messages.empty());
        // Counted, not listed by name: the names are Cyrillic on any system.
        EXPECT_EQ(std::distance(fs::directory_iterator(into.path()), fs::directory_iterator()), 1);
        EXPECT_TRUE(fs::is_regular_file(into / c.saved));
        fake.dialogAnswer.reset();
        Form1->SaveAsAction("mid")->trigger();
        EXPECT_EQ(PathOf(fake.dialogStartedAt), into / c.nextStart);
    }
    // The song save keeps the chosen name whole, after a MIDI save too.
    const toks_test::TempFolder into("toks-save-name");
    ChooseInDialog(into / u8"мой.mid");
    Form1->SaveAsAction("mid")->trigger();
    ChooseInDialog(into / u8"мой.mid");
    Form1->Button3->click();
    EXPECT_TRUE(fs::is_regular_file(into / u8"мой.mid(Riff1).gp4"));
}

TEST_F(RiffList, SaveAsMidiReportsFailedFilesAndStillWritesTheOthers) {
    Select({0, 1, 2});
    ChooseInDialog(folder / "take");
    fs::create_directory(folder / "take(Riff2).mid");  // a folder where a file should go
    Form1->SaveAsAction("mid")->trigger();

    EXPECT_EQ(ReadBytes(folder / "take(Riff1).mid"), MidiOf(0));
    EXPECT_EQ(ReadBytes(folder / "take(Riff3).mid"), MidiOf(2));
    EXPECT_TRUE(fs::is_directory(folder / "take(Riff2).mid"));
    ASSERT_EQ(fake.messages.size(), 1u);
    const QString& message = fake.messages[0];
    // The same report as the song files' export gives.
    EXPECT_EQ(message, QStringLiteral("Не удалось сохранить рифф(ы):\n\n"
                                      "1 рифф не сохранён в %1: под этим именем уже есть папка.\n"
                                      "take(Riff2).mid")
                           .arg(QDir::toNativeSeparators(
                               QString::fromStdU16String(folder.path().u16string()) + "/")));
}

// --- mouse selection with dragging on ------------------------------------

// Gestures that select by mouse give the selection a plain list without
// dragging gives, pressing on an unselected line, on empty space, or with
// Shift or Ctrl held.
struct Gesture {
    // The earlier selection is set on the items directly, without the mouse; then the steps are
    // sent in order. The text only names the gesture in a failure message.
    std::string what;
    std::vector<int> selectedBefore;
    std::vector<MouseStep> steps;
};

TEST_F(RiffList, SelectingByMouseWorksAsInAListWithoutDragging) {
    constexpr Qt::KeyboardModifiers kNone = Qt::NoModifier;
    const QEvent::Type press = QEvent::MouseButtonPress;
    const QEvent::Type move = QEvent::MouseMove;
    const QEvent::Type release = QEvent::MouseButtonRelease;
    // None of these presses a selected line without a modifier, since that is the gesture that
    // starts a drag. With Ctrl held, even a press on a selected line followed by moves has to
    // select.
    const Gesture gestures[] = {
        {"drag-select down over unselected lines",
         {4},
         {{press, 1, kNone}, {move, 2, kNone}, {move, 3, kNone}, {release, 3, kNone}}},
        {"drag-select up",
         {},
         {{press, 4, kNone}, {move, 3, kNone}, {move, 2, kNone}, {release, 2, kNone}}},
        {"click", {1, 2}, {{press, 0, kNone}, {release, 0, kNone}}},
        {"Shift+click", {0}, {{press, 3, Qt::ShiftModifier}, {release, 3, Qt::ShiftModifier}}},
        {"Shift+press and move",
         {0},
         {{press, 2, Qt::ShiftModifier},
          {move, 3, Qt::ShiftModifier},
          {move, 4, Qt::ShiftModifier},
          {release, 4, Qt::ShiftModifier}}},
        {"Ctrl+click on an unselected line",
         {0},
         {{press, 2, Qt::ControlModifier}, {release, 2, Qt::ControlModifier}}},
        {"Ctrl+click on a selected line",
         {0, 2},
         {{press, 2, Qt::ControlModifier}, {release, 2, Qt::ControlModifier}}},
        {"Ctrl+press on a selected line and move",
         {0, 1, 2, 3, 4},
         {{press, 3, Qt::ControlModifier},
          {move, 2, Qt::ControlModifier},
          {move, 1, Qt::ControlModifier},
          {release, 1, Qt::ControlModifier}}},
        {"press below the lines and move up",
         {0},
         {{press, kBelowTheLines, kNone}, {move, 3, kNone}, {move, 2, kNone}, {release, 2, kNone}}},
    };

    // The expected results come from Qt's own list rather than from a written table. It has the
    // same mode, size and lines, so each step lands on the same row in both.
    QListWidget plain;
    plain.setSelectionMode(QAbstractItemView::ExtendedSelection);
    plain.resize(list->size());
    plain.addItems(kFiveLines);
    plain.show();

    for (const Gesture& gesture : gestures) {
        std::vector<std::vector<bool>> after;
        // Both lists go through the same gestures in the same order. That matters because
        // clearSelection keeps the current item, which can affect a later Shift gesture.
        for (QListWidget* view : {list, &plain}) {
            view->clearSelection();
            for (const int row : gesture.selectedBefore) {
                view->item(row)->setSelected(true);
            }
            for (const MouseStep& step : gesture.steps) {
                SendMouse(view, step);
            }
            after.push_back(SelectionOf(view));
        }
        // Entry 0 is the riff list, entry 1 the plain one.
        EXPECT_EQ(after[0], after[1]) << gesture.what;
    }
    EXPECT_TRUE(drags.empty());
}

TEST_F(RiffList, AClickOnASelectedLineStillSelectsItAlone) {
    Select({0, 2, 3});
    // No move is sent between press and release. A press on a selected line may be the start of a
    // drag, and only a release without a move shows that it was a click.
    PressMoveRelease(2, 2);
    EXPECT_EQ(Selection(), (std::vector<bool>{false, false, true, false, false}));
    EXPECT_TRUE(drags.empty());
}

// --- dragging out ----------------------------------------------------------

TEST_F(RiffList, MovingFromASelectedLineDragsTheSelectionAsTextAndMidiFiles) {
    EXPECT_TRUE(Form1->DragFolder().isEmpty());  // made at the first drag only
    Select({2, 0});
    PressMoveRelease(2, 4);

    ASSERT_EQ(drags.size(), 1u);
    // The moves reached rows 3 and 4, yet the selection is neither stretched nor reduced to the
    // pressed line.
    EXPECT_EQ(Selection(), (std::vector<bool>{true, false, true, false, false}));
    const Dragged& dragged = drags[0];
    EXPECT_TRUE(dragged.formats.contains("text/plain"));
    EXPECT_TRUE(dragged.formats.contains("text/uri-list"));
    EXPECT_EQ(dragged.text, kFiveLines[0] + "\n" + kFiveLines[2]);

    const fs::path dragFolder = PathOf(Form1->DragFolder());
    // Stops here if no folder was made, as the paths built from an empty one would point into the
    // working directory.
    ASSERT_FALSE(dragFolder.empty());
    ASSERT_EQ(dragged.urls.size(), 2);
    EXPECT_EQ(PathOf(dragged.urls[0].toLocalFile()), dragFolder / "Riff1.mid");
    EXPECT_EQ(PathOf(dragged.urls[1].toLocalFile()), dragFolder / "Riff3.mid");
    // Read after the drag has ended: a target may open the files only after the drop, so they have
    // to remain.
    EXPECT_EQ(ReadBytes(dragFolder / "Riff1.mid"), MidiOf(0));
    EXPECT_EQ(ReadBytes(dragFolder / "Riff3.mid"), MidiOf(2));
    // Complete files only: nothing half-written is left beside them (on
    // Windows the run's lock file is there too).
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dragFolder)) {
        if (entry.path().filename() != "toks-drag.lock") {
            names.push_back(entry.path().filename().string());
        }
    }
    // directory_iterator gives entries in no set order.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Riff1.mid", "Riff3.mid"}));
    EXPECT_TRUE(fake.messages.empty());
}

TEST_F(RiffList, ASingleDraggedRiffAlsoCarriesItsMusicXmlScore) {
    Select({2});
    PressMoveRelease(2, 4);
    // The same line is pressed in both drags, so the score's absence from the second comes from
    // the number of selected riffs and not from the line.
    Select({0, 2});
    PressMoveRelease(2, 4);
    ASSERT_EQ(drags.size(), 2u);
    EXPECT_TRUE(drags[0].formats.contains(TRiffList::kMusicXmlMimeType));
    EXPECT_EQ(drags[0].score.toStdString(), musicxml::ScoreOfLine(kFiveLines[2].toStdString()));
    EXPECT_FALSE(drags[1].formats.contains(TRiffList::kMusicXmlMimeType));
    EXPECT_EQ(drags[1].urls.size(), 2);
}

// The image that follows the mouse is the pressed line; when more riffs go,
// a badge beside it says how many.
TEST_F(RiffList, TheDragImageCountsTheRiffs) {
    Select({2});
    PressMoveRelease(2, 4);
    // Row 2 is pressed again, so both images show the same line and differ only by the badge.
    Select({0, 2, 3});
    PressMoveRelease(2, 4);
    ASSERT_EQ(drags.size(), 2u);
    const QImage& one = drags[0].image;
    const QImage& three = drags[1].image;
    ASSERT_FALSE(one.isNull());
    EXPECT_GT(three.width(), one.width());
    EXPECT_EQ(three.height(), one.height());
    // The line itself is unchanged at the left; the badge is drawn in the
    // highlight colour on the right.
    EXPECT_EQ(three.copy(0, 0, one.width(), one.height()).convertToFormat(QImage::Format_RGB32),
              one.convertToFormat(QImage::Format_RGB32));
    const QColor highlight = list->palette().color(QPalette::Highlight);
    // Four pixels in from the right edge at half height is a spot on the badge's background, clear
    // of the number.
    EXPECT_EQ(three.pixelColor(three.width() - 4, three.height() / 2).rgb(), highlight.rgb());
    // The badge's number differs with the count.
    const TRiffList& riffList = *Form1->RiffList();
    // 3 and 4 are both one digit long, so the two images can differ by the digit drawn.
    EXPECT_NE(riffList.DragImage(QPixmap::fromImage(one), 3).toImage(),
              riffList.DragImage(QPixmap::fromImage(one), 4).toImage());
}

TEST_F(RiffList, LinesAreOnlyEverCopiedOut) {
    EXPECT_EQ(list->model()->supportedDragActions(), Qt::CopyAction);
    // Replaces the fixture's handler, so nothing is recorded in drags. A stock item view removes
    // the dragged rows when a drag ends as a move; here all five must stay.
    Form1->RiffList()->RunDrag = [](QDrag&) { return Qt::MoveAction; };  // a target that moves
    Select({1, 3});
    PressMoveRelease(1, 3);
    EXPECT_EQ(list->count(), 5);
    EXPECT_EQ(Selection(), (std::vector<bool>{false, true, false, true, false}));
}

TEST_F(RiffList, ADragFolderIsRemovedWithTheWindow) {
    Select({1});
    PressMoveRelease(1, 3);
    ASSERT_EQ(drags.size(), 1u);
    // Taken now, as Form1 cannot be asked once the forms are destroyed. The check that the file
    // exists gives the later check for a missing folder its meaning.
    const fs::path dragFolder = PathOf(Form1->DragFolder());
    ASSERT_TRUE(fs::exists(dragFolder / "Riff2.mid"));

    Select({3});
    PressMoveRelease(3, 1);  // the same folder serves every drag
    EXPECT_EQ(PathOf(Form1->DragFolder()), dragFolder);

    Application->DestroyForms();
    EXPECT_FALSE(fs::exists(dragFolder));
}

TEST_F(RiffList, AFileThatCannotBeWrittenIsLeftOutOfTheDragAndReportedAfterIt) {
    Select({0, 2});
    // The first drag creates the folder and writes Riff1.mid and Riff3.mid. Replacing the first
    // file by a folder then makes the next drag fail on that name alone.
    PressMoveRelease(0, 2);
    const fs::path dragFolder = PathOf(Form1->DragFolder());
    fs::remove(dragFolder / "Riff1.mid");
    fs::create_directory(dragFolder / "Riff1.mid");

    // A number the test would not otherwise reach, so that it shows if the handler never ran.
    std::size_t messagesDuringDrag = 99;
    Form1->RiffList()->RunDrag = [&](QDrag& drag) {
        messagesDuringDrag = fake.messages.size();
        // Image and score are left empty, as this test does not look at them.
        drags.push_back(
            {drag.mimeData()->formats(), drag.mimeData()->text(), drag.mimeData()->urls(), {}, {}});
        return Qt::CopyAction;
    };
    // The selection of rows 0 and 2 outlasts the first drag, so it is not set again.
    PressMoveRelease(2, 4);
    ASSERT_EQ(drags.size(), 2u);
    EXPECT_EQ(drags[1].text, kFiveLines[0] + "\n" + kFiveLines[2]);  // the text still goes
    ASSERT_EQ(drags[1].urls.size(), 1);
    EXPECT_EQ(PathOf(drags[1].urls[0].toLocalFile()), dragFolder / "Riff3.mid");
    // No message may appear while the drag is still running; the one expected below has to come
    // after it.
    EXPECT_EQ(messagesDuringDrag, 0u);
    // The expected text is built with the shared report function, so the test pins the file and
    // the kind of error rather than the wording.
    EXPECT_EQ(
        fake.messages,
        std::vector<QString>{SaveFailureReport({{dragFolder / "Riff1.mid",
                                                 std::make_error_code(std::errc::is_a_directory)}})
                                 .text});
}

}  // namespace
