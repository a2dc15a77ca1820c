/*
 * Checks the windows as they are built (defaults, geometry, captions, tab order) and then how the
 * program lives and ends: creation and destruction order, its title, and what happens to errors.
 * Tests on the fixture find the forms ready and read errors from its `fake`. The tests that handle
 * creation or start-up themselves install their own FakePlatform with SetServices and take it out
 * again before it goes out of scope.
 */
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <algorithm>

#include <stdexcept>

#include "ShellFixture.h"
#include "shell/FormStyle.h"

namespace {

using MainWindow = ShellTest;

TEST_F(MainWindow, StartsWithItsDefaultsAndAloneOnScreen) {
    EXPECT_EQ(Form1->windowTitle(),
              QStringLiteral("ТОКС (ver1.00) - Генератор *ых гитарных риффов."));
    EXPECT_EQ(Form1->ComboBox1->currentText(), "8");
    EXPECT_FALSE(Form1->ComboBox1->isEditable());
    QStringList items;
    for (int i = 0; i < Form1->ComboBox1->count(); ++i) {
        items << Form1->ComboBox1->itemText(i);
    }
    EXPECT_EQ(items, (QStringList{"1", "2", "3", "4", "5", "6", "7", "8"}));
    EXPECT_EQ(Form1->Edit1->text(), "8");
    EXPECT_EQ(Form1->Edit1->maxLength(), 2);
    EXPECT_EQ(Form1->ListBox1->count(), 0);
    EXPECT_EQ(Form1->ListBox1->selectionMode(), QAbstractItemView::ExtendedSelection);
    EXPECT_FALSE(Form1->ListBox1->isSortingEnabled());
    EXPECT_EQ(Form1->RiffNumber, 1);
    EXPECT_TRUE(Form1->CurrentRiffName.isEmpty());

    EXPECT_TRUE(Form1->isVisible());
    EXPECT_TRUE(Form1->isEnabled());
    EXPECT_FALSE(Form2->isVisible());
    EXPECT_FALSE(Form3->isVisible());
    EXPECT_FALSE(Form4->isVisible());
    // Counting all top-level widgets also catches a stray visible window that none of the Form
    // pointers refers to.
    const QWidgetList windows = QApplication::topLevelWidgets();
    EXPECT_EQ(
        std::count_if(windows.begin(), windows.end(), [](QWidget* w) { return w->isVisible(); }),
        1);
}

TEST_F(MainWindow, HasAFixedSizeCentredDialogBorder) {
    EXPECT_EQ(Form1->size(), QSize(649, 265));
    // Equal minimum and maximum sizes are what keep the user from resizing the window.
    EXPECT_EQ(Form1->minimumSize(), Form1->maximumSize());
    const Qt::WindowFlags flags = Form1->windowFlags();
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    const QPoint screenCentre = Form1->screen()->availableGeometry().center();
    // QRect::center() rounds to whole pixels, so a difference of one pixel in each direction is
    // allowed. The frame is measured, not the client area, because the border and title bar count
    // towards the centring.
    EXPECT_LE((Form1->frameGeometry().center() - screenCentre).manhattanLength(), 2);
}

TEST_F(MainWindow, PlacesEveryControlWhereItsLayoutSays) {
    struct Placement {
        QWidget* control;
        QRect geometry;
    };
    const Placement placements[] = {
        {Form1->Button1, {8, 96, 105, 25}},     {Form1->ComboBox1, {8, 24, 105, 21}},
        {Form1->Button2, {128, 8, 121, 25}},    {Form1->Button3, {8, 128, 105, 25}},
        {Form1->ListBox1, {128, 40, 513, 217}}, {Form1->Edit1, {72, 56, 41, 21}},
        {Form1->Button4, {256, 8, 121, 25}},    {Form1->Button5, {384, 8, 121, 25}},
        {Form2->ProgressBar1, {8, 8, 150, 16}}};
    for (const Placement& p : placements) {
        EXPECT_EQ(p.control->geometry(), p.geometry) << p.control->metaObject()->className();
    }
    // Labels keep their position and are at least as wide as the layout's;
    // each is wide enough for its whole caption in the font in use.
    const std::pair<QLabel*, QPoint> labels[] = {
        {Form1->Label1, {8, 8}}, {Form1->Label2, {8, 64}}, {Form1->Label3, {8, 80}}};
    for (const auto& [label, position] : labels) {
        EXPECT_EQ(label->pos(), position) << label->text().toStdString();
        // The width is measured in the font actually in use, so the check holds on systems with
        // different fonts.
        EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(label->text()));
    }
    EXPECT_EQ(Form1->Label1->text(), QStringLiteral("Количетсво нот:"));
    EXPECT_EQ(Form1->Label2->text(), QStringLiteral("Кол-во раз:"));
    EXPECT_EQ(Form1->Label3->text(), QStringLiteral("Прим.1(раз) ->1(сек)"));
}

TEST_F(MainWindow, ButtonCaptionsFitTheirButtons) {
    const std::pair<QPushButton*, QString> buttons[] = {
        {Form1->Button1, QStringLiteral("Сгенерить")},
        {Form1->Button2, QStringLiteral("Очистить")},
        {Form1->Button3, QStringLiteral("Сохранить рифф(ы)")},
        {Form1->Button4, QStringLiteral("Выделить все")},
        {Form1->Button5, QStringLiteral("Снять выделениевсе")}};
    for (const auto& [button, caption] : buttons) {
        EXPECT_EQ(button->text(), caption);
        // CaptionRoom gives the width a button has for its text, which is what the caption has to
        // fit, not the button's full width.
        EXPECT_LE(button->fontMetrics().horizontalAdvance(caption), CaptionRoom(button))
            << caption.toStdString();
    }
}

// Where the system's font is wider than the classic one (as Wine's and
// DejaVu Sans are), a caption that would be cut gets a font narrowed or
// made smaller just enough; one that fits keeps the window's font, and every
// button keeps its size.
TEST_F(MainWindow, CaptionsFitInAWiderFontAtTheSameSizes) {
    QWidget window;
    QFont wide(QStringLiteral("DejaVu Sans"));
    wide.setPointSize(9);
    // QFontInfo reports the font that was really found. If the system had substituted a narrower
    // one, the captions might fit unchanged and the test would prove little, so it stops here.
    ASSERT_EQ(QFontInfo(wide).family(), QStringLiteral("DejaVu Sans"))
        << "needs fonts-dejavu-core: run scripts/install-deps";
    // Has to come before the buttons are made, since MakeButton fits each caption to the font of
    // its window.
    window.setFont(wide);
    const struct {
        QString caption;
        int width;
    } buttons[] = {{QStringLiteral("Сгенерить"), 105},
                   {QStringLiteral("Сохранить рифф(ы)"), 105},
                   {QStringLiteral("Снять выделениевсе"), 121},
                   {QStringLiteral("Выделить все"), 121}};
    for (const auto& [caption, width] : buttons) {
        QPushButton* button = MakeButton(&window, caption, 8, 8, width, 25);
        const std::string name = caption.toStdString();
        EXPECT_EQ(button->geometry(), QRect(8, 8, width, 25)) << name;
        const int room = CaptionRoom(button);
        EXPECT_LE(button->fontMetrics().horizontalAdvance(caption), room) << name;
        const QFont font = button->font();
        // Size, stretch and family are compared because a caption may be made to fit by narrowing
        // the font as well as by shrinking it.
        const bool asItWas = font.pointSizeF() == wide.pointSizeF() &&
                             font.stretch() == wide.stretch() && font.family() == wide.family();
        // Measured with the unchanged wide font, to decide which rule applies: a caption that
        // already fits must keep its font, and one that does not must get another, no smaller than
        // kSmallestCaptionPoints.
        if (QFontMetrics(wide).horizontalAdvance(caption) <= room) {
            EXPECT_TRUE(asItWas) << name;
        } else {
            EXPECT_FALSE(asItWas) << name;
            EXPECT_GE(font.pointSizeF(), kSmallestCaptionPoints) << name;
        }
    }
    // The two long captions did not fit as they were.
    EXPECT_GT(QFontMetrics(wide).horizontalAdvance(QStringLiteral("Сохранить рифф(ы)")), 103);
}

TEST_F(MainWindow, TabsThroughItsControlsInLayoutOrder) {
    QWidget* const order[] = {Form1->Button1,  Form1->ComboBox1, Form1->Button2, Form1->Button3,
                              Form1->ListBox1, Form1->Edit1,     Form1->Button4, Form1->Button5};
    // The chain also runs through the inner parts of composite controls
    // (the list's viewport and scroll bars); only the controls count here.
    auto nextControl = [&order](QWidget* from) {
        // The focus chain is a ring, so the walk ends when it is back at its start. Widgets that
        // are not in `order` are stepped over; if no other listed control turns up, the start
        // itself is returned and the comparison fails.
        for (QWidget* w = from->nextInFocusChain(); w != from; w = w->nextInFocusChain()) {
            if (std::find(std::begin(order), std::end(order), w) != std::end(order)) {
                return w;
            }
        }
        return from;
    };
    // Eight controls give seven neighbouring pairs; the step from the last control back to the
    // first is not checked.
    for (std::size_t i = 0; i + 1 < std::size(order); ++i) {
        EXPECT_EQ(nextControl(order[i]), order[i + 1]) << "after control " << i;
    }
}

TEST_F(MainWindow, OtherWindowsHaveTheirLayouts) {
    EXPECT_EQ(Form2->windowTitle(), QStringLiteral("Идет создание риффов"));
    EXPECT_TRUE(Form2->windowFlags() & Qt::Tool);
    EXPECT_EQ(Form2->size(), QSize(166, 30));
    // These are the values before a run. Generating replaces them with a range from 0 to the count
    // minus 1.
    EXPECT_EQ(Form2->ProgressBar1->minimum(), 0);
    EXPECT_EQ(Form2->ProgressBar1->maximum(), 100);
    EXPECT_EQ(Form2->ProgressBar1->value(), 50);

    EXPECT_EQ(Form3->windowTitle(), "File");
    EXPECT_EQ(Form3->ListBox1->count(), 1010);
    EXPECT_EQ(Form3->ListBox2->count(), 0);
    EXPECT_EQ(Form3->ListBox3->count(), 16);
    EXPECT_EQ(Form3->ListBox1->item(27)->text(), "-40");
    EXPECT_EQ(Form3->ListBox3->item(6)->text(), "-2");
    EXPECT_EQ(Form3->SaveDialog1->Filter, "gp4|*.gp4");
    EXPECT_EQ(Form3->Memo1->toPlainText(), "Memo1");
    EXPECT_EQ(Form4->windowTitle(), "Form4");
    // children() lists every child object, not only widgets, so this also rules out a layout or a
    // timer.
    EXPECT_TRUE(Form4->children().isEmpty());
}

TEST_F(MainWindow, ClosingItEndsTheProgramWhileTheOtherWindowsStillExist) {
    bool quit = false;
    QObject::connect(Application, &QCoreApplication::aboutToQuit, [&] { quit = true; });
    // Queued, so that the close happens once exec() is running. A direct call would close the
    // window before there was an event loop to end.
    QMetaObject::invokeMethod(Form1, &QWidget::close, Qt::QueuedConnection);
    // If closing did not end the loop, this would stop it after 5 seconds with code 1, and the
    // check for 0 would fail where the test would otherwise hang.
    QTimer::singleShot(5000, Application, [] { QCoreApplication::exit(1); });  // safety net only
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_TRUE(quit);
    // Leaving the event loop does not destroy the forms; that is the separate step DestroyForms.
    EXPECT_NE(Form4, nullptr);
}

TEST(Windows, AreCreatedInOrderAndDestroyedInReverse) {
    FakePlatform fake;
    // Installed before the forms are created and removed after they are destroyed, so they have
    // services for their whole life. The pointer must be cleared before the local `fake` goes
    // away.
    Application->SetServices(&fake);
    Application->CreateForms();
    std::vector<std::string> destroyed;
    // The pairs copy the Form pointers, so they can only be filled once CreateForms has set them.
    const std::pair<QWidget*, std::string> forms[] = {
        {Form1, "Main"}, {Form2, "Progress"}, {Form3, "File"}, {Form4, "Spare"}};
    for (const auto& [form, name] : forms) {
        // The signal comes from the QObject destructor, so the order of the entries is the order
        // of destruction. The lambda keeps its own copy of the name.
        QObject::connect(form, &QObject::destroyed,
                         [&destroyed, name = name] { destroyed.push_back(name); });
    }
    Application->DestroyForms();
    Application->SetServices(nullptr);
    EXPECT_EQ(destroyed, (std::vector<std::string>{"Spare", "File", "Progress", "Main"}));
    // DestroyForms also resets the global pointer, so it does not dangle.
    EXPECT_EQ(Form1, nullptr);
}

// Both kinds of slash separate folders, and a full stop in a folder name does not count:
// "/opt/my.tools/riffMaker.v2.exe" becomes "riffMaker" and then, with a capital first and small
// letters after it, "Riffmaker". An empty path gives an empty title.
TEST(ApplicationTitle, IsTheExecutableNameCutAtItsFirstFullStop) {
    const std::pair<QString, QString> cases[] = {{"toks", "Toks"},
                                                 {"/usr/local/bin/toks", "Toks"},
                                                 {"C:\\Programs\\TOKS.EXE", "Toks"},
                                                 {"/opt/my.tools/riffMaker.v2.exe", "Riffmaker"},
                                                 {"", ""}};
    for (const auto& [path, title] : cases) {
        EXPECT_EQ(ApplicationTitleOf(path), title) << path.toStdString();
    }
}

TEST(StartUp, AnErrorShowsTheErrorBoxAndTheProgramReturnsZero) {
    FakePlatform fake;
    Application->SetServices(&fake);
    const int standardError =
        RunApplication(*Application, [] { throw std::runtime_error("no windows today"); });
    // An int is not a std::exception, so it has no what() to show; it must still be caught and end
    // in the box.
    const int otherError = RunApplication(*Application, [] { throw 42; });
    // Done before the checks, because a failing ASSERT returns at once and would leave the
    // application pointing at a destroyed `fake`.
    Application->SetServices(nullptr);
    EXPECT_EQ(standardError, 0);
    EXPECT_EQ(otherError, 0);
    ASSERT_EQ(fake.errors.size(), 2u);
    EXPECT_EQ(fake.errors[0], "no windows today");
    EXPECT_EQ(fake.errors[1], "");  // an error of no known kind has no text
    EXPECT_EQ(fake.errorCaptions[0], Application->Title());
}

TEST_F(MainWindow, AnErrorInAHandlerIsShownAndTheProgramGoesOn) {
    // A count of 0 makes the generate command fail; a real click delivers it.
    Form1->Edit1->setText("0");
    QTest::mouseClick(Form1->Button1, Qt::LeftButton);
    ASSERT_EQ(fake.errors.size(), 1u);
    EXPECT_EQ(fake.errorCaptions[0], Application->Title());
    EXPECT_TRUE(Form1->isVisible());
    EXPECT_TRUE(Form1->isEnabled());
    // The same button is used again after the failure, to show that the error left neither the
    // window nor the handler stuck.
    Form1->Edit1->setText("1");
    QTest::mouseClick(Form1->Button1, Qt::LeftButton);
    EXPECT_EQ(Form1->ListBox1->count(), 1);
}

// Anything that throws while an event is delivered, outside the handlers,
// ends in the same box.
TEST_F(MainWindow, AnErrorWhileDeliveringAnEventIsShownToo) {
    class Failing : public QObject {
    public:
        // Throws for whatever event it is given, so the error comes from the delivery itself and
        // not from one of the forms' handlers.
        bool event(QEvent*) override { throw std::logic_error("oops"); }
    } failing;
    QEvent event(QEvent::User);
    // sendEvent delivers before it returns, so the error has been caught and shown by the next
    // line. An exception that escaped would end the test here.
    QCoreApplication::sendEvent(&failing, &event);
    ASSERT_EQ(fake.errors.size(), 1u);
    EXPECT_EQ(fake.errors[0], "oops");
}

}  // namespace
