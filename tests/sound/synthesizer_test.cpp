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
#include <string>
#include <thread>
#include <vector>

#include "riffs/beats.h"
#include "support/ChordAnalysis.h"
#include "support/TempFolder.h"
#include "support/TestSoundFont.h"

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
          Case{groove, {90, 3, true, true, 0, riffs::kTicksPerBar}}}) {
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

}  // namespace
