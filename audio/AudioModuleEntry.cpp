// The entry point of the toks-audio module.
#include <QtGlobal>

#include "audio/AudioModuleImpl.h"

extern "C" Q_DECL_EXPORT AudioModule* toks_audio_module() {
    return &AudioModuleInstance();
}
