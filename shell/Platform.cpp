/*
 * Serves the windows' requests with Qt. Message boxes and the save dialog are built by helper
 * functions and run modally, so those calls return once the user has answered. Waiting runs a
 * local event loop, and the clock is read from Qt. Sound goes to one player that is made when a
 * playback first asks for it and then kept in audio_; stopping, looping and reading the heard
 * frame use it if it exists and otherwise do nothing or give 0.
 */
#include "shell/Platform.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QEventLoop>
#include <QFileDialog>
#include <QTimer>

#include "shell/AudioModule.h"
#include "shell/QtDialogs.h"

void QtPlatform::ShowMessage(QWidget* parent, const QString& caption, const QString& text) {
    MakeMessageBox(QMessageBox::NoIcon, parent, caption, text)->exec();
}

void QtPlatform::ShowDetailedMessage(QWidget* parent, const QString& caption, const QString& text,
                                     const QString& details) {
    MakeMessageBox(QMessageBox::NoIcon, parent, caption, text, details)->exec();
}

void QtPlatform::ShowError(QWidget* parent, const QString& caption, const QString& text) {
    MakeMessageBox(QMessageBox::Critical, parent, caption, text)->exec();
}

std::optional<QString> QtPlatform::RunSaveDialog(QWidget* parent, const QString& fileName,
                                                 const SaveDialogLook& look) {
    const std::unique_ptr<QFileDialog> dialog = MakeSaveFileDialog(parent, fileName);
    if (!look.title.isEmpty()) {
        dialog->setWindowTitle(look.title);
    }
    if (!look.filters.isEmpty()) {
        dialog->setNameFilters(look.filters);
    }
    if (dialog->exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    // value(0) gives an empty string for an empty list, and the check below turns that into the
    // same answer as a cancelled dialog.
    const QString chosen = dialog->selectedFiles().value(0);
    if (chosen.isEmpty()) {
        return std::nullopt;
    }
    return chosen;
}

void QtPlatform::Wait(int milliseconds) {
    QEventLoop loop;
    // Set before exec(), which blocks until quit() is called from inside it.
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

void QtPlatform::DiscardPendingInput() {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

std::int64_t QtPlatform::NowSeconds() {
    return QDateTime::currentSecsSinceEpoch();
}

QtPlatform::QtPlatform() = default;

QtPlatform::~QtPlatform() = default;

// Null when there is no module or it makes no player. Neither failure is kept, as audio_ stays
// empty, so the next play tries again.
AudioPlayer* QtPlatform::Player() {
    if (!audio_) {
        AudioModule* module = LoadedAudioModule();
        if (module == nullptr) {
            return nullptr;
        }
        audio_ = module->NewPlayer();
    }
    return audio_.get();
}

AudioStart QtPlatform::PlayAudio(const sound::Audio& audio, const AudioLoop& loop,
                                 std::function<void(AudioEnd)> ended) {
    AudioPlayer* player = Player();
    return player != nullptr ? player->Play(audio, loop, std::move(ended)) : AudioStart::Failed;
}

AudioStart QtPlatform::PlayStream(AudioSupply supply, std::function<void(AudioEnd)> ended) {
    AudioPlayer* player = Player();
    return player != nullptr ? player->PlayStream(std::move(supply), std::move(ended))
                             : AudioStart::Failed;
}

std::uint64_t QtPlatform::HeardFrame() {
    // Reads audio_ and not Player(), so that asking for the frame never creates a player.
    return audio_ ? audio_->HeardFrame() : 0;
}

void QtPlatform::SetAudioLooping(bool looping) {
    if (audio_) {
        audio_->SetLooping(looping);
    }
}

void QtPlatform::StopAudio() {
    if (audio_) {
        audio_->Stop();
    }
}
