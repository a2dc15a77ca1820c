#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "shell/Application.h"
#include "shell/UserSettings.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    // Offscreen, unless a test run asks for the offscreen platform with
    // options of its own (a screen of another size).
    if (!qEnvironmentVariable("QT_QPA_PLATFORM").startsWith(QStringLiteral("offscreen"))) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
#ifdef _WIN32
    // Qt's offscreen platform finds no fonts on Windows by itself (every
    // text would measure as boxes): it is shown the system's font folder.
    if (qEnvironmentVariableIsEmpty("QT_QPA_FONTDIR")) {
        qputenv("QT_QPA_FONTDIR",
                (qEnvironmentVariable("WINDIR") + QStringLiteral("\\Fonts")).toLocal8Bit());
    }
#endif
    TApplication app(argc, argv);
    // The user's own settings are never read or written: the tests keep
    // theirs in a folder of their own.
    const QTemporaryDir settings;
    UseSettingsFolder(std::filesystem::path(settings.path().toStdU16String()));
    // Nor the user's riff library: each test's window has one of its own
    // (ShellFixture.h), the others this one.
    qputenv("TOKS_LIBRARY", (settings.path() + QStringLiteral("/library.sqlite3")).toLocal8Bit());
    return RUN_ALL_TESTS();
}
