#include "audio/LeadIn.h"
#include "sound/synthesizer.h"

#ifndef NOMINMAX
#define NOMINMAX  // keeps std::min and std::max usable
#endif
#include <windows.h>

namespace {

// A second: the 0.8 s Wine dropped, and room to spare.
constexpr std::uint64_t kUnderWineFrames = sound::kSampleRate;

// Wine's own system library has an export that Windows' lacks.
bool RunsUnderWine() {
    const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
    return ntdll != nullptr && ::GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

}  // namespace

std::uint64_t LeadInFrames() {
    static const std::uint64_t frames = RunsUnderWine() ? kUnderWineFrames : 0;
    return frames;
}
