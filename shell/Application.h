// The application object: owns the four windows, the platform services and
// the audio player they use, and the standard error box every escaping error
// ends in.
#pragma once

#include <QApplication>

#include <functional>

#include "audio/AudioModule.h"
#include "shell/AudioModuleLoader.h"
#include "shell/Platform.h"

class TApplication : public QApplication {
public:
    TApplication(int& argc, char** argv);
    ~TApplication() override;

    // The executable's file name without its folder, cut at its first full
    // stop, capitalised: "toks" gives "Toks". Caption of the program's boxes.
    QString Title() const { return title_; }

    Platform& Services() { return *platform_; }
    // Tests replace the real services with fakes; the application keeps
    // using the given object until it is replaced again.
    void SetServices(Platform* platform) { platform_ = platform ? platform : &qtPlatform_; }

    // Where riffs are heard: the audio module's player, made on the first
    // play. Tests put in a player of their own the same way.
    AudioPlayer& Player() { return *player_; }
    void SetPlayer(AudioPlayer* player) { player_ = player ? player : &modulePlayer_; }

    // Creates the Main, Progress, File and Spare windows in this order.
    void CreateForms();
    // Destroys them, the last created first.
    void DestroyForms();

    // Shows an error in the standard error box; the program goes on.
    void ShowException(const QString& message);
    // Runs a handler; an error escaping it ends in the standard error box.
    void Guard(const std::function<void()>& handler);

    // Shows the error being handled; call only from inside a catch block.
    void ShowCurrentException();

    bool notify(QObject* receiver, QEvent* event) override;

private:
    QtPlatform qtPlatform_;
    Platform* platform_ = &qtPlatform_;
    // Gone before the application object, as the module's player must be.
    ModuleAudioPlayer modulePlayer_;
    AudioPlayer* player_ = &modulePlayer_;
    QString title_;
};

extern TApplication* Application;

// Qt's own texts (the save dialog, the buttons of message boxes, the context
// menu of text fields) in Russian, like the rest of the program, whatever
// the system's language; dates and sizes in Qt's dialogs follow Russian
// rules too. Call before the windows are made. False when Qt's Russian
// translations are not installed; the program then goes on with Qt's
// English texts.
bool UseRussianQtTexts(QCoreApplication& app);

// "toks", "/usr/bin/toks" and "C:\\Programs\\TOKS.EXE" all give "Toks".
QString ApplicationTitleOf(const QString& executablePath);

// Start-up and the event loop: creates the windows, shows the Main window and
// runs until it closes. An error escaping either is shown in the standard
// error box; the result is 0 in every case.
int RunApplication(TApplication& app, const std::function<void()>& createForms);
