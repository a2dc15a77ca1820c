// FluidSynth, loaded on the first render rather than when the program starts:
// linked in, the library and the many it links itself (audio servers, SDL,
// X11, codecs: some sixty) would be loaded at every start of the program,
// whether it ever plays or not.
#pragma once

#include <fluidsynth.h>

#include <string>

namespace sound::fluid {

// The functions of FluidSynth the synthesizer calls.
#define TOKS_FLUID_FUNCTIONS(X)     \
    X(new_fluid_settings)           \
    X(delete_fluid_settings)        \
    X(fluid_settings_setint)        \
    X(fluid_settings_setnum)        \
    X(fluid_settings_setstr)        \
    X(new_fluid_audio_driver2)      \
    X(delete_fluid_audio_driver)    \
    X(new_fluid_synth)              \
    X(delete_fluid_synth)           \
    X(fluid_set_log_function)       \
    X(new_fluid_defsfloader)        \
    X(fluid_sfloader_set_callbacks) \
    X(fluid_synth_add_sfloader)     \
    X(fluid_synth_sfload)           \
    X(fluid_synth_get_sfont_by_id)  \
    X(fluid_synth_add_sfont)        \
    X(fluid_synth_remove_sfont)     \
    X(fluid_synth_program_select)   \
    X(fluid_synth_noteon)           \
    X(fluid_synth_noteoff)          \
    X(fluid_synth_write_float)      \
    X(fluid_synth_get_active_voice_count)

struct Library {
#define TOKS_FLUID_POINTER(name) decltype(&::name) name = nullptr;
    TOKS_FLUID_FUNCTIONS(TOKS_FLUID_POINTER)
#undef TOKS_FLUID_POINTER
};

// While one lives on a thread, what the libraries under FluidSynth (GLib,
// libinstpatch) log from that thread is kept from the terminal; the first
// such message is kept for our own. Elsewhere their messages go out as
// usual.
class QuietLibraries {
public:
    QuietLibraries();
    ~QuietLibraries();
    QuietLibraries(const QuietLibraries&) = delete;
    QuietLibraries& operator=(const QuietLibraries&) = delete;
    // The first message logged meanwhile, or empty.
    static const std::string& FirstMessage();
};

// FluidSynth's own messages never reach the terminal: the first error since
// ClearError on this thread is kept for our messages.
const std::string& FirstError();
void ClearError();

// The library, loaded on the first call. Throws SoundFontError (kNoFluidSynth)
// when it cannot be loaded, and tries again on the next call.
const Library& Load();

}  // namespace sound::fluid
