#include "shell/Platform.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QEventLoop>
#include <QFileDialog>
#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>
#include <QTimer>

#include "shell/AudioOutput.h"

namespace {

// Message boxes size themselves to their text; a short text would leave too
// little room for the caption in the title bar.
constexpr int kMessageBoxMinimumWidth = 240;

void ShowBox(QMessageBox::Icon icon, QWidget* parent, const QString& caption, const QString& text) {
    QMessageBox box(icon, caption, text, QMessageBox::Ok, parent);
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
        grid->addItem(
            new QSpacerItem(kMessageBoxMinimumWidth, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
            grid->rowCount(), 0, 1, grid->columnCount());
    }
    box.exec();
}

}  // namespace

void QtPlatform::ShowMessage(QWidget* parent, const QString& caption, const QString& text) {
    ShowBox(QMessageBox::NoIcon, parent, caption, text);
}

void QtPlatform::ShowError(QWidget* parent, const QString& caption, const QString& text) {
    ShowBox(QMessageBox::Critical, parent, caption, text);
}

std::optional<QString> QtPlatform::RunSaveDialog(QWidget* parent, const QString& fileName) {
    // The chosen name itself is never written (each riff gets a name of its
    // own built from it), so asking whether to overwrite it would mislead.
    const QString chosen = QFileDialog::getSaveFileName(parent, QString(), fileName, QString(),
                                                        nullptr, QFileDialog::DontConfirmOverwrite);
    if (chosen.isEmpty()) {
        return std::nullopt;
    }
    return chosen;
}

void QtPlatform::Wait(int milliseconds) {
    QEventLoop loop;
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

AudioStart QtPlatform::PlayAudio(const sound::Audio& audio, std::function<void(AudioEnd)> ended) {
    if (!audio_) {
        audio_ = std::make_unique<QtAudioOutput>();
    }
    return audio_->Play(audio, std::move(ended));
}

void QtPlatform::StopAudio() {
    if (audio_) {
        audio_->Stop();
    }
}
