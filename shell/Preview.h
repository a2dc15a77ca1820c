// Listening to a riff line before saving it: the line is rendered with a
// General MIDI SoundFont into a buffer, which the platform's audio output
// plays. One line plays at a time. Rendering runs on a thread of its own, as
// the first one loads the SoundFont and a long riff takes a while, so the
// window never waits for it.
#pragma once

#include <QObject>
#include <QString>

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "audio/AudioModule.h"
#include "riffs/beats.h"
#include "sound/practice.h"
#include "sound/synthesizer.h"

class QWidget;

class TRiffPreview {
public:
    // Messages are shown over `owner`.
    explicit TRiffPreview(QWidget* owner);
    ~TRiffPreview();
    TRiffPreview(const TRiffPreview&) = delete;
    TRiffPreview& operator=(const TRiffPreview&) = delete;

    // Plays the line shown in the given row of the list, ending the playback
    // before. A line without any chord plays nothing and says nothing.
    // The chords are those of the line played in the tuning.
    void Play(int row, const std::string& line,
              const riffs::Tuning& tuning = riffs::StandardTuning());
    void Stop();

    // Loads the audio module and the SoundFont in the background, so the
    // first play is as quick as the later ones. Nothing is shown, whatever
    // goes wrong: the first play finds it and says so.
    void Prepare();

    // The row whose line plays or is being made ready to play, or -1.
    int PlayingRow() const { return playingRow_; }
    bool IsPlaying() const { return playingRow_ >= 0; }
    // True while a rendering runs on its thread.
    bool IsRendering() const { return rendering_; }

    // When set, a line that has been played through starts again, until it is
    // stopped.
    // A looping riff repeats every riff length, in time; turned off, the
    // repeat under way is the last.
    void SetLoop(bool loop);
    bool Loop() const { return loop_; }

    // Where rendering comes from: the audio module, loaded on the first play.
    // Tests give one that is linked in.
    std::function<AudioModule*(QString* problem)> Module;
    // Where the SoundFont is looked for; when empty, the module's way: the
    // TOKS_SOUNDFONT variable, then the standard places.
    std::function<std::optional<std::filesystem::path>()> FindSoundFont;

    // Told of every change of PlayingRow, so the list can mark the line.
    std::function<void(int row)> PlayingRowChanged;
    // Told when a line is about to play, so that other players stop: one
    // sound at a time.
    std::function<void()> StartingToPlay;

    // Off: rendering runs on the window's thread, before Play returns; tests
    // take this to stay free of threads.
    bool RenderInBackground = true;

    // The things that keep a riff from being heard. Each is told once per run,
    // the first time it keeps one from being heard; a missing or failed audio
    // output once per outage.
    enum class Trouble {
        NoAudioModule,
        NoSynthesizer,
        NoSoundFont,
        BadSoundFont,
        MissingSoundFont,  // the file named by TOKS_SOUNDFONT is not there
        SilentSoundFont,
        NoDevice,
        OutputFailed,
        NoDrumKit,  // the SoundFont has no drums for the clicks
        NoBand      // the SoundFont lacks the bass or a drum of the band
    };
    static QString MessageOf(Trouble trouble, const QString& detail = QString());
    // The same in one short line, for a status line.
    static QString StatusOf(Trouble trouble);
    // The last trouble that kept a riff from being heard, told or not (a
    // trouble is told once; a status line says it every time).
    std::optional<Trouble> LastTrouble() const { return lastTrouble_; }

    // The renderer, made ready now for a player of its own (the Practice
    // window), or nothing when riffs cannot be heard, which is then told
    // over `over` as a play would tell it. Renderings take turns with the
    // preview's own.
    std::shared_ptr<RiffRenderer> ReadyRenderer(QWidget* over);
    // Tells why a rendering failed, as the preview tells its own.
    void TellRenderTrouble(RiffRenderer::Outcome outcome, QWidget* over);
    // Tells that the audio output is missing or broke off, once per outage,
    // shared with the preview's own playbacks.
    void TellOutage(Trouble trouble, QWidget* over);
    // A playback was heard to its end: the output is back.
    void OutputHeard() { outage_ = false; }

private:
    // A riff as it sounds: its chords, and its length, rests included, which
    // a loop repeats.
    struct Riff {
        std::vector<riffs::TimedChord> chords;
        std::int64_t ticks = 0;
        friend bool operator==(const Riff&, const Riff&) = default;
    };
    struct Rendering;
    void PlayChords(int row, Riff riff);
    void BeginRendering(Riff riff, unsigned serial);
    void OnRendered(Rendering rendering);
    void Start();
    void OnEnded(AudioEnd end, unsigned serial);
    void Tell(Trouble trouble, const QString& detail = QString(), QWidget* over = nullptr);
    void SetPlayingRow(int row);
    // The audio output is gone (no device, or it failed while playing): said
    // once until a playback is heard to its end again, so each outage is
    // told once.
    void TellOutage(Trouble trouble) { TellOutage(trouble, owner_); }
    // Loads the module and makes the renderer, unless there is one; false,
    // with the trouble told, when riffs cannot be heard.
    bool MakeRenderer(QWidget* over);

    QWidget* owner_;
    // Used by one rendering at a time, on the rendering thread while one
    // runs; shared with that thread, which may outlive the preview.
    std::shared_ptr<RiffRenderer> renderer_;
    // What a rendering thread reports to: the preview while it lives. A
    // thread still rendering when the preview goes is left to finish alone
    // (a SoundFont on a slow or hung disk), so closing never waits for it.
    struct ThreadLink {
        std::mutex mutex;
        QObject* receiver = nullptr;
        std::atomic<bool> finished{false};
    };
    std::shared_ptr<ThreadLink> threadLink_;
    std::filesystem::path soundFont_;
    std::thread renderingThread_;
    bool rendering_ = false;
    // The riff asked for while a rendering ran, with its serial.
    std::optional<std::pair<Riff, unsigned>> nextRiff_;
    // The last rendered riff and its audio, so that playing the same riff
    // again, or looping it, renders nothing.
    Riff renderedRiff_;
    sound::Audio rendered_;
    int playingRow_ = -1;
    // Tells the end of one playback from that of an earlier one.
    unsigned serial_ = 0;
    bool loop_ = false;
    std::vector<Trouble> told_;
    std::optional<Trouble> lastTrouble_;
    bool outage_ = false;
    // Receives the finished renderings; gone with the preview, so a rendering
    // that ends after it reaches nothing.
    QObject context_;
};
