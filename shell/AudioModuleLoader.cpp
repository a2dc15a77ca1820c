/*
 * Finds and loads the audio module once, and puts a player in front of it that fetches the real
 * one on the first play. The module pointer and the reason of a failed load are kept in statics
 * shared by all callers. Starting a sound may load the module; the other player calls act on a
 * player already made and otherwise do nothing.
 */
#include "shell/AudioModuleLoader.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>

namespace {

QString& ModuleFile() {
    static QString file;
    return file;
}

}  // namespace

// Takes effect only before the module is loaded or a failure recorded; after that the file is not
// looked at again.
void SetAudioModuleFile(const QString& file) {
    ModuleFile() = file;
}

AudioModule* LoadedAudioModule(QString* problem) {
    static AudioModule* module = nullptr;
    static QString failure;
    // A recorded failure is final for this run: later calls return its reason without searching
    // again.
    if (module == nullptr && failure.isEmpty()) {
        QStringList places;
        if (!ModuleFile().isEmpty()) {
            places << ModuleFile();
        } else {
            places << QDir(QCoreApplication::applicationDirPath()).filePath(kAudioModuleName)
                   << QDir(QStringLiteral(TOKS_AUDIO_MODULE_DIR)).filePath(kAudioModuleName);
        }
        for (const QString& place : places) {
            // Destroying a QLibrary does not unload the library, so the module stays valid after
            // this object goes.
            QLibrary library(place);
            if (library.load()) {
                if (auto entry =
                        reinterpret_cast<AudioModuleEntry>(library.resolve(kAudioModuleEntry))) {
                    module = entry();
                    break;
                }
            }
            // Reached when loading fails or the entry point is missing; each place tried adds its
            // own line.
            failure += library.errorString() + QLatin1Char('\n');
        }
        // A success in the second place drops the reason noted for the first.
        if (module != nullptr) {
            failure.clear();
        } else {
            failure = failure.trimmed();
        }
    }
    if (module == nullptr && problem != nullptr) {
        *problem = failure;
    }
    return module;
}

ModuleAudioPlayer::ModuleAudioPlayer() = default;

ModuleAudioPlayer::~ModuleAudioPlayer() = default;

AudioPlayer* ModuleAudioPlayer::Made() {
    if (!player_) {
        AudioModule* module = LoadedAudioModule();
        if (module == nullptr) {
            return nullptr;
        }
        player_ = module->NewPlayer();
    }
    return player_.get();
}

AudioStart ModuleAudioPlayer::Play(const sound::Audio& audio, const AudioLoop& loop,
                                   std::function<void(AudioEnd)> ended) {
    AudioPlayer* player = Made();
    // Without a player, `ended` is dropped uncalled; the returned Failed is the caller's only
    // notice.
    return player != nullptr ? player->Play(audio, loop, std::move(ended)) : AudioStart::Failed;
}

AudioStart ModuleAudioPlayer::PlayStream(AudioSupply supply, std::function<void(AudioEnd)> ended) {
    AudioPlayer* player = Made();
    return player != nullptr ? player->PlayStream(std::move(supply), std::move(ended))
                             : AudioStart::Failed;
}

std::uint64_t ModuleAudioPlayer::HeardFrame() {
    // Asks player_ directly and not Made(), so a query before the first play gives 0 without
    // loading the module.
    return player_ ? player_->HeardFrame() : 0;
}

void ModuleAudioPlayer::SetLooping(bool looping) {
    if (player_) {
        player_->SetLooping(looping);
    }
}

void ModuleAudioPlayer::Stop() {
    if (player_) {
        player_->Stop();
    }
}
