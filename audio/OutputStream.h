// One open audio output, whatever is behind it: a PulseAudio stream of the
// program's own, or one of FluidSynth's drivers. It pulls its sound from a
// fill on a thread of its own and tells what the ear is at. Which kinds there
// are, and the order they are tried in, is one table (OutputKinds), as
// FluidSynth chooses its drivers from one.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>

#include "audio/AudioModule.h"

// Gives the next `frames` frames of sound, one float per channel, from where
// the last call ended (or from where a rewrite moved it). Called on the
// output's thread: it must not block, lock or free.
using OutputFill = void (*)(void* data, int frames, float* left, float* right);

class OutputStream {
public:
    // Ends the output; what it holds is dropped. May wait for the output's
    // thread and its driver, which may never answer: not to be called on the
    // window's thread.
    virtual ~OutputStream() = default;

    // The frame of the fill's sound being heard now. Never beyond what the
    // fill has given.
    virtual std::uint64_t HeardFrame() = 0;
    // What the output holds between what the fill gave and what is heard.
    virtual std::uint64_t LatencyFrames() = 0;
    // The output has failed: nothing more will be heard.
    virtual bool Failed() = 0;
    // The output has taken the stream: it plays or is about to. A sound
    // server that has not answered yet has not.
    virtual bool Started() = 0;
    // Whether HeardFrame is the output's own word rather than a reckoning
    // from what was taken: an output that says what is heard can be waited
    // for to play a fade at exit.
    virtual bool TellsHeard() const = 0;

    // Takes back what the output holds beyond shortly after what is heard:
    // `restartAt` is called with the frame from which the sound is given
    // anew (it moves the fill there), and the fill goes on from it at once.
    // Returns that frame; nothing from an output that cannot take back what
    // it was given.
    virtual std::optional<std::uint64_t> Rewrite(
        const std::function<void(std::uint64_t)>& /*restartAt*/) {
        return std::nullopt;
    }

    // How long a stream stays open, giving silence, once its sound has been
    // given: an output may hold more than it knows of (a Bluetooth or network
    // sink behind a mixer), and closing drops what it holds.
    virtual int LingerMilliseconds() const { return 0; }
};

// A kind of output: opens one that pulls from `fill` with `data`, or gives
// nothing, saying why in `refusal` (NoDevice: none there; Failed: it
// refused).
struct OutputKind {
    const char* name;
    std::unique_ptr<OutputStream> (*open)(OutputFill fill, void* data, AudioStart& refusal);
};

// The kinds of output of this system, in the order they are tried.
std::span<const OutputKind> OutputKinds();
