#include "sound/synthesizer.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "riffs/beats.h"
#include "sound/practice_plan.h"
#include "support/ChordAnalysis.h"
#include "support/TempFolder.h"
#include "support/TestSoundFont.h"
#include "tools/soundfont_subset.h"

namespace {

using sound::Audio;
using sound::kSampleRate;
using sound::SoundFontError;

constexpr std::size_t kWindow = 4096;  // 93 ms, inside the shortest chord

std::size_t FrameOfTick(std::int64_t tick) {
    return static_cast<std::size_t>(riffs::SecondsOfTicks(tick) * kSampleRate + 0.5);
}

std::vector<riffs::TimedChord> ChordsOf(const std::string& line) {
    return riffs::TimedChordsOf(riffs::ReadBeats(line));
}

int PeakOf(const Audio& audio, std::size_t fromFrame, std::size_t toFrame) {
    int peak = 0;
    for (std::size_t i = fromFrame * sound::kChannels;
         i < toFrame * sound::kChannels && i < audio.samples.size(); ++i) {
        peak = std::max(peak, std::abs(static_cast<int>(audio.samples[i])));
    }
    return peak;
}

// The root heard in the middle of each chord, by its fret.
std::vector<int> RootsHeard(const Audio& audio, const std::vector<riffs::TimedChord>& chords) {
    std::vector<int> roots;
    for (const riffs::TimedChord& chord : chords) {
        const std::size_t middle = FrameOfTick(chord.startTick + chord.lengthTicks / 2);
        roots.push_back(toks_test::StrongestPowerChordRoot(
            audio.samples, kSampleRate, sound::kChannels, middle - kWindow / 2, kWindow));
    }
    return roots;
}

std::vector<int> RootsPlayed(const std::vector<riffs::TimedChord>& chords) {
    std::vector<int> roots;
    for (const riffs::TimedChord& chord : chords) {
        roots.push_back((chord.keys[0] - 40) % 12);
    }
    return roots;
}

// One synthesizer for the suite: the font is loaded once.
class Rendering : public testing::Test {
protected:
    static void SetUpTestSuite() {
        synthesizer_ = std::make_unique<sound::Synthesizer>(toks_test::kTestSoundFont);
    }
    static void TearDownTestSuite() { synthesizer_.reset(); }

    void SetUp() override {
        ASSERT_TRUE(std::filesystem::is_regular_file(toks_test::kTestSoundFont))
            << toks_test::kTestSoundFontMissing;
    }

    static Audio Render(const std::string& line) {
        const auto chords = ChordsOf(line);
        return synthesizer_->Render(chords);
    }

    static std::unique_ptr<sound::Synthesizer> synthesizer_;
};

std::unique_ptr<sound::Synthesizer> Rendering::synthesizer_;

// Every root, every duration, and the same chord twice in a row.
const std::string kEveryRoot =
    "Riff1: E(1/8) F(1/16) F#(1/4) G(1/2) G#(1) A(1/8) A#(1/16) B(1/4) C(1/8) C#(1/16) D(1/8) "
    "D(1/8) D#(1/4) ";
// The same riff a semitone higher.
const std::string kEveryRootShifted =
    "Riff1: F(1/8) F#(1/16) G(1/4) G#(1/2) A(1) A#(1/8) B(1/16) C(1/4) C#(1/8) D(1/16) D#(1/8) "
    "D#(1/8) E(1/4) ";

TEST_F(Rendering, EachChordSoundsItsRootInItsMiddle) {
    const auto chords = ChordsOf(kEveryRoot);
    const Audio audio = synthesizer_->Render(chords);
    EXPECT_EQ(RootsHeard(audio, chords), RootsPlayed(chords));
}

// The check above would pass for any audio if the ear could not tell chords
// apart: the same riff a semitone higher fails it at every chord.
TEST_F(Rendering, AWrongChordFailsTheRootCheck) {
    const auto chords = ChordsOf(kEveryRoot);
    const Audio shifted = Render(kEveryRootShifted);
    const std::vector<int> heard = RootsHeard(shifted, chords);
    const std::vector<int> played = RootsPlayed(chords);
    ASSERT_EQ(heard.size(), played.size());
    for (std::size_t i = 0; i < heard.size(); ++i) {
        EXPECT_NE(heard[i], played[i]) << "chord " << i;
        EXPECT_EQ(heard[i], (played[i] + 1) % 12) << "chord " << i;
    }
}

TEST_F(Rendering, LastsTheChordsAndAShortReleaseThatEndsInSilence) {
    const auto chords = ChordsOf("Riff3: E(1/4) G#(1/8) A(1) D#(1/2) ");
    const Audio audio = synthesizer_->Render(chords);
    const std::size_t notesEnd = FrameOfTick(chords.back().startTick + chords.back().lengthTicks);
    ASSERT_EQ(notesEnd, 165375u);  // 3.75 s

    EXPECT_GT(audio.Frames(), notesEnd);
    EXPECT_LE(audio.Frames(), notesEnd + kSampleRate / 2) << "a release of half a second at most";
    EXPECT_GT(PeakOf(audio, 0, notesEnd), 3000) << "the chords are clearly heard";
    // The last chord dies away rather than stopping dead...
    EXPECT_GT(PeakOf(audio, notesEnd, notesEnd + kSampleRate / 100), 300);
    // ...and the end is silence.
    EXPECT_LE(PeakOf(audio, audio.Frames() - kSampleRate / 50, audio.Frames()), 8);
}

// How bright a stretch sounds: the energy of its changes from sample to
// sample against its own, which grows with the square of its frequencies. A
// palm-muted chord, its strings damped, has far less of its highs.
double BrightnessOf(const Audio& audio, std::size_t fromFrame, std::size_t frames) {
    double changes = 0;
    double level = 0;
    for (std::size_t frame = fromFrame + 1; frame < fromFrame + frames; ++frame) {
        const double now = audio.samples[frame * sound::kChannels];
        const double before = audio.samples[(frame - 1) * sound::kChannels];
        changes += (now - before) * (now - before);
        level += now * now;
    }
    return changes / level;
}

// The line says how a chord is struck, and rests are heard as silence: a
// plain chord, a palm-muted one, an accented one, each followed by a rest.
TEST_F(Rendering, PalmMutesSoundDampedAccentsLouderAndRestsSilent) {
    const std::vector<riffs::Beat> beats =
        riffs::ReadBeats("Riff1: E(1/4) R(1/4) E(1/4)PM R(1/4) >E(1/4) R(1/2) ");
    sound::PracticeOptions options;
    options.riffTicks = riffs::TicksOfBeats(beats);
    const Audio audio = synthesizer_->RenderPractice(riffs::TimedChordsOf(beats), options);
    const std::size_t second = kSampleRate;  // each chord a second after the last
    const std::size_t attack = kSampleRate / 20;
    const double plain = BrightnessOf(audio, 0, attack);
    const double muted = BrightnessOf(audio, second, attack);
    const double accented = BrightnessOf(audio, 2 * second, attack);
    EXPECT_LT(muted, plain / 2) << "plain " << plain << ", palm-muted " << muted;
    EXPECT_GT(accented, plain / 2) << "an accent is no palm mute";
    EXPECT_GT(PeakOf(audio, 2 * second, 2 * second + attack), PeakOf(audio, 0, attack) * 6 / 5);
    // The last 100 ms of each rest are silent, the chord before it gone.
    for (const std::size_t restEnd : {second, 2 * second, 3 * second + second / 2}) {
        EXPECT_LE(PeakOf(audio, restEnd - kSampleRate / 10, restEnd), 8) << restEnd;
    }
    // The render lasts the riff, its last rest included.
    EXPECT_GE(audio.Frames(), 3 * second + second / 2);
}

TEST_F(Rendering, NothingSoundsBeforeTheFirstChord) {
    // Its first frames are silent, then the chord comes in within a block.
    const Audio audio = Render("Riff1: A(1/8) ");
    EXPECT_GT(PeakOf(audio, 64, 64 + 441), 300);
}

TEST_F(Rendering, TheSameLineAlwaysGivesTheSameSamples) {
    const std::string a = "Riff1: E(1/4) G#(1/8) A(1) D#(1/2) ";
    const std::string b = "Riff2: C(1/16) F#(1/16) C(1/16) B(1/8) D(1/2) A#(1/4) C(1/16) ";
    const Audio first = Render(a);
    const Audio again = Render(a);
    Render(b);
    const Audio afterAnother = Render(a);
    sound::Synthesizer fresh(toks_test::kTestSoundFont);
    const Audio fromFresh = fresh.Render(ChordsOf(a));

    ASSERT_FALSE(first.samples.empty());
    EXPECT_TRUE(first.samples == again.samples);
    EXPECT_TRUE(first.samples == afterAnother.samples);
    EXPECT_TRUE(first.samples == fromFresh.samples);
}

TEST_F(Rendering, ALineWithoutChordsIsNoAudio) {
    EXPECT_TRUE(Render("Riff1:").samples.empty());
}

struct BadFontCase {
    std::string what;
    std::string fileName;
    std::string content;  // no file when empty
    SoundFontError::Problem problem;
    // Instead of a file: "folder", "fifo" (a pipe no one writes to, which
    // must not hold the render up) or "loop" (links leading to each other).
    std::string special = {};
    std::string said = {};  // part of the message
};

void PrintTo(const BadFontCase& c, std::ostream* os) {
    *os << c.what;
}

class BadSoundFont : public testing::TestWithParam<BadFontCase> {};

TEST_P(BadSoundFont, IsReportedOnTheFirstRenderWithItsName) {
    const BadFontCase& c = GetParam();
    toks_test::TempFolder folder;
    const auto path = folder / c.fileName;
    if (c.special == "folder") {
        std::filesystem::create_directory(path);
#ifndef _WIN32
    } else if (c.special == "fifo") {
        ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0);
#endif
    } else if (c.special == "loop") {
        std::filesystem::create_symlink(folder / "other.sf2", path);
        std::filesystem::create_symlink(path, folder / "other.sf2");
    } else if (!c.content.empty()) {
        toks_test::WriteText(path, c.content);
    }
    sound::Synthesizer synthesizer(path);  // loads nothing yet
    const auto chords = ChordsOf("Riff1: E(1/4) ");
    try {
        synthesizer.Render(chords);
        FAIL() << "no error";
    } catch (const SoundFontError& error) {
        EXPECT_EQ(error.problem(), c.problem);
        EXPECT_NE(std::string(error.what()).find(path.string()), std::string::npos) << error.what();
        EXPECT_NE(std::string(error.what()).find(c.said), std::string::npos) << error.what();
    }
    // Still the same answer the next time, not a crash.
    EXPECT_THROW(synthesizer.Render(chords), SoundFontError);
}

std::string AWavFile() {
    const auto bytes = sound::WavFileBytes(Audio{{1, 2, 3, 4}});
    return std::string(bytes.begin(), bytes.end());
}

// The test font with every sample set to zero: a SoundFont that loads, has a
// guitar, and plays nothing but silence.
std::string SilentSoundFont() {
    std::ifstream in(toks_test::kTestSoundFont, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t chunk = bytes.find("smpl", bytes.find("sdta"));
    if (chunk == std::string::npos || chunk + 8 > bytes.size()) {
        return {};
    }
    const auto byteAt = [&bytes](std::size_t at) {
        return static_cast<std::size_t>(static_cast<unsigned char>(bytes[at]));
    };
    const std::size_t size = byteAt(chunk + 4) | byteAt(chunk + 5) << 8 | byteAt(chunk + 6) << 16 |
                             byteAt(chunk + 7) << 24;
    std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>(chunk + 8),
                std::min(size, bytes.size() - chunk - 8), '\0');
    return bytes;
}

// The first 4 KiB of a real SoundFont: a good header, then nothing.
std::string TruncatedSoundFont() {
    std::string bytes(4096, '\0');
    std::ifstream(toks_test::kTestSoundFont, std::ios::binary).read(bytes.data(), 4096);
    return bytes;
}

std::vector<BadFontCase> BadFontCases() {
    using Problem = SoundFontError::Problem;
    std::vector<BadFontCase> cases = {
        {"missing", "none.sf2", "", Problem::kMissing, "", "does not exist"},
        {"text", "notes.sf2", "not a SoundFont", Problem::kNotASoundFont},
        {"another_riff_file", "sound.sf2", AWavFile(), Problem::kNotASoundFont},
        {"truncated", "cut.sf2", TruncatedSoundFont(), Problem::kNotLoaded},
        {"folder", "fonts.sf2", "", Problem::kNotLoaded, "folder", "it is a folder"},
        {"silent", "silent.sf2", SilentSoundFont(), Problem::kSilent, "", "makes no sound"},
    };
    // Windows has no FIFOs, and its symbolic links need rights a user
    // rarely has (Wine makes none).
#ifndef _WIN32
    cases.push_back(
        {"link_loop", "loop.sf2", "", Problem::kNotLoaded, "loop", "lead round in a loop"});
    cases.push_back({"fifo", "pipe.sf2", "", Problem::kNotLoaded, "fifo", "not a regular file"});
#endif
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Files, BadSoundFont, testing::ValuesIn(BadFontCases()),
                         [](const auto& info) { return info.param.what; });

#ifndef _WIN32
// Another program swaps files over the SoundFont again and again while it
// loads: an empty file, a cut copy, a pipe, the font itself. Each load gives
// the font it opened, playing exactly as the font does, or a clean error;
// never a crash, nor a wait on the pipe.
TEST(SoundFontSwap, WhileItLoadsGivesTheFileOpenedOrACleanError) {
    TOKS_SKIP_WITHOUT_SYNTHESIZER();
    const auto chords = ChordsOf("Riff1: E(1/8) G#(1/8) ");
    const Audio expected = sound::Synthesizer(toks_test::kTestSoundFont).Render(chords);
    toks_test::TempFolder folder;
    const auto font = folder / "font.sf2";
    const auto good = folder / "good.sf2";
    std::filesystem::copy_file(toks_test::kTestSoundFont, good);
    std::filesystem::copy_file(good, font);
    const std::string cut = TruncatedSoundFont();

    std::atomic<bool> done{false};
    std::thread swapper([&] {
        const auto next = folder / "next.sf2";
        for (int i = 0; !done.load(); ++i) {
            std::filesystem::remove(next);
            switch (i % 4) {
                case 0:
                    toks_test::WriteText(next, "");
                    break;
                case 1:
                    toks_test::WriteText(next, cut);
                    break;
                case 2:
                    ASSERT_EQ(::mkfifo(next.c_str(), 0644), 0);
                    break;
                default:
                    std::filesystem::create_hard_link(good, next);
                    break;
            }
            std::filesystem::rename(next, font);
        }
    });
    int played = 0;
    int refused = 0;
    for (int load = 0; load < 60; ++load) {
        sound::Synthesizer synthesizer(font);
        try {
            const Audio audio = synthesizer.Render(chords);
            EXPECT_EQ(audio.samples, expected.samples) << "load " << load;
            ++played;
        } catch (const SoundFontError& error) {
            EXPECT_NE(std::string(error.what()).find(font.string()), std::string::npos)
                << error.what();
            ++refused;
        }
    }
    done.store(true);
    swapper.join();
    EXPECT_EQ(played + refused, 60);
}
#endif

TEST(SoundFontLookup, TakesTheChosenFontEvenWhenItDoesNotExist) {
    EXPECT_EQ(sound::FindSoundFont(std::filesystem::path("/nowhere/x.sf2")),
              std::filesystem::path("/nowhere/x.sf2"));
}

TEST(SoundFontLookup, OtherwiseTakesTheFirstStandardFontThatExists) {
    const auto standard = sound::StandardSoundFontPaths();
#ifdef _WIN32
    // The font shipped beside the program, which the build puts beside the
    // tests too.
    ASSERT_EQ(standard.size(), 1u);
    EXPECT_EQ(standard[0].filename(), sound::kShippedSoundFontName);
    EXPECT_TRUE(std::filesystem::is_regular_file(standard[0])) << standard[0];
    EXPECT_EQ(sound::FindSoundFont(std::nullopt), standard[0]);
#else
    ASSERT_EQ(standard.size(), 3u);
    EXPECT_EQ(standard[0], "/usr/share/sounds/sf2/FluidR3_GM.sf2");
    EXPECT_EQ(standard[1], "/usr/share/sounds/sf2/default-GM.sf2");
    EXPECT_EQ(standard[2], "/usr/share/sounds/sf2/TimGM6mb.sf2");
    std::optional<std::filesystem::path> expected;
    for (const auto& path : standard) {
        if (std::filesystem::is_regular_file(path)) {
            expected = path;
            break;
        }
    }
    EXPECT_EQ(sound::FindSoundFont(std::nullopt), expected);
#endif
}

#ifndef _WIN32
TEST(SoundFontLookup, TheEnvironmentVariableChoosesWhenSetAndNotEmpty) {
    const char* saved = std::getenv("TOKS_SOUNDFONT");
    const std::optional<std::string> kept =
        saved ? std::optional<std::string>(saved) : std::nullopt;

    ::setenv("TOKS_SOUNDFONT", "/fonts/mine.sf2", 1);
    EXPECT_EQ(sound::SoundFontFromEnvironment(), std::filesystem::path("/fonts/mine.sf2"));
    ::setenv("TOKS_SOUNDFONT", "", 1);
    EXPECT_EQ(sound::SoundFontFromEnvironment(), std::nullopt);
    ::unsetenv("TOKS_SOUNDFONT");
    EXPECT_EQ(sound::SoundFontFromEnvironment(), std::nullopt);

    if (kept) {
        ::setenv("TOKS_SOUNDFONT", kept->c_str(), 1);
    }
}
#endif

TEST(WavFile, IsAPlainPcmHeaderFollowedByTheSamplesLittleEndian) {
    const Audio audio{{1, -1, 0x1234, -32768}};
    const std::vector<std::uint8_t> expected = {
        'R',  'I',  'F',  'F',  44,   0,    0,    0,      // the size of what follows
        'W',  'A',  'V',  'E',  'f',  'm',  't',  ' ',    //
        16,   0,    0,    0,    1,    0,    2,    0,      // PCM chunk size, PCM, stereo
        0x44, 0xAC, 0,    0,    0x10, 0xB1, 0x02, 0,      // 44100 Hz, 176400 bytes a second
        4,    0,    16,   0,                              // 4 bytes a frame, 16 bits
        'd',  'a',  't',  'a',  8,    0,    0,    0,      //
        1,    0,    0xFF, 0xFF, 0x34, 0x12, 0x00, 0x80};  // the samples
    EXPECT_EQ(sound::WavFileBytes(audio), expected);
}

TEST(WavFile, OfNoAudioIsTheHeaderAlone) {
    const auto bytes = sound::WavFileBytes(Audio{});
    ASSERT_EQ(bytes.size(), 44u);
    EXPECT_EQ(bytes[4], 36);
    EXPECT_EQ(bytes[40], 0);
}

}  // namespace

namespace {

// --- the practice take ---------------------------------------------------

using sound::PracticeOptions;

constexpr std::size_t kFramesPer5Ms = kSampleRate / 200;

// The first frame from `from` on whose sound (the louder channel) reaches
// `level`, or the end.
std::size_t FirstLoud(std::span<const std::int16_t> samples, std::size_t from, int level) {
    for (std::size_t frame = from; frame * sound::kChannels + 1 < samples.size(); ++frame) {
        if (std::abs(samples[frame * sound::kChannels]) >= level ||
            std::abs(samples[frame * sound::kChannels + 1]) >= level) {
            return frame;
        }
    }
    return samples.size() / sound::kChannels;
}

// Whether a sound starts within 5 ms of each expected frame: quiet until
// 5 ms before it, loud by 5 ms after.
bool OnsetsAt(std::span<const std::int16_t> samples, const std::vector<std::size_t>& expected) {
    constexpr int kLevel = 400;
    for (const std::size_t frame : expected) {
        const std::size_t onset =
            FirstLoud(samples, frame - std::min(frame, 4 * kFramesPer5Ms), kLevel);
        if (onset + kFramesPer5Ms < frame || onset > frame + kFramesPer5Ms) {
            return false;
        }
    }
    return true;
}

// The clicks alone: the take with them less the take without. Voices add
// up, so what remains is the percussion, give or take the rounding.
std::vector<std::int16_t> ClicksOf(const Audio& with, const Audio& without) {
    std::vector<std::int16_t> clicks(with.samples.size());
    for (std::size_t i = 0; i < clicks.size(); ++i) {
        const int other = i < without.samples.size() ? without.samples[i] : 0;
        clicks[i] = static_cast<std::int16_t>(std::clamp(with.samples[i] - other, -32768, 32767));
    }
    return clicks;
}

class Practice : public Rendering {
protected:
    static Audio Take(const std::string& line, const PracticeOptions& options) {
        return synthesizer_->RenderPractice(ChordsOf(line), options);
    }
};

const std::string kQuarters = "Riff1: E(1/4) A(1/4) D(1/4) G(1/4) ";

// A take with the whole band: gallop drums counting in on their sticks,
// the bass, a metronome in eighths, a tempo change in the second repeat.
PracticeOptions Band(const std::string& line) {
    PracticeOptions options{150, 3, true, true};
    options.riffTicks = riffs::TicksOfBeats(riffs::ReadBeats(line));
    options.countInBars = 2;
    options.clicksPerBeat = 2;
    options.backing = {riffs::FindDrumFeel("gallop"), true};
    options.changes = {{options.riffTicks + 480, 170, {}}};
    return options;
}

// A take written a piece at a time is the very file of the take rendered
// whole: every repeat, click and release where it was, byte for byte,
// pieces of 32768 frames or not (the last take here is several pieces long).
TEST_F(Practice, AWavFileWrittenInPiecesIsTheWholeTakesFile) {
    const std::string odd = "Riff1: E(1/8) F(1/4) G#(1/8) ";
    struct Case {
        std::string line;
        PracticeOptions options;
    };
    // A bar with palm mutes, an accent and a rest, repeated on its bar line.
    const std::string groove = "Riff1: >E(1/8) E(1/16)PMx2 R(1/4) G(1/2) ";
    for (const Case& c :
         {Case{odd, {}}, Case{odd, {77, 3, false, true}}, Case{kQuarters, {200, 5, true, true}},
          Case{"Riff1: E(1) D#(1/2) ", {45, 4, true, false}},
          Case{groove, {90, 3, true, true, 0, riffs::kTicksPerBar}}, Case{groove, Band(groove)}}) {
        SCOPED_TRACE(c.line + " at " + std::to_string(c.options.tempo));
        const auto chords = ChordsOf(c.line);
        const std::vector<std::uint8_t> whole =
            sound::WavFileBytes(synthesizer_->RenderPractice(chords, c.options));
        std::vector<std::uint8_t> pieces;
        int writes = 0;
        const std::error_code error = sound::WriteWavFile(
            synthesizer_->PrepareTake(chords, c.options), [&](std::span<const std::uint8_t> bytes) {
                pieces.insert(pieces.end(), bytes.begin(), bytes.end());
                ++writes;
                return std::error_code();
            });
        EXPECT_FALSE(error);
        EXPECT_EQ(pieces, whole);
        EXPECT_GE(writes, 2);  // the header, then the samples
    }
}

TEST_F(Practice, EveryChordIsHeardWhereTheTempoPutsIt) {
    const std::string line = "Riff1: E(1/4) G#(1/8) A(1/2) D#(1/4) ";
    const auto chords = ChordsOf(line);
    for (const int tempo : {60, 120, 200}) {
        SCOPED_TRACE(tempo);
        const Audio audio = Take(line, {tempo, 1, false, false});
        std::vector<int> heard;
        for (const riffs::TimedChord& chord : chords) {
            const std::size_t middle =
                sound::FrameOfTick(chord.startTick + chord.lengthTicks / 2, tempo);
            heard.push_back(toks_test::StrongestPowerChordRoot(
                audio.samples, kSampleRate, sound::kChannels, middle - kWindow / 2, kWindow));
        }
        EXPECT_EQ(heard, RootsPlayed(chords));
        // The first chord starts at once, out of silence.
        EXPECT_TRUE(OnsetsAt(audio.samples, {0}));
    }
}

TEST_F(Practice, ACountInIsABarOfClicksAndTheRiffStartsOnTheNextBeat) {
    for (const int tempo : {60, 120, 200}) {
        SCOPED_TRACE(tempo);
        const Audio audio = Take(kQuarters, {tempo, 1, true, false});
        std::vector<std::size_t> beats;
        for (std::int64_t beat = 0; beat <= 4; ++beat) {
            beats.push_back(sound::FrameOfTick(beat * riffs::kTicksPerQuarter, tempo));
        }
        EXPECT_TRUE(OnsetsAt(audio.samples, beats));  // four clicks, then the first chord
        EXPECT_EQ(toks_test::StrongestPowerChordRoot(audio.samples, kSampleRate, sound::kChannels,
                                                     beats[4] + kFramesPer5Ms * 20, kWindow),
                  0);
        // A wrong tempo's beats are not where these are.
        std::vector<std::size_t> wrong;
        for (std::int64_t beat = 0; beat <= 4; ++beat) {
            wrong.push_back(sound::FrameOfTick(beat * riffs::kTicksPerQuarter, tempo + 20));
        }
        EXPECT_FALSE(OnsetsAt(audio.samples, wrong));
    }
}

TEST_F(Practice, TheMetronomeClicksOnEveryQuarter) {
    for (const int tempo : {60, 120, 200}) {
        SCOPED_TRACE(tempo);
        const Audio with = Take(kQuarters, {tempo, 2, false, true});
        const Audio without = Take(kQuarters, {tempo, 2, false, false});
        const std::vector<std::int16_t> clicks = ClicksOf(with, without);
        std::vector<std::size_t> quarters;
        for (std::int64_t beat = 0; beat < 8; ++beat) {
            quarters.push_back(sound::FrameOfTick(beat * riffs::kTicksPerQuarter, tempo));
        }
        EXPECT_TRUE(OnsetsAt(clicks, quarters));
        // The accent is the louder: a bar's first click above its others.
        const auto peak = [&clicks](std::size_t from) {
            int loudest = 0;
            for (std::size_t i = from * 2; i < (from + kSampleRate / 20) * 2; ++i) {
                loudest = std::max(loudest, std::abs(static_cast<int>(clicks[i])));
            }
            return loudest;
        };
        EXPECT_GT(peak(quarters[4]), peak(quarters[5]));
    }
}

// Repeats come exactly one riff length apart: past the first (whose start
// has no release of an earlier repeat under it), every repeat is the same
// samples as the one before.
TEST_F(Practice, RepeatsComeExactlyOnePeriodApartToTheSample) {
    for (const int tempo : {80, 120}) {
        SCOPED_TRACE(tempo);
        const Audio audio = Take(kQuarters, {tempo, 3, false, false});
        const std::size_t period =
            sound::FrameOfTick(4 * riffs::kTicksPerQuarter, tempo) * sound::kChannels;
        ASSERT_GE(audio.samples.size(), 3 * period);
        EXPECT_TRUE(std::equal(audio.samples.begin() + static_cast<std::ptrdiff_t>(period),
                               audio.samples.begin() + static_cast<std::ptrdiff_t>(2 * period),
                               audio.samples.begin() + static_cast<std::ptrdiff_t>(2 * period)));
        // One sample off would not be equal.
        EXPECT_FALSE(
            std::equal(audio.samples.begin() + static_cast<std::ptrdiff_t>(period),
                       audio.samples.begin() + static_cast<std::ptrdiff_t>(2 * period),
                       audio.samples.begin() + static_cast<std::ptrdiff_t>(2 * period + 2)));
    }
}

// The plain render is the take at the song's tempo, played once.
TEST_F(Practice, ThePlainRenderIsTheTakeAtTheSongsTempo) {
    EXPECT_TRUE(Render(kQuarters).samples == Take(kQuarters, {}).samples);
}

// --- the band, the mix, and the window's take ------------------------------

int Peak(std::span<const std::int16_t> samples) {
    int peak = 0;
    for (const std::int16_t sample : samples) {
        peak = std::max(peak, std::abs(static_cast<int>(sample)));
    }
    return peak;
}

const std::string kGallopBar =
    "Riff1: >E(1/8) E(1/16)PMx2 E(1/8)PM E(1/16)PMx2 >G(1/8) E(1/16)PMx2 >F(1/8) E(1/16)PMx2 ";

// The Practice window's way: the plan's pieces, each cut from its pass as
// rendered from the pass's options (a pass rendered once for all its
// pieces while they stay the same) and laid by the stream at its start,
// summed, clipped once. The tempo and mix change before piece `changeAt`.
struct WindowTake {
    std::vector<std::int16_t> samples;
    std::optional<PracticeOptions> take;  // as the plan describes it
};

WindowTake PlayInTheWindow(sound::Synthesizer& synthesizer,
                           const std::vector<riffs::TimedChord>& chords, std::int64_t riffTicks,
                           const sound::PracticeSettings& settings, int passes,
                           std::size_t changeAt = 0, int tempo = 0,
                           const sound::PracticeMix& mix = {}) {
    sound::PracticePlan plan(chords, settings, riffTicks);
    std::vector<int> sum;
    std::optional<PracticeOptions> rendered;
    Audio pass;
    for (std::size_t given = 0;; ++given) {
        if (changeAt > 0 && given == changeAt) {
            plan.SetTempo(tempo);
            plan.SetMix(mix);
        }
        const std::optional<sound::PracticePiece> piece = plan.NextPiece();
        if (!piece) {
            ADD_FAILURE() << "the take ended early";
            break;
        }
        if (rendered != piece->pass.options) {
            rendered = piece->pass.options;
            pass = synthesizer.RenderPractice(chords, *rendered);
        }
        const Audio audio = sound::AudioOfPiece(pass, *piece);
        const std::size_t at = piece->start * sound::kChannels;
        sum.resize(std::max(sum.size(), at + audio.samples.size()), 0);
        for (std::size_t i = 0; i < audio.samples.size(); ++i) {
            sum[at + i] += audio.samples[i];
        }
        if (piece->last && piece->pass.number == passes) {
            break;
        }
    }
    WindowTake take{{}, plan.Take()};
    for (const int sample : sum) {
        take.samples.push_back(static_cast<std::int16_t>(std::clamp(sample, -32768, 32767)));
    }
    return take;
}

// The take heard in the Practice window is, sample for sample, the take
// rendered whole from the plan's description of it, with the drums, the
// bass, the count-in on sticks and the metronome; a tempo changed from a
// beat, the guitar muted from a beat, the trainer's passes, and a classic
// riff that is no whole number of beats included.
TEST_F(Practice, TheWindowsTakeIsTheRenderSampleForSample) {
    struct Case {
        std::string what;
        std::string line;
        sound::PracticeSettings settings;
        std::size_t changeAt;
        int tempo;
        bool muteGuitar;
    };
    sound::PracticeSettings band;
    band.tempo = 150;
    band.countIn = true;
    band.countInBars = 2;
    band.metronome = true;
    band.clicksPerBeat = 2;
    band.backing = {riffs::FindDrumFeel("gallop"), true};
    sound::PracticeSettings classic;
    classic.tempo = 97;
    classic.metronome = true;
    classic.backing = {riffs::FindDrumFeel("rock"), true};
    sound::PracticeSettings trained = band;
    trained.trainer = true;
    trained.trainerSettings = {140, 15, 1, 170};
    const Case cases[] = {
        {"the band at one tempo", kGallopBar, band, 0, 0, false},
        {"the tempo raised in the second pass's second beat", kGallopBar, band, 13, 180, false},
        {"the tempo lowered in the count-in", kGallopBar, band, 3, 90, false},
        {"the guitar muted in a classic riff's second beat", "Riff1: E(1/8) F(1/4) G#(1/4) ",
         classic, 1, 97, true},
        {"the trainer", kGallopBar, trained, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<riffs::Beat> beats = riffs::ReadBeats(c.line);
        const auto chords = riffs::TimedChordsOf(beats);
        sound::PracticeMix mix;
        mix.guitar.muted = c.muteGuitar;
        const WindowTake window = PlayInTheWindow(*synthesizer_, chords, riffs::TicksOfBeats(beats),
                                                  c.settings, 3, c.changeAt, c.tempo, mix);
        ASSERT_TRUE(window.take);
        EXPECT_EQ(window.take->repeats, 3);
        const Audio whole = synthesizer_->RenderPractice(chords, *window.take);
        ASSERT_EQ(whole.samples.size(), window.samples.size());
        EXPECT_TRUE(whole.samples == window.samples);
        // Below full scale, so no clipping could hide a difference.
        EXPECT_LT(Peak(whole.samples), 32767);
        EXPECT_GT(Peak(whole.samples), 3000);
    }
    // A tempo change is heard: the take differs from one without it.
    const auto chords = ChordsOf(kGallopBar);
    const auto plain = PlayInTheWindow(*synthesizer_, chords, riffs::kTicksPerBar, band, 3);
    const auto changed =
        PlayInTheWindow(*synthesizer_, chords, riffs::kTicksPerBar, band, 3, 13, 180);
    EXPECT_FALSE(plain.samples == changed.samples);
}

// Muted, a part leaves no trace: the take is the one without it. The parts
// add up, sample for sample, to the whole band, and the guitar muted leaves
// the band and the click.
TEST_F(Practice, AMutedPartLeavesNoTraceAndThePartsAddUp) {
    const auto chords = ChordsOf(kGallopBar);
    PracticeOptions all{160, 2, false, true};
    all.riffTicks = riffs::kTicksPerBar;
    all.backing = {riffs::FindDrumFeel("rock"), true};
    const Audio band = synthesizer_->RenderPractice(chords, all);
    std::vector<int> sum(band.samples.size(), 0);
    for (const sound::Part part : sound::kParts) {
        PracticeOptions alone = all;
        for (const sound::Part other : sound::kParts) {
            alone.mix.Of(other).muted = other != part;
        }
        const Audio audio = synthesizer_->RenderPractice(chords, alone);
        EXPECT_GT(Peak(audio.samples), 500) << static_cast<int>(part);
        ASSERT_LE(audio.samples.size(), sum.size());
        for (std::size_t i = 0; i < audio.samples.size(); ++i) {
            sum[i] += audio.samples[i];
        }
    }
    EXPECT_LT(Peak(band.samples), 32767);
    EXPECT_TRUE(std::equal(sum.begin(), sum.end(), band.samples.begin()));
    // The drums muted are the take without drums: the count-in then clicks.
    all.countIn = true;
    PracticeOptions mutedDrums = all;
    mutedDrums.mix.drums.muted = true;
    PracticeOptions noDrums = all;
    noDrums.backing.drums = nullptr;
    noDrums.mix.drums.muted = true;  // the same band levels: the bass still plays
    EXPECT_TRUE(synthesizer_->RenderPractice(chords, mutedDrums).samples ==
                synthesizer_->RenderPractice(chords, noDrums).samples);
    // At volume 0 a part is muted too.
    PracticeOptions silentBass = all;
    silentBass.mix.bass.volume = 0;
    PracticeOptions mutedBass = all;
    mutedBass.mix.bass.muted = true;
    EXPECT_TRUE(synthesizer_->RenderPractice(chords, silentBass).samples ==
                synthesizer_->RenderPractice(chords, mutedBass).samples);
    // Half way down a fader, its part is a quarter as loud.
    PracticeOptions half = all;
    half.mix = {{50, false}, {0, true}, {0, true}, {0, true}};
    PracticeOptions full = half;
    full.mix.guitar.volume = 100;
    const int halfPeak = Peak(synthesizer_->RenderPractice(chords, half).samples);
    EXPECT_NEAR(halfPeak * 4, Peak(synthesizer_->RenderPractice(chords, full).samples), 8);
}

// At how many of the frames the sound rises: half as loud again in the 5 ms
// from it as in the 5 ms that end 2 ms before it, a stroke over whatever
// still rings (a crash rings through the whole bar).
std::size_t RisesAt(std::span<const std::int16_t> samples, const std::vector<std::size_t>& frames) {
    constexpr std::size_t kStretch = kFramesPer5Ms;
    const auto energy = [&samples](std::size_t from) {
        double sum = 0;
        for (std::size_t i = from * sound::kChannels;
             i < (from + kStretch) * sound::kChannels && i < samples.size(); ++i) {
            sum += static_cast<double>(samples[i]) * samples[i];
        }
        return sum;
    };
    return static_cast<std::size_t>(
        std::count_if(frames.begin(), frames.end(), [&](std::size_t frame) {
            const double before = frame < kStretch + 88 ? 0 : energy(frame - kStretch - 88);
            return energy(frame) > 1.5 * before + 1;
        }));
}

// The drums are heard where their strokes fall: a stroke of the rock beat
// on every eighth, where a wrong tempo's eighths are not.
TEST_F(Practice, TheDrumsAreHeardOnTheirFrames) {
    const auto chords = ChordsOf("Riff1: E(1/8)PMx8 ");
    for (const int tempo : {80, 150}) {
        SCOPED_TRACE(tempo);
        PracticeOptions drums{tempo, 2, false, false};
        drums.riffTicks = riffs::kTicksPerBar;
        drums.backing = {riffs::FindDrumFeel("rock"), false};
        drums.mix.guitar.muted = true;
        const Audio audio = synthesizer_->RenderPractice(chords, drums);
        std::vector<std::size_t> eighths;
        std::vector<std::size_t> wrong;
        for (std::int64_t eighth = 0; eighth < 16; ++eighth) {
            eighths.push_back(sound::FrameOfTick(eighth * 240, tempo));
            wrong.push_back(sound::FrameOfTick(eighth * 240 + 60, tempo));  // a 32nd late
        }
        EXPECT_EQ(RisesAt(audio.samples, eighths), eighths.size());
        EXPECT_LE(RisesAt(audio.samples, wrong), 2u);
    }
}

// The cut of the small font to its guitar and wood blocks, as the font
// shipped on Windows once was: the band's drums and bass are not in it.
TEST_F(Practice, AFontWithoutTheBandSaysWhatItLacksAndRendersNothing) {
    std::ifstream in(toks_test::kTestSoundFont, std::ios::binary);
    const std::vector<std::uint8_t> whole((std::istreambuf_iterator<char>(in)),
                                          std::istreambuf_iterator<char>());
    toks_test::TempFolder folder("toks-band");
    const auto cutPath = folder / "cut.sf2";
    const auto cut = sound::SoundFontSubset(
        whole, {{0, 29, {}}, {128, 0, {sound::kAccentClickKey, sound::kClickKey}}}, "test");
    std::ofstream(cutPath, std::ios::binary)
        .write(reinterpret_cast<const char*>(cut.data()), static_cast<std::streamsize>(cut.size()));
    sound::Synthesizer lacking(cutPath);
    PracticeOptions options = Band(kGallopBar);
    EXPECT_EQ(lacking.WhatTheBandLacks(options),
              "the sticks (drum key 31), the bass drum (drum key 36), the snare drum (drum key "
              "38), the crash cymbal (drum key 49), the ride cymbal (drum key 51), the picked bass "
              "(General MIDI program 35)");
    try {
        lacking.RenderPractice(ChordsOf(kGallopBar), options);
        FAIL() << "rendered";
    } catch (const SoundFontError& error) {
        EXPECT_EQ(error.problem(), SoundFontError::Problem::kNoBand);
        EXPECT_NE(std::string(error.what()).find(cutPath.string()), std::string::npos);
        EXPECT_NE(std::string(error.what()).find("the picked bass"), std::string::npos);
    }
    // What is muted, or not asked for, is not needed; the clicks are there.
    options.changes.clear();
    options.mix.drums.muted = true;
    options.mix.bass.muted = true;
    EXPECT_EQ(lacking.WhatTheBandLacks(options), "");
    EXPECT_FALSE(lacking.RenderPractice(ChordsOf(kGallopBar), options).samples.empty());
    EXPECT_EQ(synthesizer_->WhatTheBandLacks(Band(kGallopBar)), "");
}

}  // namespace
