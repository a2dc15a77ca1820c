// The audio output of the program: rendered riffs played on the system's
// default output through Qt Multimedia. Made on the first play only, so a run
// without listening never starts the audio system.
#pragma once

#include <QObject>

#include <functional>
#include <memory>
#include <vector>

#include "shell/Platform.h"

class QtAudioOutput {
public:
    QtAudioOutput();
    // Lets a fade that is under way finish, briefly, then ends every playback.
    ~QtAudioOutput();
    QtAudioOutput(const QtAudioOutput&) = delete;
    QtAudioOutput& operator=(const QtAudioOutput&) = delete;

    AudioStart Play(const sound::Audio& audio, std::function<void(AudioEnd)> ended);
    void Stop();

private:
    struct Playback;
    void OnStateChanged(Playback* playback);
    // Takes the playback out of play; it is destroyed once the signal being
    // handled has returned.
    std::unique_ptr<Playback> Retire(Playback* playback);

    std::unique_ptr<Playback> current_;
    // Stopped playbacks still sounding their fade.
    std::vector<std::unique_ptr<Playback>> fading_;
    std::vector<std::unique_ptr<Playback>> retired_;
    // Receiver of the sinks' signals and of the clean-up timers; gone with
    // this object, so no late call reaches it.
    QObject context_;
};
