// TOKS: invents guitar riffs at random and saves them as Guitar Pro 4 songs.
#include "shell/Application.h"

#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

int main(int argc, char** argv) {
    TApplication app(argc, argv);
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/MAINICON.png")));
    // Qt's own dialogs (the save dialog, the buttons of message boxes) speak
    // the user's language where Qt has a translation for it.
    QTranslator qtTranslator;
    if (qtTranslator.load(QLocale(), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QApplication::installTranslator(&qtTranslator);
    }
    return RunApplication(app, [&app] { app.CreateForms(); });
}
