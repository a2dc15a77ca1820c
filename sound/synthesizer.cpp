#include "sound/synthesizer.h"

#include <fluidsynth.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <fstream>
#include <mutex>
#include <string>
#include <string_view>
#include <system_error>

namespace sound {
namespace {

// FluidSynth renders in blocks of this many frames and starts notes at the
// block boundaries, less than 1.5 ms after their exact time.
constexpr std::size_t kBlockFrames = 64;
// The release after the last chord ends once every voice has finished, or
// once the sound has stayed below kQuietLevel for kQuietFrames; it never
// lasts longer than kMaxReleaseFrames, and a release cut there fades out over
// kFadeFrames.
constexpr std::size_t kMaxReleaseFrames = 2 * kSampleRate;
constexpr std::size_t kQuietFrames = kSampleRate / 20;
constexpr int kQuietLevel = 8;
constexpr std::size_t kFadeFrames = kSampleRate / 100;
// The overall level, chosen so a chord of the overdriven guitar stays well
// below full scale.
constexpr double kGain = 0.8;

// FluidSynth's messages would go to the standard error of whatever program
// uses us; keep the last error instead, to put it in our own message.
thread_local std::string lastFluidError;

void keepFluidError(int level, const char* message, void*) {
    if ((level == FLUID_PANIC || level == FLUID_ERR) && message != nullptr) {
        lastFluidError = message;
    }
}

void silenceFluidLog() {
    static std::once_flag once;
    std::call_once(once, [] {
        for (const int level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG}) {
            fluid_set_log_function(level, keepFluidError, nullptr);
        }
    });
}

std::string quoted(const std::filesystem::path& path) {
    return "\"" + path.string() + "\"";
}

// The frame a tick falls on, rounded to the nearest.
std::size_t frameOfTick(std::int64_t tick) {
    constexpr std::int64_t kTicksPerSecond =
        riffs::kTicksPerQuarter * riffs::kQuartersPerMinute / 60;
    return static_cast<std::size_t>((tick * kSampleRate + kTicksPerSecond / 2) / kTicksPerSecond);
}

std::int16_t toSample(float value) {
    const long scaled = std::lrint(static_cast<double>(value) * 32767.0);
    return static_cast<std::int16_t>(std::clamp(scaled, -32768L, 32767L));
}

struct NoteEvent {
    std::size_t frame = 0;
    bool on = false;
    int key = 0;
};

// The settings every synth of ours is made with.
fluid_settings_t* newSettings() {
    fluid_settings_t* settings = new_fluid_settings();
    if (settings == nullptr) {
        throw std::bad_alloc();
    }
    fluid_settings_setnum(settings, "synth.sample-rate", kSampleRate);
    fluid_settings_setnum(settings, "synth.gain", kGain);
    fluid_settings_setint(settings, "synth.audio-channels", 1);
    fluid_settings_setint(settings, "synth.polyphony", 256);
    fluid_settings_setint(settings, "synth.cpu-cores", 1);
    // One render at a time from one thread: no locks needed.
    fluid_settings_setint(settings, "synth.threadsafe-api", 0);
    // Only the guitar's samples are read from the file, when its program is
    // first selected.
    fluid_settings_setint(settings, "synth.dynamic-sample-loading", 1);
    // The dry guitar, as the song file holds it.
    fluid_settings_setint(settings, "synth.reverb.active", 0);
    fluid_settings_setint(settings, "synth.chorus.active", 0);
    return settings;
}

fluid_synth_t* newSynth(fluid_settings_t* settings) {
    fluid_synth_t* synth = new_fluid_synth(settings);
    if (synth == nullptr) {
        throw std::bad_alloc();
    }
    return synth;
}

// A fresh synth that plays one render with the guitar of a font another synth
// holds.
struct Player {
    fluid_synth_t* synth = nullptr;
    fluid_sfont_t* font = nullptr;

    Player(fluid_settings_t* settings, fluid_sfont_t* font)
        : synth(newSynth(settings)), font(font) {
        const int id = fluid_synth_add_sfont(synth, font);
        fluid_synth_program_select(synth, 0, id, 0, kGuitarProgram);
    }
    ~Player() {
        // The font goes back to its holder, which frees it in the end.
        fluid_synth_remove_sfont(synth, font);
        delete_fluid_synth(synth);
    }
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;
};

}  // namespace

// The loaded SoundFont lives in a synth of its own that never plays. Each
// render plays on a fresh synth that borrows the font: a synth that has
// played keeps traces of it in its voices (their last levels), which would
// make the first notes of the next render differ.
struct Synthesizer::Engine {
    fluid_settings_t* settings = nullptr;
    fluid_synth_t* holder = nullptr;
    fluid_sfont_t* font = nullptr;
    std::vector<float> left;
    std::vector<float> right;

    Engine() {
        silenceFluidLog();
        settings = newSettings();
        try {
            holder = newSynth(settings);
        } catch (...) {
            delete_fluid_settings(settings);
            throw;
        }
    }
    ~Engine() {
        delete_fluid_synth(holder);
        delete_fluid_settings(settings);
    }
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // Refuses what is plainly no usable SoundFont before FluidSynth sees it:
    // its loaders would report in their own way, some on standard error.
    static void Check(const std::filesystem::path& soundFont) {
        using Problem = SoundFontError::Problem;
        std::error_code error;
        if (!std::filesystem::exists(soundFont, error)) {
            throw SoundFontError(Problem::kMissing,
                                 "The SoundFont " + quoted(soundFont) + " does not exist.");
        }
        const std::string cannotLoad =
            "The SoundFont " + quoted(soundFont) + " could not be loaded";
        if (std::filesystem::is_directory(soundFont, error)) {
            throw SoundFontError(Problem::kNotLoaded, cannotLoad + ": it is a folder.");
        }
        errno = 0;
        std::ifstream file(soundFont, std::ios::binary);
        std::array<unsigned char, 12> header{};
        if (!file.is_open()) {
            const int reason = errno != 0 ? errno : EIO;
            throw SoundFontError(Problem::kNotLoaded,
                                 cannotLoad + ": " +
                                     std::error_code(reason, std::generic_category()).message() +
                                     ".");
        }
        // A SoundFont is a RIFF file of the form "sfbk".
        file.read(reinterpret_cast<char*>(header.data()), header.size());
        const auto tagIs = [&header](std::size_t at, std::string_view tag) {
            return std::equal(tag.begin(), tag.end(), header.begin() + at,
                              [](char a, unsigned char b) { return a == static_cast<char>(b); });
        };
        if (!file || !tagIs(0, "RIFF") || !tagIs(8, "sfbk")) {
            throw SoundFontError(Problem::kNotASoundFont,
                                 "The file " + quoted(soundFont) + " is not a SoundFont.");
        }
        const std::uint64_t riffSize = header[4] | header[5] << 8 | header[6] << 16 |
                                       static_cast<std::uint64_t>(header[7]) << 24;
        if (std::filesystem::file_size(soundFont, error) < riffSize + 8 || error) {
            throw SoundFontError(Problem::kNotLoaded, cannotLoad + ": it is cut short.");
        }
    }

    void Load(const std::filesystem::path& soundFont) {
        using Problem = SoundFontError::Problem;
        const std::string name = soundFont.string();
        lastFluidError.clear();
        const int id = fluid_synth_sfload(holder, name.c_str(), 1);
        if (id == FLUID_FAILED) {
            std::string message = "The SoundFont " + quoted(soundFont) + " could not be loaded";
            message += lastFluidError.empty() ? "." : ": " + lastFluidError + ".";
            throw SoundFontError(Problem::kNotLoaded, message);
        }
        // Selecting the program loads the guitar's samples, and keeps them
        // for the renders.
        if (fluid_synth_program_select(holder, 0, id, 0, kGuitarProgram) != FLUID_OK) {
            throw SoundFontError(Problem::kNoGuitar,
                                 "The SoundFont " + quoted(soundFont) +
                                     " has no overdriven guitar (General MIDI program " +
                                     std::to_string(kGuitarProgram + 1) + ").");
        }
        font = fluid_synth_get_sfont_by_id(holder, id);
    }

    Audio Render(const std::vector<NoteEvent>& events) {
        const Player player(settings, font);
        fluid_synth_t* synth = player.synth;
        Audio audio;
        audio.samples.reserve((events.back().frame + kSampleRate / 2) * kChannels);
        for (const NoteEvent& event : events) {
            RenderFrames(synth, event.frame - audio.Frames(), audio);
            if (event.on) {
                fluid_synth_noteon(synth, 0, event.key, kVelocity);
            } else {
                fluid_synth_noteoff(synth, 0, event.key);
            }
        }
        RenderRelease(synth, audio);
        return audio;
    }

    // Appends the next frames to the audio.
    void RenderFrames(fluid_synth_t* synth, std::size_t frames, Audio& audio) {
        left.resize(frames);
        right.resize(frames);
        if (frames == 0) {
            return;
        }
        fluid_synth_write_float(synth, static_cast<int>(frames), left.data(), 0, 1, right.data(), 0,
                                1);
        // Plain rounding, no dither, so the same chords always give the same
        // samples.
        for (std::size_t i = 0; i < frames; ++i) {
            audio.samples.push_back(toSample(left[i]));
            audio.samples.push_back(toSample(right[i]));
        }
    }

    // Renders until the last chord has faded out.
    void RenderRelease(fluid_synth_t* synth, Audio& audio) {
        const std::size_t releaseStart = audio.Frames();
        std::size_t quietSince = releaseStart;
        while (true) {
            const std::size_t from = audio.Frames();
            RenderFrames(synth, kBlockFrames, audio);
            for (std::size_t i = from * kChannels; i < audio.samples.size(); ++i) {
                if (std::abs(audio.samples[i]) > kQuietLevel) {
                    quietSince = i / kChannels + 1;
                }
            }
            const std::size_t frames = audio.Frames();
            if (fluid_synth_get_active_voice_count(synth) == 0 ||
                frames - quietSince >= kQuietFrames) {
                return;
            }
            if (frames - releaseStart >= kMaxReleaseFrames) {
                FadeOut(audio);
                return;
            }
        }
    }

    static void FadeOut(Audio& audio) {
        const std::size_t frames = audio.Frames();
        const std::size_t fade = std::min(kFadeFrames, frames);
        for (std::size_t i = 0; i < fade; ++i) {
            const double factor = static_cast<double>(fade - 1 - i) / static_cast<double>(fade);
            for (std::size_t c = 0; c < kChannels; ++c) {
                auto& sample = audio.samples[(frames - fade + i) * kChannels + c];
                sample = static_cast<std::int16_t>(std::lrint(sample * factor));
            }
        }
    }
};

Synthesizer::Synthesizer(std::filesystem::path soundFont) : soundFont_(std::move(soundFont)) {}

Synthesizer::~Synthesizer() = default;

Audio Synthesizer::Render(std::span<const riffs::TimedChord> chords) {
    if (!engine_) {
        Engine::Check(soundFont_);
        auto engine = std::make_unique<Engine>();
        engine->Load(soundFont_);
        engine_ = std::move(engine);
    }
    Engine& engine = *engine_;
    if (chords.empty()) {
        return {};
    }

    std::vector<NoteEvent> events;
    events.reserve(chords.size() * 6);
    for (const riffs::TimedChord& chord : chords) {
        const std::size_t start = frameOfTick(chord.startTick);
        const std::size_t end = frameOfTick(chord.startTick + chord.lengthTicks);
        for (const int key : chord.keys) {
            events.push_back({start, true, key});
            events.push_back({end, false, key});
        }
    }
    // A chord ends before the next one starts, even on the same keys.
    std::stable_sort(events.begin(), events.end(), [](const NoteEvent& a, const NoteEvent& b) {
        return a.frame != b.frame ? a.frame < b.frame : !a.on && b.on;
    });

    return engine.Render(events);
}

}  // namespace sound
