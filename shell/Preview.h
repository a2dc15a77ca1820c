// Listening to a riff line before saving it: the line is rendered with a
// General MIDI SoundFont into a buffer, which the platform's audio output
// plays. One line plays at a time.
#pragma once

#include <QString>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "riffs/beats.h"
#include "shell/Platform.h"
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
    void Play(int row, const std::string& line);
    void Stop();

    // The row whose line plays, or -1.
    int PlayingRow() const { return playingRow_; }
    bool IsPlaying() const { return playingRow_ >= 0; }

    // When set, a line that has been played through starts again, until it is
    // stopped.
    void SetLoop(bool loop) { loop_ = loop; }
    bool Loop() const { return loop_; }

    // Where the SoundFont is looked for: the TOKS_SOUNDFONT variable, then the
    // standard places.
    std::function<std::optional<std::filesystem::path>()> FindSoundFont;

    // The things that keep a riff from being heard. Each is told once per run,
    // the first time it keeps one from being heard.
    enum class Trouble { NoSoundFont, BadSoundFont, NoDevice, OutputFailed };
    static QString MessageOf(Trouble trouble, const QString& detail = QString());

private:
    // The audio of the chords, or nothing when the SoundFont is missing or
    // cannot be loaded (said once).
    const sound::Audio* Render(const std::vector<riffs::TimedChord>& chords);
    void Start();
    void OnEnded(AudioEnd end, unsigned serial);
    void Tell(Trouble trouble, const QString& detail = QString());

    QWidget* owner_;
    std::unique_ptr<sound::Synthesizer> synthesizer_;
    // The last rendered chords and their audio, so that playing the same riff
    // again, or looping it, renders nothing.
    std::vector<riffs::TimedChord> renderedChords_;
    sound::Audio rendered_;
    int playingRow_ = -1;
    // Tells the end of one playback from that of an earlier one.
    unsigned serial_ = 0;
    bool loop_ = false;
    std::vector<Trouble> told_;
};
