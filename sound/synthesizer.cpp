#include "sound/synthesizer.h"

#include "sound/fluid_library.h"
#include "sound/font_file.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <map>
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
constexpr int kBassProgram = riffs::general_midi::kPickedBass;

// Renders kept for the next takes (a window plays pass after pass of the
// same notes), at most this many and this many bytes, the oldest dropped
// first.
constexpr std::size_t kMostKeptRenders = 48;
constexpr std::size_t kMostKeptBytes = std::size_t{48} << 20;

// What the messages call the kit pieces the backing plays.
std::string DrumName(int key) {
    namespace gm = riffs::general_midi;
    switch (key) {
        case gm::kSticks:
            return "sticks";
        case gm::kBassDrum:
            return "bass drum";
        case gm::kSnareDrum:
            return "snare drum";
        case gm::kClosedHiHat:
            return "closed hi-hat";
        case gm::kCrashCymbal:
            return "crash cymbal";
        case gm::kRideCymbal:
            return "ride cymbal";
        default:
            return "drum";
    }
}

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
// (or on the overdriven one, in a font without the muted guitar), the bass
// and the drums.
struct Player {
    fluid_synth_t* synth = nullptr;
    fluid_sfont_t* font = nullptr;

    Player(fluid_settings_t* settings, fluid_sfont_t* font, int mutedProgram)
        : synth(newSynth(settings)), font(font) {
        const int id = Fluid().fluid_synth_add_sfont(synth, font);
        Fluid().fluid_synth_program_select(synth, kGuitarChannel, id, 0, kGuitarProgram);
        Fluid().fluid_synth_program_select(synth, kMutedGuitarChannel, id, 0, mutedProgram);
        Fluid().fluid_synth_program_select(synth, kBassChannel, id, 0, kBassProgram);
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
    // Whether the bass and each drum key sound, once asked.
    std::optional<bool> hasBass;
    std::map<int, bool> drumSounds;
    int fontId = FLUID_FAILED;
    struct Kept {
        std::vector<NoteEvent> events;
        std::shared_ptr<const Audio> audio;
    };
    std::deque<Kept> kept;
    std::size_t keptBytes = 0;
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
        fontId = id;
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
        constexpr int kProbeKey = 52;
        return !Sounds(kGuitarChannel, kProbeKey);
    }

    // Whether a note on a channel makes any sound in its first quarter of a
    // second: a preset or drum key the font lacks plays nothing at all.
    bool Sounds(int channel, int key) {
        const Player player(settings, font, mutedProgram);
        Fluid().fluid_synth_noteon(player.synth, channel, key, kVelocity);
        Audio probe;
        RenderFrames(player.synth, kSampleRate / 4, probe);
        return std::any_of(probe.samples.begin(), probe.samples.end(),
                           [](std::int16_t sample) { return sample != 0; });
    }

    // The bass's samples, loaded on its first use and kept, as the guitar's.
    bool HasBass() {
        if (!hasBass) {
            hasBass = Fluid().fluid_synth_program_select(holder, kBassChannel, fontId, 0,
                                                         kBassProgram) == FLUID_OK &&
                      Sounds(kBassChannel, 28);
        }
        return *hasBass;
    }

    bool HasDrum(int key) {
        if (!hasDrums) {
            return false;
        }
        auto found = drumSounds.find(key);
        if (found == drumSounds.end()) {
            found = drumSounds.emplace(key, Sounds(kPercussionChannel, key)).first;
        }
        return found->second;
    }

    // The audio of the notes: rendered once, then kept for as long as there
    // is room, since a fresh synth always renders the same notes alike.
    std::shared_ptr<const Audio> RenderKept(const std::vector<NoteEvent>& events) {
        for (auto it = kept.begin(); it != kept.end(); ++it) {
            if (it->events == events) {
                Kept found = std::move(*it);
                kept.erase(it);
                kept.push_back(std::move(found));
                return kept.back().audio;
            }
        }
        auto audio = std::make_shared<const Audio>(Render(events));
        keptBytes += audio->samples.size() * sizeof(std::int16_t);
        kept.push_back({events, audio});
        while (kept.size() > 1 && (kept.size() > kMostKeptRenders || keptBytes > kMostKeptBytes)) {
            keptBytes -= kept.front().audio->samples.size() * sizeof(std::int16_t);
            kept.pop_front();
        }
        return audio;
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

// The steps of a part's gain over a repeat: each mix's from its frame on,
// reached over kMixRampFrames from the one before.
std::vector<PracticeTake::GainStep> GainStepsOf(const std::vector<MixFrom>& mixes, Part part,
                                                bool band) {
    std::vector<PracticeTake::GainStep> steps;
    for (const MixFrom& mix : mixes) {
        const int gain = GainOf(mix.mix, part, band);
        steps.push_back({mix.frame, steps.empty() ? gain : steps.back().gain, gain});
    }
    return steps;
}

// Calls add(first, last, gain) for the stretches of frames of one gain, and
// for each frame of a ramp, from `first` to `last`.
template <typename Add>
void OverGains(const std::vector<PracticeTake::GainStep>& steps, std::size_t first,
               std::size_t last, const Add& add) {
    std::size_t step = 0;
    while (step + 1 < steps.size() && steps[step + 1].frame <= first) {
        ++step;
    }
    for (std::size_t frame = first; frame < last;) {
        const PracticeTake::GainStep& now = steps[step];
        const std::size_t until =
            step + 1 < steps.size() ? std::min(last, steps[step + 1].frame) : last;
        const std::size_t into = frame - std::min(frame, now.frame);
        if (now.from != now.gain && into < kMixRampFrames) {
            const auto ramp = static_cast<std::int64_t>(into + 1);
            const std::int64_t gain = now.from + (static_cast<std::int64_t>(now.gain) - now.from) *
                                                     ramp /
                                                     static_cast<std::int64_t>(kMixRampFrames);
            add(frame, frame + 1, static_cast<int>(gain));
            ++frame;
        } else {
            add(frame, until, now.gain);
            frame = until;
        }
        if (frame >= until && step + 1 < steps.size()) {
            ++step;
        }
    }
}

// Adds the part of `sound`, which starts at frame `at` of the take, that
// falls in the stretch of `out` starting at frame `from`, at its gain,
// clipping at full scale after each sound as a mixer adding them one by one
// does.
void AddInto(std::span<std::int16_t> out, std::size_t from, const Audio& sound, std::size_t at,
             const std::vector<PracticeTake::GainStep>& gains) {
    const std::size_t frames = out.size() / kChannels;
    const std::size_t first = std::max(from, at);
    const std::size_t last = std::min(from + frames, at + sound.Frames());
    if (first >= last) {
        return;
    }
    OverGains(gains, first, last, [&](std::size_t begin, std::size_t end, int gain) {
        if (gain == 0) {
            return;
        }
        std::int16_t* target = out.data() + (begin - from) * kChannels;
        const std::int16_t* source = sound.samples.data() + (begin - at) * kChannels;
        const std::size_t count = (end - begin) * kChannels;
        for (std::size_t i = 0; i < count; ++i) {
            // Rounded to the nearest in whole numbers, so the same on every
            // machine; at full gain the sample itself.
            const int scaled =
                gain == kUnityGain ? source[i] : (source[i] * gain + (1 << 14)) >> 15;
            target[i] = static_cast<std::int16_t>(std::clamp(target[i] + scaled, -32768, 32767));
        }
    });
}

}  // namespace

void PracticeTake::Mix(std::size_t from, std::span<std::int16_t> out) const {
    std::fill(out.begin(), out.end(), std::int16_t{0});
    for (const Placement& placement : placements) {
        AddInto(out, from, *sounds[placement.sound], placement.frame, gains[placement.gains]);
    }
}

std::size_t PracticeTake::HeldBytes() const {
    std::size_t bytes = placements.size() * sizeof(Placement);
    for (const auto& steps : gains) {
        bytes += steps.size() * sizeof(GainStep);
    }
    for (const auto& sound : sounds) {
        bytes += sound->samples.size() * sizeof(std::int16_t);
    }
    return bytes;
}

std::string Synthesizer::WhatTheBandLacks(const PracticeOptions& options) {
    Engine& engine = LoadedEngine();
    const auto heard = [&options](Part part) { return IsHeard(options, part); };
    std::string lacks;
    const auto lack = [&lacks](const std::string& what) {
        lacks += (lacks.empty() ? "" : ", ") + what;
    };
    if (options.backing.drums != nullptr && heard(Part::kDrums)) {
        if (!engine.hasDrums) {
            lack("a General MIDI drum kit (bank 128)");
        } else {
            std::vector<int> keys = {
                riffs::general_midi::kBassDrum, riffs::general_midi::kSnareDrum,
                riffs::general_midi::kCrashCymbal, options.backing.drums->cymbalKey};
            if (options.countIn) {
                keys.insert(keys.begin(), riffs::general_midi::kSticks);
            }
            for (const int key : keys) {
                if (!engine.HasDrum(key)) {
                    lack("the " + DrumName(key) + " (drum key " + std::to_string(key) + ")");
                }
            }
        }
    }
    if (options.backing.bass && heard(Part::kBass) && !engine.HasBass()) {
        lack("the picked bass (General MIDI program " + std::to_string(kBassProgram + 1) + ")");
    }
    return lacks;
}

// The synthesizer starts notes at the start of its 64-frame blocks, so a
// take played in one go would start each repeat at another offset from its
// frame. Each part of a repeat is rendered on a synth of its own instead,
// once for all repeats that play the same notes, and laid down at every
// repeat's exact frame, its release ringing on under the next; each drum
// stroke and click likewise, rendered once for all. Voices add up, so this is what one synth
// playing everything would give, with every repeat the same to the sample.
PracticeTake Synthesizer::PrepareTake(std::span<const riffs::TimedChord> chords,
                                      const PracticeOptions& options) {
    Engine& engine = LoadedEngine();
    PracticeTake take;
    if (chords.empty()) {
        return take;
    }
    const PracticeLayout layout = LayoutOf(chords, options);
    const bool clicks =
        std::any_of(layout.strokes.begin(), layout.strokes.end(),
                    [](const NoteEvent& stroke) { return stroke.part == Part::kClick; });
    if (clicks && !engine.hasDrums) {
        throw SoundFontError(SoundFontError::Problem::kNoGuitar,
                             "The SoundFont " + quoted(soundFont_) +
                                 " has no General MIDI drum kit for the clicks (bank 128).");
    }
    if (const std::string lacks = WhatTheBandLacks(options); !lacks.empty()) {
        throw SoundFontError(SoundFontError::Problem::kNoBand,
                             "The SoundFont " + quoted(soundFont_) +
                                 " lacks what the backing plays: " + lacks + ".");
    }
    const bool band = PlaysABand(options.backing);
    // Each repeat's gains of each part, in the order of kParts.
    for (const RepeatNotes& repeat : layout.repeats) {
        for (const Part part : kParts) {
            take.gains.push_back(GainStepsOf(repeat.mixes, part, band));
        }
    }
    const auto gainsOf = [](std::size_t repeat, Part part) {
        return repeat * kParts.size() + static_cast<std::size_t>(part);
    };
    take.frames = layout.end;
    const auto place = [&take](std::size_t frame, std::size_t sound, std::size_t gains, Part part) {
        take.placements.push_back({frame, sound, gains, part});
        take.frames = std::max(take.frames, frame + take.sounds[sound]->Frames());
    };
    for (std::size_t part = 0; part < kRenderedParts.size(); ++part) {
        // Repeats that play the same notes share one render.
        std::vector<std::pair<const std::vector<NoteEvent>*, std::size_t>> rendered;
        for (std::size_t index = 0; index < layout.repeats.size(); ++index) {
            const RepeatNotes& repeat = layout.repeats[index];
            const std::vector<NoteEvent>& events = repeat.parts[part];
            if (events.empty()) {
                continue;
            }
            auto same =
                std::find_if(rendered.begin(), rendered.end(),
                             [&events](const auto& other) { return *other.first == events; });
            if (same == rendered.end()) {
                take.sounds.push_back(engine.RenderKept(events));
                same = rendered.insert(rendered.end(), {&events, take.sounds.size() - 1});
            }
            place(repeat.start, same->second, gainsOf(index, kRenderedParts[part]),
                  kRenderedParts[part]);
        }
    }
    std::map<std::pair<int, int>, std::size_t> strokes;  // by key and velocity
    for (const NoteEvent& stroke : layout.strokes) {
        auto found = strokes.find({stroke.key, stroke.velocity});
        if (found == strokes.end()) {
            take.sounds.push_back(engine.RenderKept(
                {{0, stroke.channel, stroke.key, stroke.velocity, true, stroke.part},
                 {HoldOf(stroke.part), stroke.channel, stroke.key, 0, false, stroke.part}}));
            found =
                strokes.emplace(std::make_pair(stroke.key, stroke.velocity), take.sounds.size() - 1)
                    .first;
        }
        // The repeat whose frames hold the stroke; the count-in's is the first.
        std::size_t repeat = 0;
        while (repeat + 1 < layout.repeats.size() &&
               layout.repeats[repeat + 1].start <= stroke.frame) {
            ++repeat;
        }
        place(stroke.frame, found->second, gainsOf(repeat, stroke.part), stroke.part);
    }
    return take;
}

Audio Synthesizer::RenderPractice(std::span<const riffs::TimedChord> chords,
                                  const PracticeOptions& options) {
    const PracticeTake take = PrepareTake(chords, options);
    const auto unity = [](const std::vector<PracticeTake::GainStep>& steps) {
        return std::all_of(steps.begin(), steps.end(), [](const PracticeTake::GainStep& step) {
            return step.from == kUnityGain && step.gain == kUnityGain;
        });
    };
    if (take.placements.size() == 1 && take.placements[0].frame == 0 &&
        unity(take.gains[take.placements[0].gains]) && take.sounds[0]->Frames() == take.frames) {
        return *take.sounds[0];
    }
    Audio audio;
    audio.samples.resize(take.frames * kChannels);
    take.Mix(0, audio.samples);
    return audio;
}

}  // namespace sound
