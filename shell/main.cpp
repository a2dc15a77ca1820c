// TOKS: invents guitar riffs at random and saves them as Guitar Pro 4 songs.
#include "shell/Application.h"

#include <QDir>
#include <QIcon>
#include <QTimer>

#include "shell/DragFolder.h"

int main(int argc, char** argv) {
    TApplication app(argc, argv);
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/MAINICON.png")));
    UseRussianQtTexts(app);
    QuitOnTerminationSignals(app);
    // Once the window is up: what killed runs left behind in the temporary
    // folder.
    QTimer::singleShot(0, &app, [] { RemoveStaleDragFolders(QDir::tempPath()); });
    return RunApplication(app, [&app] { app.CreateForms(); });
}
