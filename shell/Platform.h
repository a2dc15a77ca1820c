// The few things the windows need that block, open modal windows or read the
// outside world. The program uses QtPlatform; tests put in a fake that answers
// at once, so the commands can be driven headless.
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "sound/synthesizer.h"

class QWidget;
class AudioPlayer;

// Whether a playback could begin.
enum class AudioStart {
    Playing,
    NoDevice,  // the system has no audio output
    Failed,    // the output refused the audio
};

// How a playback that began came to its end.
enum class AudioEnd {
    Finished,  // all of it has been heard
    Failed,    // the output broke off, such as when the audio server went away
    NoOutput,  // the output never took it: a sound server that does not answer
    Stopped,   // stopped before its end, once its sound had been heard: the output works
};

// How a playback repeats: every `period` frames exactly (the riff's length),
// each repeat laid over the release of the one before, for as long as it is
// looping. A period of 0 plays the audio once.
struct AudioLoop {
    std::size_t period = 0;
    bool looping = false;
};

// A piece of an endless stream: audio that sounds from a frame of the
// stream on, over whatever still rings from the pieces before, and the frame
// the next piece starts at.
struct AudioPiece {
    std::shared_ptr<const sound::Audio> audio;
    std::uint64_t start = 0;
    std::uint64_t next = 0;
};

// Gives a stream its next piece, on the window's thread, shortly before the
// stream reaches it; nothing ends the stream once what it was given has been
// heard.
using AudioSupply = std::function<std::optional<AudioPiece>()>;

// How a save dialog presents itself: its title and file type filters.
struct SaveDialogLook {
    QString title;
    QStringList filters;
};

class Platform {
public:
    virtual ~Platform() = default;

    // A modal message with an OK button; returns when the user closes it.
    virtual void ShowMessage(QWidget* parent, const QString& caption, const QString& text) = 0;

    // The same with a longer text the user can unfold below the message. The
    // message must make sense on its own: services without room for details
    // show the message alone.
    virtual void ShowDetailedMessage(QWidget* parent, const QString& caption, const QString& text,
                                     const QString& /*details*/) {
        ShowMessage(parent, caption, text);
    }

    // The standard error box: critical icon, OK button.
    virtual void ShowError(QWidget* parent, const QString& caption, const QString& text) = 0;

    // The save-file dialog, starting at `fileName`; nothing when cancelled.
    // `look` gives a title and file type filters; empty, Qt's own "save as"
    // title and no filter.
    virtual std::optional<QString> RunSaveDialog(QWidget* parent, const QString& fileName,
                                                 const SaveDialogLook& look) = 0;

    // Blocks for the given time while the windows keep painting; user input
    // waits until DiscardPendingInput or the event loop takes it.
    virtual void Wait(int milliseconds) = 0;

    // Lets the input that arrived during Wait reach the windows now, while the
    // caller still has them disabled, so that none of it acts later.
    virtual void DiscardPendingInput() = 0;

    // Whole seconds since 1 January 1970 UTC.
    virtual std::int64_t NowSeconds() = 0;

    // Plays the audio on the default output, ending any playback before, and
    // returns at once. When the playback began, `ended` is called once on this
    // thread as it ends by itself (a looping one only once it stops looping),
    // and never after StopAudio.
    virtual AudioStart PlayAudio(const sound::Audio& audio, const AudioLoop& loop,
                                 std::function<void(AudioEnd)> ended) = 0;

    // Whether the playback goes on repeating. Turned off, it ends with the
    // repeat under way; turned on, the next repeat starts in time.
    virtual void SetAudioLooping(bool looping) = 0;

    // Ends the playback, if any, with a short fade instead of a click.
    virtual void StopAudio() = 0;

    // Plays a stream made of the pieces `supply` gives, ending any playback
    // before; the first pieces are asked for before this returns. `ended` as
    // for PlayAudio; StopAudio ends it.
    virtual AudioStart PlayStream(AudioSupply supply, std::function<void(AudioEnd)> ended) = 0;

    // The frame of the playing stream that is being heard now: what the
    // output has taken, less what it holds ahead of the ear. Never goes back
    // during a playback; 0 when nothing plays.
    virtual std::uint64_t HeardFrame() = 0;
};

class QtPlatform final : public Platform {
public:
    void ShowMessage(QWidget* parent, const QString& caption, const QString& text) override;
    void ShowDetailedMessage(QWidget* parent, const QString& caption, const QString& text,
                             const QString& details) override;
    void ShowError(QWidget* parent, const QString& caption, const QString& text) override;
    std::optional<QString> RunSaveDialog(QWidget* parent, const QString& fileName,
                                         const SaveDialogLook& look) override;
    void Wait(int milliseconds) override;
    void DiscardPendingInput() override;
    std::int64_t NowSeconds() override;
    AudioStart PlayAudio(const sound::Audio& audio, const AudioLoop& loop,
                         std::function<void(AudioEnd)> ended) override;
    void SetAudioLooping(bool looping) override;
    void StopAudio() override;
    AudioStart PlayStream(AudioSupply supply, std::function<void(AudioEnd)> ended) override;
    std::uint64_t HeardFrame() override;

    QtPlatform();
    ~QtPlatform() override;
    QtPlatform(const QtPlatform&) = delete;
    QtPlatform& operator=(const QtPlatform&) = delete;

private:
    AudioPlayer* Player();
    // Made on the first play, so that a run without listening never starts
    // the audio system.
    std::unique_ptr<AudioPlayer> audio_;
};
