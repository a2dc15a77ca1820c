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

thread_local std::string firstFluidError;

void keepFluidError(int level, const char* message, void*) {
    if ((level == FLUID_PANIC || level == FLUID_ERR) && message != nullptr &&
        firstFluidError.empty()) {
        firstFluidError = message;
    }
}

thread_local int quietDepth = 0;
thread_local std::string firstQuietMessage;

// GLib's logging, found in the libraries FluidSynth brought: the default
// handler is replaced by one that keeps quiet on a thread loading a font and
// passes everything else to GLib's own.
using LogFunction = void (*)(const char* domain, int level, const char* message, void* data);
LogFunction glibDefaultHandler = nullptr;

void quietOrPass(const char* domain, int level, const char* message, void* data) {
    if (quietDepth > 0) {
        if (firstQuietMessage.empty() && message != nullptr) {
            firstQuietMessage = message;
        }
        return;
    }
    glibDefaultHandler(domain, level, message, data);
}

template <typename Find>
void routeGlibLogs(Find find) {
    using SetDefault = LogFunction (*)(LogFunction, void*);
    const auto setDefault = reinterpret_cast<SetDefault>(find("g_log_set_default_handler"));
    glibDefaultHandler = reinterpret_cast<LogFunction>(find("g_log_default_handler"));
    if (setDefault != nullptr && glibDefaultHandler != nullptr) {
        setDefault(quietOrPass, nullptr);
    }
}

// ALSA, which FluidSynth tries when no sound server answers, prints its
// errors on standard error by itself; the failure is told by our own
// message instead.
void quietAlsa(const char*, int, const char*, int, const char*, ...) {}

template <typename Find>
void quietAlsaErrors(Find find) {
    using ErrorHandler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(ErrorHandler);
    if (const auto set = reinterpret_cast<SetHandler>(find("snd_lib_error_set_handler"))) {
        set(quietAlsa);
    }
}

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
    routeGlibLogs(find);
    quietAlsaErrors(find);
    for (const int level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG}) {
        library.fluid_set_log_function(level, keepFluidError, nullptr);
    }
    return library;
}

}  // namespace

const std::string& FirstError() {
    return firstFluidError;
}

void ClearError() {
    firstFluidError.clear();
}

QuietLibraries::QuietLibraries() {
    if (quietDepth++ == 0) {
        firstQuietMessage.clear();
    }
}

QuietLibraries::~QuietLibraries() {
    --quietDepth;
}

const std::string& QuietLibraries::FirstMessage() {
    return firstQuietMessage;
}

const Library& Load() {
    // A failed first load leaves the static uninitialised, so the next call
    // tries again.
    static const Library library = open();
    return library;
}

}  // namespace sound::fluid
