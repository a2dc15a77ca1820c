#include "sound/synthesizer.h"

#include "sound/fluid_library.h"
#include "sound/font_file.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <string>
#include <string_view>
#include <system_error>

namespace sound {
namespace {

// FluidSynth, once an engine has loaded it.
const fluid::Library& Fluid() {
    return fluid::Load();
}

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

std::string quoted(const std::filesystem::path& path) {
    return "\"" + path.string() + "\"";
}

std::int16_t toSample(float value) {
    const long scaled = std::lrint(static_cast<double>(value) * 32767.0);
    return static_cast<std::int16_t>(std::clamp(scaled, -32768L, 32767L));
}

// The General MIDI drum kit: bank 128, program 0.
constexpr int kDrumBank = 128;

// The settings every synth of ours is made with.
fluid_settings_t* newSettings() {
    fluid_settings_t* settings = Fluid().new_fluid_settings();
    if (settings == nullptr) {
        throw std::bad_alloc();
    }
    Fluid().fluid_settings_setnum(settings, "synth.sample-rate", kSampleRate);
    Fluid().fluid_settings_setnum(settings, "synth.gain", kGain);
    Fluid().fluid_settings_setint(settings, "synth.audio-channels", 1);
    Fluid().fluid_settings_setint(settings, "synth.polyphony", 256);
    Fluid().fluid_settings_setint(settings, "synth.cpu-cores", 1);
    // One render at a time from one thread: no locks needed.
    Fluid().fluid_settings_setint(settings, "synth.threadsafe-api", 0);
    // Only the guitar's samples are read from the file, when its program is
    // first selected.
    Fluid().fluid_settings_setint(settings, "synth.dynamic-sample-loading", 1);
    // The dry guitar, as the song file holds it.
    Fluid().fluid_settings_setint(settings, "synth.reverb.active", 0);
    Fluid().fluid_settings_setint(settings, "synth.chorus.active", 0);
    return settings;
}

fluid_synth_t* newSynth(fluid_settings_t* settings) {
    fluid_synth_t* synth = Fluid().new_fluid_synth(settings);
    if (synth == nullptr) {
        throw std::bad_alloc();
    }
    return synth;
}

// A fresh synth that plays one render with the guitar of a font another synth
// holds: the overdriven guitar, its palm-muted chords on the muted guitar
// (or on the overdriven one, in a font without the muted guitar), and the
// drums.
struct Player {
    fluid_synth_t* synth = nullptr;
    fluid_sfont_t* font = nullptr;

    Player(fluid_settings_t* settings, fluid_sfont_t* font, int mutedProgram)
        : synth(newSynth(settings)), font(font) {
        const int id = Fluid().fluid_synth_add_sfont(synth, font);
        Fluid().fluid_synth_program_select(synth, kGuitarChannel, id, 0, kGuitarProgram);
        Fluid().fluid_synth_program_select(synth, kMutedGuitarChannel, id, 0, mutedProgram);
        Fluid().fluid_synth_program_select(synth, kPercussionChannel, id, kDrumBank, 0);
    }
    ~Player() {
        // The font goes back to its holder, which frees it in the end.
        Fluid().fluid_synth_remove_sfont(synth, font);
        Fluid().delete_fluid_synth(synth);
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
    // Declared first, so it outlives the synth that reads it.
    std::unique_ptr<FontFile> file;
    fluid_settings_t* settings = nullptr;
    fluid_synth_t* holder = nullptr;
    fluid_sfont_t* font = nullptr;
    bool hasDrums = false;
    // The program palm-muted chords are played with.
    int mutedProgram = kGuitarProgram;
    std::vector<float> left;
    std::vector<float> right;

    Engine() {
        settings = newSettings();
        try {
            holder = newSynth(settings);
        } catch (...) {
            Fluid().delete_fluid_settings(settings);
            throw;
        }
    }
    ~Engine() {
        Fluid().delete_fluid_synth(holder);
        Fluid().delete_fluid_settings(settings);
    }
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // Loads the font from the file opened and checked, never by its path
    // again: FluidSynth reads it through our loader, and its samples later
    // on too.
    void Load(std::unique_ptr<FontFile> opened, const std::filesystem::path& soundFont) {
        using Problem = SoundFontError::Problem;
        file = std::move(opened);
        Fluid().fluid_synth_add_sfloader(holder, FontFile::NewLoader(settings));
        fluid::ClearError();
        const fluid::QuietLibraries quiet;
        const int id = Fluid().fluid_synth_sfload(holder, file->LoaderName().c_str(), 1);
        if (id == FLUID_FAILED) {
            std::string reason = !fluid::FirstError().empty()
                                     ? fluid::FirstError()
                                     : fluid::QuietLibraries::FirstMessage();
            // FluidSynth names the file by what it was given.
            for (std::size_t at; (at = reason.find(file->LoaderName())) != std::string::npos;) {
                reason.replace(at, file->LoaderName().size(), soundFont.string());
            }
            std::string message = "The SoundFont " + quoted(soundFont) + " could not be loaded";
            message += reason.empty() ? "." : ": " + reason + ".";
            throw SoundFontError(Problem::kNotLoaded, message);
        }
        // Selecting the program loads the guitar's samples, and keeps them
        // for the renders.
        if (Fluid().fluid_synth_program_select(holder, 0, id, 0, kGuitarProgram) != FLUID_OK) {
            throw SoundFontError(Problem::kNoGuitar,
                                 "The SoundFont " + quoted(soundFont) +
                                     " has no overdriven guitar (General MIDI program " +
                                     std::to_string(kGuitarProgram + 1) + ").");
        }
        // The muted guitar's samples, for palm-muted chords; a font without
        // it plays them on the overdriven guitar.
        if (Fluid().fluid_synth_program_select(holder, kMutedGuitarChannel, id, 0,
                                               riffs::general_midi::kMutedGuitar) == FLUID_OK) {
            mutedProgram = riffs::general_midi::kMutedGuitar;
        }
        // The drum kit's samples too, for the clicks; a font without one
        // can still play riffs.
        hasDrums = Fluid().fluid_synth_program_select(holder, kPercussionChannel, id, kDrumBank,
                                                      0) == FLUID_OK;
        font = Fluid().fluid_synth_get_sfont_by_id(holder, id);
        if (IsSilent()) {
            throw SoundFontError(Problem::kSilent,
                                 "The SoundFont " + quoted(soundFont) +
                                     " makes no sound for the overdriven guitar (General MIDI "
                                     "program " +
                                     std::to_string(kGuitarProgram + 1) +
                                     "): its samples are empty or missing.");
        }
    }

    // Whether the guitar stays silent: a font whose samples are empty or lie
    // outside it loads, and would play nothing but silence.
    bool IsSilent() {
        const Player player(settings, font, mutedProgram);
        constexpr int kProbeKey = 52;
        Fluid().fluid_synth_noteon(player.synth, 0, kProbeKey, kVelocity);
        Audio probe;
        RenderFrames(player.synth, kSampleRate / 4, probe);
        return std::all_of(probe.samples.begin(), probe.samples.end(),
                           [](std::int16_t sample) { return sample == 0; });
    }

    Audio Render(const std::vector<NoteEvent>& events) {
        const Player player(settings, font, mutedProgram);
        fluid_synth_t* synth = player.synth;
        Audio audio;
        audio.samples.reserve((events.back().frame + kSampleRate / 2) * kChannels);
        for (const NoteEvent& event : events) {
            RenderFrames(synth, event.frame - audio.Frames(), audio);
            if (event.on) {
                Fluid().fluid_synth_noteon(synth, event.channel, event.key, event.velocity);
            } else {
                Fluid().fluid_synth_noteoff(synth, event.channel, event.key);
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
        Fluid().fluid_synth_write_float(synth, static_cast<int>(frames), left.data(), 0, 1,
                                        right.data(), 0, 1);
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
            if (Fluid().fluid_synth_get_active_voice_count(synth) == 0 ||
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

Synthesizer::Engine& Synthesizer::LoadedEngine() {
    if (!engine_) {
        // The file is opened and checked before FluidSynth is loaded.
        auto file = std::make_unique<FontFile>(soundFont_);
        auto engine = std::make_unique<Engine>();
        engine->Load(std::move(file), soundFont_);
        engine_ = std::move(engine);
    }
    return *engine_;
}

bool Synthesizer::HasDrumKit() {
    return LoadedEngine().hasDrums;
}

Audio Synthesizer::Render(std::span<const riffs::TimedChord> chords) {
    return RenderPractice(chords, PracticeOptions{});
}

namespace {

// Adds the part of `sound`, which starts at frame `at` of the take, that
// falls in the stretch of `out` starting at frame `from`, clipping at full
// scale after each sound as a mixer adding them one by one does.
void AddInto(std::span<std::int16_t> out, std::size_t from, const Audio& sound, std::size_t at) {
    const std::size_t frames = out.size() / kChannels;
    const std::size_t first = std::max(from, at);
    const std::size_t last = std::min(from + frames, at + sound.Frames());
    for (std::size_t frame = first; frame < last; ++frame) {
        for (std::size_t c = 0; c < kChannels; ++c) {
            std::int16_t& sample = out[(frame - from) * kChannels + c];
            sample = static_cast<std::int16_t>(
                std::clamp(static_cast<int>(sample) + sound.samples[(frame - at) * kChannels + c],
                           -32768, 32767));
        }
    }
}

}  // namespace

void PracticeTake::Mix(std::size_t from, std::span<std::int16_t> out) const {
    std::fill(out.begin(), out.end(), std::int16_t{0});
    for (const std::size_t start : riffStarts) {
        AddInto(out, from, riff, start);
    }
    for (const auto& [frame, accented] : clicks) {
        AddInto(out, from, accented ? accent : plain, frame);
    }
}

std::size_t PracticeTake::HeldBytes() const {
    return (riff.samples.size() + accent.samples.size() + plain.samples.size()) *
               sizeof(std::int16_t) +
           riffStarts.size() * sizeof(std::size_t) + clicks.size() * sizeof(clicks.front());
}

// The synthesizer starts notes at the start of its 64-frame blocks, so a
// take played in one go would start each repeat at another offset from its
// frame. The riff is rendered once instead, on a synth of its own, and laid
// down at every repeat's exact frame, its release ringing on under the next;
// the clicks likewise. Voices add up, so this is what one synth playing
// everything would give, with every repeat the same to the sample.
PracticeTake Synthesizer::PrepareTake(std::span<const riffs::TimedChord> chords,
                                      const PracticeOptions& options) {
    Engine& engine = LoadedEngine();
    PracticeTake take;
    if (chords.empty()) {
        return take;
    }
    const bool clicks = options.countIn || options.metronome;
    if (clicks && !engine.hasDrums) {
        throw SoundFontError(SoundFontError::Problem::kNoGuitar,
                             "The SoundFont " + quoted(soundFont_) +
                                 " has no General MIDI drum kit for the clicks (bank 128).");
    }
    PracticeOptions once = options;
    once.repeats = 1;
    once.countIn = false;
    once.metronome = false;
    const PracticeSchedule single = ScheduleOf(chords, once);
    take.riff = engine.Render(single.events);
    // A riff ending in a rest lasts to the rest's end, whatever its release.
    if (take.riff.Frames() < single.end) {
        take.riff.samples.resize(single.end * kChannels, 0);
    }
    const PracticeSchedule schedule = ScheduleOf(chords, options);
    if (schedule.events.size() == single.events.size()) {
        take.riffStarts = {0};  // played once, no clicks
        take.frames = take.riff.Frames();
        return take;
    }
    for (std::size_t start = schedule.riffStart; start < schedule.end; start += schedule.period) {
        take.riffStarts.push_back(start);
        take.frames = std::max(take.frames, start + take.riff.Frames());
    }
    if (clicks) {
        const auto clickOf = [&engine](int key, int velocity) {
            return engine.Render({{0, kPercussionChannel, key, velocity, true},
                                  {kSampleRate / 20, kPercussionChannel, key, 0, false}});
        };
        take.accent = clickOf(kAccentClickKey, kAccentClickVelocity);
        take.plain = clickOf(kClickKey, kClickVelocity);
        for (const NoteEvent& event : schedule.events) {
            if (event.on && event.channel == kPercussionChannel) {
                const bool accented = event.key == kAccentClickKey;
                take.clicks.emplace_back(event.frame, accented);
                take.frames = std::max(
                    take.frames, event.frame + (accented ? take.accent : take.plain).Frames());
            }
        }
    }
    return take;
}

Audio Synthesizer::RenderPractice(std::span<const riffs::TimedChord> chords,
                                  const PracticeOptions& options) {
    const PracticeTake take = PrepareTake(chords, options);
    if (take.riffStarts.size() == 1 && take.clicks.empty() && take.riffStarts[0] == 0) {
        return take.riff;
    }
    Audio audio;
    audio.samples.resize(take.frames * kChannels);
    take.Mix(0, audio.samples);
    return audio;
}

}  // namespace sound
