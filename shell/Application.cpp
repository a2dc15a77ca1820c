/*
 * Builds the application object, makes and destroys its windows, and turns escaping exceptions
 * into error boxes. Errors from event handlers are caught in notify, those from guarded calls in
 * Guard, and those from start-up in RunApplication; all three go through ShowCurrentException to
 * the platform services. The windows are globals that must exist before the event loop starts and
 * be gone before the application object is.
 */
#include "shell/Application.h"

#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include "shell/FormStyle.h"

#include "shell/Unit1.h"
#include "shell/Unit2.h"
#include "shell/Unit3.h"
#include "shell/Unit4.h"

TApplication* Application = nullptr;

QString ApplicationTitleOf(const QString& executablePath) {
    QString name = executablePath;
    // Both separators count on any system. With neither, both searches give -1 and the name is
    // kept from position 0; "C:\Programs\TOKS.EXE" becomes "TOKS.EXE", then "TOKS", then "Toks".
    const qsizetype folderEnd = std::max(name.lastIndexOf(u'/'), name.lastIndexOf(u'\\'));
    name = name.mid(folderEnd + 1);
    name = name.left(name.indexOf(u'.'));  // the whole name when it has no full stop
    if (name.isEmpty()) {
        return name;
    }
    return name.left(1).toUpper() + name.mid(1).toLower();
}

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {
    title_ = ApplicationTitleOf(argc > 0 ? QString::fromLocal8Bit(argv[0]) : QString());
    Application = this;
    // Message boxes, the save dialog and menus use the windows' font.
    setFont(DialogFont());
}

bool UseRussianQtTexts(QCoreApplication& app) {
    static const QString kName = QStringLiteral("toks-qt-russian");
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    // The translator is a named child of the application, so a second call finds it and does not
    // install another.
    if (app.findChild<QTranslator*>(kName, Qt::FindDirectChildrenOnly) != nullptr) {
        return true;
    }
    auto* translator = new QTranslator(&app);
    translator->setObjectName(kName);
    // Where Qt keeps its translations, or beside the program, where the
    // Windows build puts them.
    if (!translator->load(QStringLiteral("qtbase_ru"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)) &&
        !translator->load(QStringLiteral("qtbase_ru"), QCoreApplication::applicationDirPath() +
                                                           QStringLiteral("/translations"))) {
        // Removed so that a later call does not take the unloaded translator for an installed one.
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    return true;
}

TApplication::~TApplication() {
    // The windows go while the services, the player and QApplication itself still exist; members
    // and base are destroyed after this body.
    DestroyForms();
    if (Application == this) {
        Application = nullptr;
    }
}

void TApplication::CreateForms() {
    Form1 = new TForm1();
    // Runs with Form1 already set, but before the other three windows are made.
    Form1->FormCreate(Form1);
    Form2 = new TForm2();
    Form3 = new TForm3();
    Form4 = new TForm4();
}

// Each pointer is cleared after its delete, so a second call, or one after a creation that broke
// off halfway, does no harm.
void TApplication::DestroyForms() {
    delete Form4;
    Form4 = nullptr;
    delete Form3;
    Form3 = nullptr;
    delete Form2;
    Form2 = nullptr;
    delete Form1;
    Form1 = nullptr;
}

void TApplication::ShowException(const QString& message) {
    QWidget* parent = activeWindow();
    Services().ShowError(parent, title_, message);
}

void TApplication::ShowCurrentException() {
    try {
        // Rethrows the exception being handled to learn its type; with none under way this would
        // end the program through std::terminate.
        throw;
    } catch (const std::exception& error) {
        ShowException(QString::fromUtf8(error.what()));
    } catch (...) {
        ShowException(QString());
    }
}

void TApplication::Guard(const std::function<void()>& handler) {
    try {
        handler();
    } catch (...) {
        ShowCurrentException();
    }
}

// Exceptions must not travel through Qt's event loop, so one thrown by a handler stops here and
// the event counts as not handled.
bool TApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        ShowCurrentException();
    }
    return false;
}

int RunApplication(TApplication& app, const std::function<void()>& createForms) {
    try {
        createForms();
        Form1->show();
        app.exec();
    } catch (...) {
        app.ShowCurrentException();
    }
    return 0;
}
