/*
 * Turns a riff line into chords, renders them to a buffer on a worker thread and hands the buffer
 * to the application's player. One rendering runs at a time, and a riff asked for meanwhile waits
 * in a single slot. The finished result comes back through the event loop to the window's thread,
 * which starts it, or renders the waiting riff instead. A serial number, raised by each new
 * request, start and stop, lets late results and end notices be recognised as outdated. Troubles
 * are turned into messages here, with a record of which were already told.
 */
#include "shell/Preview.h"

#include <algorithm>

#include "shell/Application.h"
#include "shell/AudioModuleLoader.h"

TRiffPreview::TRiffPreview(QWidget* owner)
    : Module([](QString* problem) { return LoadedAudioModule(problem); }), owner_(owner) {}

// A thread still rendering is cut off from the preview and detached; one that has reported is
// joined, which takes only the moment it needs to return. The detached thread goes on with its own
// shared references to the link and the renderer.
TRiffPreview::~TRiffPreview() {
    Stop();
    if (renderingThread_.joinable()) {
        if (threadLink_ && !threadLink_->finished) {
            // The thread posts its result under this same mutex. Either it finds the receiver gone
            // and posts nothing, or it has posted already, and Qt drops the queued call when
            // context_ is destroyed.
            const std::lock_guard<std::mutex> lock(threadLink_->mutex);
            threadLink_->receiver = nullptr;
            renderingThread_.detach();
        } else {
            renderingThread_.join();
        }
    }
}

// The detail is the loader's explanation for NoAudioModule and the SoundFont's path for the
// troubles about a particular font; the others ignore it. The switch has no default, so a new
// Trouble gives an empty message until it gets a case here and in StatusOf.
QString TRiffPreview::MessageOf(Trouble trouble, const QString& detail) {
    switch (trouble) {
        case Trouble::NoAudioModule:
            // Both values go into one call of arg, so a percent sign followed by a digit in the
            // detail is not taken for a placeholder.
            return QStringLiteral(
                       "Рифф нельзя прослушать: не удалось загрузить модуль звука %1.\n%2")
                .arg(QString::fromLatin1(kAudioModuleName), detail);
            // What to do about it is the system's own: a Debian package, or the
            // files the Windows installer puts beside the program.
#ifdef _WIN32
        case Trouble::NoSynthesizer:
            return QStringLiteral(
                "Рифф нельзя прослушать: не найдена библиотека синтезатора FluidSynth "
                "(libfluidsynth-3.dll).\n"
                "Установите программу заново.");
        case Trouble::NoSoundFont:
            return QStringLiteral(
                "Рифф нельзя прослушать: не найден звуковой банк General MIDI (SoundFont) "
                "toks-gm.sf2.\n"
                "Установите программу заново или укажите файл .sf2 в переменной окружения "
                "TOKS_SOUNDFONT.");
#else
        case Trouble::NoSynthesizer:
            return QStringLiteral(
                "Рифф нельзя прослушать: не найдена библиотека синтезатора FluidSynth.\n"
                "Установите пакет libfluidsynth3.");
        case Trouble::NoSoundFont:
            return QStringLiteral(
                "Рифф нельзя прослушать: не найден звуковой банк General MIDI (SoundFont).\n"
                "Установите пакет fluid-soundfont-gm или укажите файл .sf2 в переменной "
                "окружения TOKS_SOUNDFONT.");
#endif
        case Trouble::BadSoundFont:
#ifdef _WIN32
            return QStringLiteral(
                       "Рифф нельзя прослушать: не удалось загрузить звуковой банк %1.\n"
                       "Укажите другой файл .sf2 в переменной окружения TOKS_SOUNDFONT.")
                .arg(detail);
#else
            return QStringLiteral(
                       "Рифф нельзя прослушать: не удалось загрузить звуковой банк %1.\n"
                       "Укажите другой файл .sf2 в переменной окружения TOKS_SOUNDFONT или "
                       "установите пакет fluid-soundfont-gm.")
                .arg(detail);
#endif
        case Trouble::MissingSoundFont:
            return QStringLiteral(
                       "Рифф нельзя прослушать: звуковой банк %1, указанный в переменной "
                       "окружения TOKS_SOUNDFONT, не найден.\n"
                       "Исправьте путь в TOKS_SOUNDFONT или удалите переменную, чтобы взять "
                       "звуковой банк системы.")
                .arg(detail);
        case Trouble::SilentSoundFont:
            return QStringLiteral(
                       "Рифф нельзя прослушать: в звуковом банке %1 гитара (General MIDI, "
                       "программа 30) не звучит: его сэмплы пусты или повреждены.\n"
                       "Укажите другой файл .sf2 в переменной окружения TOKS_SOUNDFONT.")
                .arg(detail);
        case Trouble::NoDevice:
            return QStringLiteral("Рифф нельзя прослушать: нет устройства вывода звука.");
        case Trouble::OutputFailed:
            return QStringLiteral(
                "Воспроизведение риффа прервано: устройство вывода звука недоступно.");
        case Trouble::NoDrumKit:
            return QStringLiteral(
                       "Отсчёт и метроном не прозвучат: в звуковом банке %1 нет ударных "
                       "General MIDI (банк 128).\n"
                       "Выключите их или укажите другой файл .sf2 в переменной окружения "
                       "TOKS_SOUNDFONT.")
                .arg(detail);
        case Trouble::NoBand:
            return QStringLiteral(
                       "Ударные и бас не прозвучат: в звуковом банке %1 нет того, что они "
                       "играют (бас General MIDI, программа 35, или ударные банка 128).\n"
                       "Выключите их или укажите другой файл .sf2 в переменной окружения "
                       "TOKS_SOUNDFONT.")
                .arg(detail);
    }
    return QString();
}

QString TRiffPreview::StatusOf(Trouble trouble) {
    switch (trouble) {
        case Trouble::NoAudioModule:
            return QStringLiteral("Не слышно: модуль звука toks-audio не загружен.");
        case Trouble::NoSynthesizer:
            return QStringLiteral("Не слышно: не установлен синтезатор FluidSynth.");
        case Trouble::NoSoundFont:
            return QStringLiteral("Не слышно: нет звукового банка (.sf2).");
        case Trouble::BadSoundFont:
            return QStringLiteral("Не слышно: звуковой банк не загружается.");
        case Trouble::MissingSoundFont:
            return QStringLiteral("Не слышно: звуковой банк из TOKS_SOUNDFONT не найден.");
        case Trouble::SilentSoundFont:
            return QStringLiteral("Не слышно: гитара в звуковом банке не звучит.");
        case Trouble::NoDevice:
            return QStringLiteral("Не слышно: нет устройства вывода звука.");
        case Trouble::OutputFailed:
            return QStringLiteral("Прервано: устройство вывода звука недоступно.");
        case Trouble::NoDrumKit:
            return QStringLiteral("Без щелчков: в звуковом банке нет ударных.");
        case Trouble::NoBand:
            return QStringLiteral("Без группы: в звуковом банке нет баса или ударных.");
    }
    return QString();
}

// A job and its result in one value, moved to the rendering thread and back, so the thread works
// on its own data and not on the preview's fields.
struct TRiffPreview::Rendering {
    Riff riff;
    unsigned serial = 0;
    sound::Audio audio;
    RiffRenderer::Outcome outcome = RiffRenderer::Outcome::Rendered;
};

void TRiffPreview::Play(int row, const std::string& line, const riffs::Tuning& tuning) {
    // Told before the line is read, so the other players are stopped even when the line turns out
    // to have no chords.
    if (StartingToPlay) {
        StartingToPlay();
    }
    Stop();
    const std::vector<riffs::Beat> beats = riffs::ReadBeats(line, tuning);
    // The length in ticks is taken from the beats and not from the chords, as rests at the end
    // belong to no chord but count in a loop.
    Riff riff{riffs::TimedChordsOf(beats, tuning), riffs::TicksOfBeats(beats)};
    if (riff.chords.empty()) {
        return;
    }
    PlayChords(row, std::move(riff));
}

void TRiffPreview::PlayChords(int row, Riff riff) {
    // The same riff as last time starts from the kept buffer. Without a renderer the buffer is not
    // used: its SoundFont was given up after a failure.
    if (renderer_ && riff == renderedRiff_) {
        SetPlayingRow(row);
        Start();
        return;
    }
    if (!MakeRenderer(owner_)) {
        return;
    }
    SetPlayingRow(row);
    // The rendering carries this number; a stop or a newer request raises serial_ past it, and the
    // result is then kept but not started.
    const unsigned serial = ++serial_;
    if (rendering_) {
        // The synthesizer is busy; the latest wish waits for it.
        nextRiff_.emplace(std::move(riff), serial);
        return;
    }
    BeginRendering(std::move(riff), serial);
}

// Until a renderer exists, each call looks for the module and the SoundFont afresh, so one
// installed meanwhile is found without a restart.
bool TRiffPreview::MakeRenderer(QWidget* over) {
    if (renderer_) {
        return true;
    }
    QString problem;
    AudioModule* module = Module(&problem);
    if (module == nullptr) {
        Tell(Trouble::NoAudioModule, problem, over);
        return false;
    }
    const std::optional<std::filesystem::path> soundFont =
        FindSoundFont ? FindSoundFont() : module->FindSoundFont();
    if (!soundFont) {
        Tell(Trouble::NoSoundFont, QString(), over);
        return false;
    }
    soundFont_ = *soundFont;
    // Making the renderer does not tell whether the font is any good; that shows in the outcome of
    // the first rendering.
    renderer_ = module->NewRenderer(soundFont_);
    return true;
}

std::shared_ptr<RiffRenderer> TRiffPreview::ReadyRenderer(QWidget* over) {
    return MakeRenderer(over) ? renderer_ : nullptr;
}

// For failed outcomes only: Rendered would show no message, yet the renderer would be dropped all
// the same.
void TRiffPreview::TellRenderTrouble(RiffRenderer::Outcome outcome, QWidget* over) {
    const QString path = QString::fromStdString(soundFont_.string());
    if (outcome == RiffRenderer::Outcome::NoDrumKit || outcome == RiffRenderer::Outcome::NoBand) {
        Tell(outcome == RiffRenderer::Outcome::NoDrumKit ? Trouble::NoDrumKit : Trouble::NoBand,
             path, over);
        return;  // the guitar itself sounds: the font stays
    }
    // Looked for again next time: the file may have been put right.
    renderer_.reset();
    // Cleared along with the renderer, so audio made with the dropped font is not matched by a
    // later play.
    renderedRiff_ = {};
    switch (outcome) {
        case RiffRenderer::Outcome::Rendered:
            break;
        case RiffRenderer::Outcome::NoSynthesizer:
            Tell(Trouble::NoSynthesizer, QString(), over);
            break;
        case RiffRenderer::Outcome::SoundFontMissing:
            Tell(Trouble::MissingSoundFont, path, over);
            break;
        case RiffRenderer::Outcome::SoundFontSilent:
            Tell(Trouble::SilentSoundFont, path, over);
            break;
        // An outcome without a case of its own is told as a font that does not load.
        default:
            Tell(Trouble::BadSoundFont, path, over);
            break;
    }
}

// A rendering under way is not interrupted. The waiting riff is dropped first, whether or not a
// row is marked.
void TRiffPreview::Stop() {
    nextRiff_.reset();
    if (playingRow_ < 0) {
        return;
    }
    SetPlayingRow(-1);
    // Raised before the player stops, so the end notice of this playback is outdated whether it
    // comes during the call or later.
    ++serial_;
    Application->Player().Stop();
}

void TRiffPreview::BeginRendering(Riff riff, unsigned serial) {
    rendering_ = true;
    // Holds the renderer by bare pointer: the thread below keeps a shared reference beside it, and
    // on the window's thread renderer_ itself stays in place during the call.
    auto render = [renderer = renderer_.get()](Rendering rendering) {
        sound::PracticeOptions once;
        once.riffTicks = rendering.riff.ticks;
        rendering.outcome = renderer->RenderPractice(rendering.riff.chords, once, rendering.audio);
        return rendering;
    };
    Rendering rendering{std::move(riff), serial, {}, RiffRenderer::Outcome::Rendered};
    // Without a thread the whole path, up to starting the playback, runs inside this call.
    if (!RenderInBackground) {
        OnRendered(render(std::move(rendering)));
        return;
    }
    // Each rendering gets a link of its own, so its finished flag starts out false and a detached
    // thread shares nothing with a later one.
    threadLink_ = std::make_shared<ThreadLink>();
    threadLink_->receiver = &context_;
    // The former thread must have been joined by now, as assigning over a joinable std::thread
    // ends the program. OnRendered joins it before anything new is begun, and rendering_ keeps
    // other callers out until then.
    renderingThread_ =
        std::thread([this, link = threadLink_, keep = renderer_, render = std::move(render),
                     rendering = std::move(rendering)]() mutable {
            // Held by a shared pointer, so the queued call carries a pointer and not a copy of the
            // audio.
            auto done = std::make_shared<Rendering>(render(std::move(rendering)));
            // Held over both the flag and the posting, so the destructor cannot clear the receiver
            // between the check and the call.
            const std::lock_guard<std::mutex> lock(link->mutex);
            link->finished = true;
            if (link->receiver != nullptr) {
                QMetaObject::invokeMethod(
                    link->receiver, [this, done] { OnRendered(std::move(*done)); },
                    Qt::QueuedConnection);
            }
        });
}

// Follows the steps of MakeRenderer without its messages. The rendering it begins has no chords,
// by which OnRendered knows it; its serial of 0 is never compared.
void TRiffPreview::Prepare() {
    if (renderer_ || rendering_) {
        return;
    }
    AudioModule* module = Module(nullptr);
    if (module == nullptr) {
        return;  // said by the first play
    }
    const std::optional<std::filesystem::path> soundFont =
        FindSoundFont ? FindSoundFont() : module->FindSoundFont();
    if (!soundFont) {
        return;
    }
    soundFont_ = *soundFont;
    renderer_ = module->NewRenderer(soundFont_);
    // No chords: the SoundFont is loaded, nothing is played.
    BeginRendering({}, 0);
}

void TRiffPreview::OnRendered(Rendering rendering) {
    rendering_ = false;
    // The thread has posted its result and is about to return, so the wait is short. When
    // rendering ran on the window's thread there is nothing to join.
    if (renderingThread_.joinable()) {
        renderingThread_.join();
    }
    if (rendering.riff.chords.empty()) {
        // Made ready ahead of the first play. A SoundFont that failed is
        // looked for again, and its trouble told, when a riff is played.
        if (rendering.outcome != RiffRenderer::Outcome::Rendered) {
            renderer_.reset();
        }
        // A play was asked for while the SoundFont was still loading.
        if (nextRiff_) {
            auto [riff, serial] = std::move(*nextRiff_);
            nextRiff_.reset();
            if (renderer_) {
                BeginRendering(std::move(riff), serial);
            } else if (serial == serial_ && playingRow_ >= 0) {
                const int row = playingRow_;
                // PlayChords marks the row again only once it has a renderer. Unmarked first, the
                // row does not stay marked when no module or font is found.
                SetPlayingRow(-1);
                PlayChords(row, std::move(riff));
            }
        }
        return;
    }
    if (rendering.outcome != RiffRenderer::Outcome::Rendered) {
        nextRiff_.reset();
        if (rendering.serial == serial_) {
            SetPlayingRow(-1);
        }
        TellRenderTrouble(rendering.outcome, owner_);
        return;
    }
    // Kept even if the play was stopped meanwhile, so asking for the riff again needs no
    // rendering. The audio and the riff change together, as PlayChords judges the one by the
    // other.
    rendered_ = std::move(rendering.audio);
    renderedRiff_ = std::move(rendering.riff);
    if (nextRiff_) {
        auto [riff, serial] = std::move(*nextRiff_);
        nextRiff_.reset();
        // Play, stop and play the same riff during one rendering: the serials go 1, 2, 3, and the
        // result made for 1 serves the wish numbered 3 at once.
        if (riff == renderedRiff_) {
            Start();
        } else {
            BeginRendering(std::move(riff), serial);
        }
        return;
    }
    if (rendering.serial == serial_ && playingRow_ >= 0) {
        Start();
    }
}

void TRiffPreview::Start() {
    // A number of its own for each playback, repeats by OnEnded included, so that the end notice
    // of an earlier one no longer matches.
    const unsigned serial = ++serial_;
    // A loop repeats every riff length, rests included, in time, from the
    // output itself.
    const AudioLoop loop{
        sound::FrameOfTick(sound::LengthOfRiff(renderedRiff_.chords, renderedRiff_.ticks),
                           riffs::kQuartersPerMinute),
        loop_};
    const AudioStart start = Application->Player().Play(
        rendered_, loop, [this, serial](AudioEnd end) { OnEnded(end, serial); });
    if (start == AudioStart::Playing) {
        return;
    }
    // The row is unmarked before the message is shown, so the list does not show a line as playing
    // behind it.
    SetPlayingRow(-1);
    TellOutage(start == AudioStart::NoDevice ? Trouble::NoDevice : Trouble::OutputFailed);
}

void TRiffPreview::OnEnded(AudioEnd end, unsigned serial) {
    if (end == AudioEnd::Finished || end == AudioEnd::Stopped) {
        outage_ = false;  // heard, to its end or till stopped: the output is back
    }
    // A notice with an older serial belongs to a playback already replaced or stopped, and must
    // not unmark the row of the present one.
    if (serial != serial_ || playingRow_ < 0 || end == AudioEnd::Stopped) {
        return;
    }
    if (end == AudioEnd::Finished && loop_) {
        // The loop was turned on too late for this playback to go on.
        Start();
        return;
    }
    SetPlayingRow(-1);
    if (end == AudioEnd::Failed) {
        TellOutage(Trouble::OutputFailed);
    } else if (end == AudioEnd::NoOutput) {
        TellOutage(Trouble::NoDevice);
    }
}

// A line still being rendered takes the setting later, when Start hands loop_ to the player.
void TRiffPreview::SetLoop(bool loop) {
    loop_ = loop;
    if (playingRow_ >= 0 && !rendering_) {
        Application->Player().SetLooping(loop);
    }
}

void TRiffPreview::SetPlayingRow(int row) {
    if (row == playingRow_) {
        return;
    }
    // Set before the callback, which may ask for PlayingRow and must get the new one.
    playingRow_ = row;
    if (PlayingRowChanged) {
        PlayingRowChanged(row);
    }
}

void TRiffPreview::TellOutage(Trouble trouble, QWidget* over) {
    lastTrouble_ = trouble;
    if (outage_) {
        return;
    }
    // Set before the message is shown, so another failure arriving while it is open adds no second
    // one.
    outage_ = true;
    Application->Services().ShowMessage(over, Application->Title(), MessageOf(trouble));
}

void TRiffPreview::Tell(Trouble trouble, const QString& detail, QWidget* over) {
    lastTrouble_ = trouble;
    // Compared by kind alone: a second SoundFont that fails in the same way as the first is not
    // told again, though its path differs. It still becomes the last trouble.
    if (std::find(told_.begin(), told_.end(), trouble) != told_.end()) {
        return;
    }
    told_.push_back(trouble);
    Application->Services().ShowMessage(over != nullptr ? over : owner_, Application->Title(),
                                        MessageOf(trouble, detail));
}
