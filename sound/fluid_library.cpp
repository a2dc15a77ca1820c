#include "sound/fluid_library.h"

#include <string>

#include "sound/synthesizer.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace sound::fluid {
namespace {

#if defined(_WIN32)
constexpr const char* kLibraryName = "libfluidsynth-3.dll";
#elif defined(__APPLE__)
constexpr const char* kLibraryName = "libfluidsynth.3.dylib";
#else
constexpr const char* kLibraryName = "libfluidsynth.so.3";
#endif

[[noreturn]] void fail(const std::string& why) {
    throw SoundFontError(
        SoundFontError::Problem::kNoFluidSynth,
        std::string("FluidSynth (") + kLibraryName + ") could not be loaded: " + why);
}

// Opens the library and finds every function, or throws. The library stays
// loaded until the program ends.
Library open() {
    Library library;
#ifdef _WIN32
    HMODULE handle = LoadLibraryA(kLibraryName);
    if (handle == nullptr) {
        fail("error " + std::to_string(GetLastError()) + ".");
    }
    const auto find = [handle](const char* name) {
        return reinterpret_cast<void*>(GetProcAddress(handle, name));
    };
#else
    void* handle = dlopen(kLibraryName, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* error = dlerror();
        fail(std::string(error != nullptr ? error : "not found") + ".");
    }
    const auto find = [handle](const char* name) { return dlsym(handle, name); };
#endif
#define TOKS_FLUID_FIND(name)                                             \
    library.name = reinterpret_cast<decltype(library.name)>(find(#name)); \
    if (library.name == nullptr) {                                        \
        fail("it has no function " #name ".");                            \
    }
    TOKS_FLUID_FUNCTIONS(TOKS_FLUID_FIND)
#undef TOKS_FLUID_FIND
    return library;
}

}  // namespace

const Library& Load() {
    // A failed first load leaves the static uninitialised, so the next call
    // tries again.
    static const Library library = open();
    return library;
}

}  // namespace sound::fluid
