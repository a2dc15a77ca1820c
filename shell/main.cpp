// TOKS: invents guitar riffs at random and saves them as Guitar Pro 4 songs.
#include "shell/Application.h"

#include <QIcon>

int main(int argc, char** argv) {
    TApplication app(argc, argv);
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/MAINICON.png")));
    UseRussianQtTexts(app);
    return RunApplication(app, [&app] { app.CreateForms(); });
}
