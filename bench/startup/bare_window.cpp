// The yardstick for the program's start-up: a Qt window of the Main window's
// size, built the same way and started the same way, so the difference is
// what the program itself does before its window shows. Empty, it never
// loads a font; with --text it shows one line, and so pays, as every window
// with words does, for finding the fonts.
#include <QApplication>
#include <QLabel>
#include <QWidget>

#include <cstring>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("bare Qt window"));
    window.setFixedSize(649, 265);
    if (argc > 1 && std::strcmp(argv[1], "--text") == 0) {
        auto* label = new QLabel(QStringLiteral("Генератор гитарных риффов"), &window);
        label->move(16, 16);
    }
    window.show();
    return app.exec();
}
