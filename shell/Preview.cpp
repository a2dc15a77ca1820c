#include "shell/Preview.h"

#include <algorithm>

#include "shell/Application.h"

TRiffPreview::TRiffPreview(QWidget* owner)
    : FindSoundFont([] { return sound::FindSoundFont(sound::SoundFontFromEnvironment()); }),
      owner_(owner) {}

TRiffPreview::~TRiffPreview() {
    Stop();
    if (renderer_.joinable()) {
        renderer_.join();
    }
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

struct TRiffPreview::Rendering {
    std::vector<riffs::TimedChord> chords;
    unsigned serial = 0;
    sound::Audio audio;
    bool failed = false;
};

void TRiffPreview::Play(int row, const std::string& line) {
    Stop();
    std::vector<riffs::TimedChord> chords = riffs::TimedChordsOf(riffs::ReadBeats(line));
    if (chords.empty()) {
        return;
    }
    if (synthesizer_ && chords == renderedChords_) {
        playingRow_ = row;
        Start();
        return;
    }
    if (!synthesizer_) {
        const std::optional<std::filesystem::path> soundFont = FindSoundFont();
        if (!soundFont) {
            Tell(Trouble::NoSoundFont);
            return;
        }
        synthesizer_ = std::make_unique<sound::Synthesizer>(*soundFont);
    }
    playingRow_ = row;
    const unsigned serial = ++serial_;
    if (rendering_) {
        // The synthesizer is busy; the latest wish waits for it.
        nextChords_.emplace(std::move(chords), serial);
        return;
    }
    BeginRendering(std::move(chords), serial);
}

void TRiffPreview::Stop() {
    nextChords_.reset();
    if (playingRow_ < 0) {
        return;
    }
    playingRow_ = -1;
    ++serial_;
    Application->Services().StopAudio();
}

void TRiffPreview::BeginRendering(std::vector<riffs::TimedChord> chords, unsigned serial) {
    rendering_ = true;
    auto render = [synthesizer = synthesizer_.get()](Rendering rendering) {
        try {
            rendering.audio = synthesizer->Render(rendering.chords);
        } catch (const sound::SoundFontError&) {
            rendering.failed = true;
        }
        return rendering;
    };
    Rendering rendering{std::move(chords), serial, {}, false};
    if (!RenderInBackground) {
        OnRendered(render(std::move(rendering)));
        return;
    }
    renderer_ = std::thread([this, render, rendering = std::move(rendering)]() mutable {
        auto done = std::make_shared<Rendering>(render(std::move(rendering)));
        QMetaObject::invokeMethod(
            &context_, [this, done] { OnRendered(std::move(*done)); }, Qt::QueuedConnection);
    });
}

void TRiffPreview::OnRendered(Rendering rendering) {
    rendering_ = false;
    if (renderer_.joinable()) {
        renderer_.join();
    }
    if (rendering.failed) {
        // Looked for again next time: the file may have been put right.
        const QString path = QString::fromStdString(synthesizer_->SoundFont().string());
        synthesizer_.reset();
        renderedChords_.clear();
        nextChords_.reset();
        if (rendering.serial == serial_) {
            playingRow_ = -1;
        }
        Tell(Trouble::BadSoundFont, path);
        return;
    }
    rendered_ = std::move(rendering.audio);
    renderedChords_ = std::move(rendering.chords);
    if (nextChords_) {
        auto [chords, serial] = std::move(*nextChords_);
        nextChords_.reset();
        if (chords == renderedChords_) {
            Start();
        } else {
            BeginRendering(std::move(chords), serial);
        }
        return;
    }
    if (rendering.serial == serial_ && playingRow_ >= 0) {
        Start();
    }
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
