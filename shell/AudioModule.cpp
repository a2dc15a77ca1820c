#include "shell/AudioModule.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>

namespace {

QString& ModuleFile() {
    static QString file;
    return file;
}

}  // namespace

void SetAudioModuleFile(const QString& file) {
    ModuleFile() = file;
}

AudioModule* LoadedAudioModule(QString* problem) {
    static AudioModule* module = nullptr;
    static QString failure;
    if (module == nullptr && failure.isEmpty()) {
        QStringList places;
        if (!ModuleFile().isEmpty()) {
            places << ModuleFile();
        } else {
            places << QDir(QCoreApplication::applicationDirPath()).filePath(kAudioModuleName)
                   << QDir(QStringLiteral(TOKS_AUDIO_MODULE_DIR)).filePath(kAudioModuleName);
        }
        for (const QString& place : places) {
            QLibrary library(place);
            if (library.load()) {
                if (auto entry =
                        reinterpret_cast<AudioModuleEntry>(library.resolve(kAudioModuleEntry))) {
                    module = entry();
                    break;
                }
            }
            failure += library.errorString() + QLatin1Char('\n');
        }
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
