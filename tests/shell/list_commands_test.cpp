/*
 * Covers the commands that work on the riff list (clear, select all, deselect all, mouse
 * selection) and the digit filter of the count field. The list tests put rows in directly, without
 * a generator run, and read the selection back as one flag per row. The field tests keep key press
 * and key release apart where it matters, because the filter acts on the release.
 */
#include <QClipboard>
#include <QKeyEvent>
#include <QTest>

#include "ShellFixture.h"

namespace {

using ListCommands = ShellTest;

// Leaves RiffNumber untouched, so a test that depends on the numbering has to set it itself.
void AddLines(int count) {
    for (int i = 1; i <= count; ++i) {
        Form1->ListBox1->addItem(QStringLiteral("Riff%1: E(1/4) ").arg(i));
    }
}

std::vector<bool> Selection() {
    std::vector<bool> marks;
    for (int row = 0; row < Form1->ListBox1->count(); ++row) {
        marks.push_back(Form1->ListBox1->item(row)->isSelected());
    }
    return marks;
}

TEST_F(ListCommands, ClearEmptiesTheListAndRestartsNumbering) {
    Form1->Button2->click();  // on an empty list too
    EXPECT_EQ(Form1->ListBox1->count(), 0);
    EXPECT_EQ(Form1->RiffNumber, 1);

    AddLines(3);
    // The value three generated riffs would have left, so that the reset to 1 can be seen.
    Form1->RiffNumber = 4;
    Form1->CurrentRiffName = "Riff2";
    Form1->Button2->click();
    EXPECT_EQ(Form1->ListBox1->count(), 0);
    EXPECT_EQ(Form1->RiffNumber, 1);
    EXPECT_EQ(Form1->CurrentRiffName, "Riff2");  // not the list's business
}

TEST_F(ListCommands, SelectAllAndDeselectAll) {
    Form1->Button4->click();
    Form1->Button5->click();
    EXPECT_EQ(Form1->ListBox1->count(), 0);

    AddLines(4);
    // One row is selected beforehand: a button that toggled rows would leave this one unselected.
    Form1->ListBox1->item(2)->setSelected(true);
    Form1->Button4->click();
    EXPECT_EQ(Selection(), std::vector<bool>(4, true));
    Form1->Button5->click();
    EXPECT_EQ(Selection(), std::vector<bool>(4, false));
    Form1->Button5->click();  // nothing selected: nothing changes
    EXPECT_EQ(Selection(), std::vector<bool>(4, false));
}

TEST_F(ListCommands, ExtendedSelectionTakesRangesAndSingleLines) {
    AddLines(5);
    QListWidget* list = Form1->ListBox1;
    // Mouse events for list rows arrive at the viewport, and visualItemRect() gives its rectangle
    // in viewport coordinates, so the two fit together.
    auto click = [list](int row, Qt::KeyboardModifiers modifiers) {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, modifiers,
                          list->visualItemRect(list->item(row)).center());
    };
    // The plain click on row 1 sets the anchor, the Shift click extends from there to row 3, and
    // the Control click then takes only row 2 out again.
    click(1, Qt::NoModifier);
    click(3, Qt::ShiftModifier);
    EXPECT_EQ(Selection(), (std::vector<bool>{false, true, true, true, false}));
    click(2, Qt::ControlModifier);
    EXPECT_EQ(Selection(), (std::vector<bool>{false, true, false, true, false}));
    click(4, Qt::NoModifier);
    EXPECT_EQ(Selection(), (std::vector<bool>{false, false, false, false, true}));
}

// The filter runs at every key release in the count field and keeps only the
// digits; the key itself plays no part.
TEST_F(ListCommands, CountFieldKeepsOnlyDigitsAtEachKeyRelease) {
    struct Case {
        QString before;
        Qt::Key key;
        QString after;
    };
    const Case cases[] = {
        {"8a", Qt::Key_Shift, "8"}, {"a", Qt::Key_Left, ""},
        {" 7", Qt::Key_Tab, "7"},   {QStringLiteral("Ж5"), Qt::Key_Right, "5"},
        {"-1", Qt::Key_End, "1"},   {"42", Qt::Key_Left, "42"},
        {"", Qt::Key_Shift, ""},
    };
    Form1->Edit1->setFocus();
    for (const Case& c : cases) {
        // Setting the text does not run the filter, so the unfiltered text is still there when the
        // key is released.
        Form1->Edit1->setText(c.before);
        QTest::keyRelease(Form1->Edit1, c.key);
        EXPECT_EQ(Form1->Edit1->text(), c.after) << c.before.toStdString();
    }
}

TEST_F(ListCommands, TypingIsFilteredAndLimitedToTwoCharacters) {
    Form1->Edit1->clear();
    Form1->Edit1->setFocus();
    // Each character is pressed and released in turn, so the x is gone before the 2 arrives: "1",
    // "1x", "1", "12". After that the length limit keeps out 3, 4 and 5. Without the filter the x
    // would have kept the second place.
    QTest::keyClicks(Form1->Edit1, "1x2345");
    EXPECT_EQ(Form1->Edit1->text(), "12");
    // Leaves "1", which makes room for the letter under the two-character limit.
    QTest::keyClick(Form1->Edit1, Qt::Key_Backspace);
    // A Cyrillic letter, typed as a keyboard layout would send it.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QStringLiteral("ф"));
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QStringLiteral("ф"));
    // Press and release are sent separately so that the text can be seen before the filter has
    // run.
    QApplication::sendEvent(Form1->Edit1, &press);
    EXPECT_EQ(Form1->Edit1->text(), QStringLiteral("1ф"));
    QApplication::sendEvent(Form1->Edit1, &release);
    EXPECT_EQ(Form1->Edit1->text(), "1");
}

TEST_F(ListCommands, PastedTextWaitsForTheNextKeyRelease) {
    Form1->Edit1->clear();
    QGuiApplication::clipboard()->setText("z9");
    // Pasting by call involves no key, so nothing triggers the filter until the release below.
    Form1->Edit1->paste();
    EXPECT_EQ(Form1->Edit1->text(), "z9");
    QTest::keyRelease(Form1->Edit1, Qt::Key_Control);
    EXPECT_EQ(Form1->Edit1->text(), "9");
}

TEST_F(ListCommands, TheFilterLeavesTheKeyCodeAlone) {
    std::uint16_t key = 0x41;
    Form1->Edit1->setText("a1");
    // The handler is called directly, with a variable for the key, so that a change to it would
    // show.
    Form1->Edit1KeyUp(Form1->Edit1, key, Qt::NoModifier);
    EXPECT_EQ(key, 0x41);
    EXPECT_EQ(Form1->Edit1->text(), "1");
}

}  // namespace
