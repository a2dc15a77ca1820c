// How the windows look and answer the keyboard beyond their layouts: the
// language of Qt's own texts, one font for every window and box, visible
// keyboard focus, centring with the window manager's frame, Enter in the
// count field.
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QStyleOptionButton>
#include <QTest>

#include <memory>

#include "ShellFixture.h"
#include "shell/FormStyle.h"
#include "shell/QtDialogs.h"

namespace {

TEST(QtTexts, AreRussianWhateverTheLocale) {
    QLocale::setDefault(QLocale::c());
    ASSERT_TRUE(UseRussianQtTexts(*Application));
    ASSERT_TRUE(UseRussianQtTexts(*Application));  // once is enough; twice does no harm

    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Save As"), "Сохранить как");
    const std::unique_ptr<QFileDialog> dialog = MakeSaveFileDialog(nullptr, QString());
    EXPECT_EQ(dialog->windowTitle(), "Сохранить как");

    QLineEdit countField;
    const std::unique_ptr<QMenu> menu(countField.createStandardContextMenu());
    QStringList texts;
    for (const QAction* action : menu->actions()) {
        if (!action->isSeparator()) {
            texts << action->text().remove(u'&');
        }
    }
    ASSERT_FALSE(texts.isEmpty());
    EXPECT_TRUE(texts.front().startsWith("Отменить")) << texts.join(", ").toStdString();
    EXPECT_TRUE(texts.join(", ").contains("Вставить")) << texts.join(", ").toStdString();
}

using Look = ShellTest;

TEST_F(Look, BoxesAndTheSaveDialogUseTheFontOfTheWindows) {
    const QFont windows = Form1->font();
    EXPECT_EQ(windows.pointSize(), 8);
    EXPECT_EQ(MakeMessageBox(QMessageBox::NoIcon, Form1, "Toks", "Нет риффов.")->font(), windows);
    EXPECT_EQ(MakeMessageBox(QMessageBox::Critical, nullptr, "Toks", "")->font(), windows);
    EXPECT_EQ(MakeSaveFileDialog(Form1, QString())->font(), windows);
    QLineEdit field;
    const std::unique_ptr<QMenu> menu(field.createStandardContextMenu());
    EXPECT_EQ(menu->font(), windows);
}

TEST_F(Look, TheFocusIsShownFromTheStart) {
    Form1->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form1));
    ASSERT_EQ(QApplication::focusWidget(), Form1->Button1);
    QStyleOptionButton option;
    option.initFrom(Form1->Button1);
    // Styles draw the focus mark only with both flags set.
    EXPECT_TRUE(option.state & QStyle::State_HasFocus);
    EXPECT_TRUE(option.state & QStyle::State_KeyboardFocusChange);
}

// The window is disabled while it generates, which takes the focus away;
// it comes back to where it was, so Enter can generate again at once.
TEST_F(Look, TheFocusComesBackAfterGenerating) {
    Form1->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form1));
    for (QWidget* from : std::initializer_list<QWidget*>{Form1->Edit1, Form1->Button1}) {
        from->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(from->hasFocus());
        Form1->Edit1->setText("1");
        if (from == Form1->Edit1) {
            QTest::keyClick(Form1->Edit1, Qt::Key_Return);
        } else {
            QTest::keyClick(Form1->Button1, Qt::Key_Space);
        }
        EXPECT_EQ(QApplication::focusWidget(), from) << from->objectName().toStdString();
    }
    // A second Enter generates again.
    const int before = Form1->ListBox1->count();
    Form1->Edit1->setFocus(Qt::TabFocusReason);
    QTest::keyClick(Form1->Edit1, Qt::Key_Return);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(Form1->ListBox1->count(), before + 2);
}

TEST_F(Look, AnEmptyListShowsThatItHasTheFocus) {
    Form1->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form1));
    QWidget* viewport = Form1->ListBox1->viewport();
    const QImage withoutFocus = viewport->grab().toImage();
    Form1->ListBox1->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(Form1->ListBox1->hasFocus());
    EXPECT_NE(viewport->grab().toImage(), withoutFocus);
    Form1->Button1->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(viewport->grab().toImage(), withoutFocus);
}

TEST(Centring, PutsTheFramedWindowInTheMiddleOfTheAvailableArea) {
    struct Case {
        QMargins frame;
        QRect available;
    };
    const QSize client(649, 265);
    const Case cases[] = {
        {{0, 0, 0, 0}, {0, 0, 1280, 800}},     // no window manager
        {{1, 20, 1, 1}, {0, 0, 1280, 800}},    // a title bar and thin borders
        {{4, 30, 4, 4}, {0, 24, 1920, 1056}},  // a panel above, thick borders
        {{8, 31, 8, 8}, {1280, 0, 2560, 1400}},
    };
    for (const Case& c : cases) {
        const QRect inner = CentredClientGeometry(client, c.frame, c.available);
        EXPECT_EQ(inner.size(), client);
        const QRect outer = inner.marginsAdded(c.frame);
        // Centres compared at twice the scale: an odd leftover pixel may go
        // to either side.
        const QPoint twiceOuter = outer.topLeft() * 2 + QPoint(outer.width(), outer.height());
        const QPoint twiceArea =
            c.available.topLeft() * 2 + QPoint(c.available.width(), c.available.height());
        EXPECT_LE((twiceOuter - twiceArea).manhattanLength(), 2)
            << c.frame.top() << " " << outer.x() << "," << outer.y();
    }
}

TEST_F(Look, EnterInTheCountFieldRunsTheGenerateCommand) {
    struct Case {
        QString count;
        Qt::Key key;
        int lines;
        std::vector<QString> messages;
        std::size_t errors;
    };
    const Case cases[] = {
        {"2", Qt::Key_Return, 2, {}, 0},
        {"1", Qt::Key_Enter, 1, {}, 0},  // the keypad's Enter
        {"", Qt::Key_Return, 0, {QStringLiteral("Укажите кол-во риффов.")}, 0},
        {"0", Qt::Key_Return, 0, {}, 1},  // ends in the error box, as a click does
    };
    for (const Case& c : cases) {
        Form1->Button2->click();
        fake.messages.clear();
        fake.errors.clear();
        Form1->Edit1->setText(c.count);
        Form1->Edit1->setFocus();
        QTest::keyClick(Form1->Edit1, c.key);
        EXPECT_EQ(Form1->ListBox1->count(), c.lines) << c.count.toStdString();
        EXPECT_EQ(fake.messages, c.messages) << c.count.toStdString();
        EXPECT_EQ(fake.errors.size(), c.errors) << c.count.toStdString();
        EXPECT_TRUE(Form1->isEnabled());
        EXPECT_FALSE(Form2->isVisible());
    }
}

}  // namespace
