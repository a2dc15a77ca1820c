#include "shell/Preview.h"

#include <algorithm>

#include "shell/Application.h"

TRiffPreview::TRiffPreview(QWidget* owner)
    : FindSoundFont([] { return sound::FindSoundFont(sound::SoundFontFromEnvironment()); }),
      owner_(owner) {}

TRiffPreview::~TRiffPreview() {
    Stop();
}

QString TRiffPreview::MessageOf(Trouble trouble, const QString& detail) {
    switch (trouble) {
        case Trouble::NoSoundFont:
            return QStringLiteral(
                "Рифф нельзя прослушать: не найден звуковой банк General MIDI (SoundFont).\n"
                "Установите пакет fluid-soundfont-gm или укажите файл .sf2 в переменной "
                "окружения TOKS_SOUNDFONT.");
        case Trouble::BadSoundFont:
            return QStringLiteral(
                       "Рифф нельзя прослушать: не удалось загрузить звуковой банк %1.\n"
                       "Укажите другой файл .sf2 в переменной окружения TOKS_SOUNDFONT или "
                       "установите пакет fluid-soundfont-gm.")
                .arg(detail);
        case Trouble::NoDevice:
            return QStringLiteral("Рифф нельзя прослушать: нет устройства вывода звука.");
        case Trouble::OutputFailed:
            return QStringLiteral(
                "Воспроизведение риффа прервано: устройство вывода звука недоступно.");
    }
    return QString();
}

void TRiffPreview::Play(int row, const std::string& line) {
    Stop();
    const std::vector<riffs::Beat> beats = riffs::ReadBeats(line);
    const std::vector<riffs::TimedChord> chords = riffs::TimedChordsOf(beats);
    if (chords.empty() || !Render(chords)) {
        return;
    }
    playingRow_ = row;
    Start();
}

void TRiffPreview::Stop() {
    if (playingRow_ < 0) {
        return;
    }
    playingRow_ = -1;
    ++serial_;
    Application->Services().StopAudio();
}

const sound::Audio* TRiffPreview::Render(const std::vector<riffs::TimedChord>& chords) {
    if (synthesizer_ && chords == renderedChords_) {
        return &rendered_;
    }
    if (!synthesizer_) {
        const std::optional<std::filesystem::path> soundFont = FindSoundFont();
        if (!soundFont) {
            Tell(Trouble::NoSoundFont);
            return nullptr;
        }
        synthesizer_ = std::make_unique<sound::Synthesizer>(*soundFont);
    }
    try {
        rendered_ = synthesizer_->Render(chords);
    } catch (const sound::SoundFontError&) {
        // Looked for again next time: the file may have been put right.
        const QString path = QString::fromStdString(synthesizer_->SoundFont().string());
        synthesizer_.reset();
        renderedChords_.clear();
        Tell(Trouble::BadSoundFont, path);
        return nullptr;
    }
    renderedChords_ = chords;
    return &rendered_;
}

void TRiffPreview::Start() {
    const unsigned serial = ++serial_;
    const AudioStart start = Application->Services().PlayAudio(
        rendered_, [this, serial](AudioEnd end) { OnEnded(end, serial); });
    if (start == AudioStart::Playing) {
        return;
    }
    playingRow_ = -1;
    Tell(start == AudioStart::NoDevice ? Trouble::NoDevice : Trouble::OutputFailed);
}

void TRiffPreview::OnEnded(AudioEnd end, unsigned serial) {
    if (serial != serial_ || playingRow_ < 0) {
        return;
    }
    if (end == AudioEnd::Finished && loop_) {
        Start();
        return;
    }
    playingRow_ = -1;
    if (end == AudioEnd::Failed) {
        Tell(Trouble::OutputFailed);
    }
}

void TRiffPreview::Tell(Trouble trouble, const QString& detail) {
    if (std::find(told_.begin(), told_.end(), trouble) != told_.end()) {
        return;
    }
    told_.push_back(trouble);
    Application->Services().ShowMessage(owner_, Application->Title(), MessageOf(trouble, detail));
}
