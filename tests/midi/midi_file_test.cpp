#include "midi/midi_file.h"

#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/ClassicRiffs.h"
#include "support/Digest.h"
#include "support/HexFixture.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// ---------------------------------------------------------------------------
// Variable-length quantities at the edges of each byte count.

struct VariableLengthCase {
    std::uint32_t value;
    // Seven bits of the value per byte, highest group first, with the top bit set on each byte but
    // the last.
    Bytes bytes;
};

// The values sit in pairs on either side of each change in length, such as 127 and 128. For a
// value in between, 480 is 3 * 128 + 96, which gives 0x83 (3 with the top bit set) and then 0x60.
TEST(VariableLength, UsesAsManyBytesAsTheValueNeeds) {
    const VariableLengthCase cases[] = {
        {0, {0x00}},
        {127, {0x7F}},
        {128, {0x81, 0x00}},
        {480, {0x83, 0x60}},
        {16383, {0xFF, 0x7F}},
        {16384, {0x81, 0x80, 0x00}},
        {2097151, {0xFF, 0xFF, 0x7F}},
        {2097152, {0x81, 0x80, 0x80, 0x00}},
        {0x0FFFFFFF, {0xFF, 0xFF, 0xFF, 0x7F}},
    };
    // Starting from a byte already in the vector shows that the call appends rather than clears or
    // overwrites.
    for (const VariableLengthCase& c : cases) {
        Bytes out = {0xAA};  // appended after what is there
        midi::AppendVariableLength(out, c.value);
        Bytes expected = {0xAA};
        expected.insert(expected.end(), c.bytes.begin(), c.bytes.end());
        EXPECT_EQ(out, expected) << "value " << c.value;
    }
}

// Four groups of seven bits hold 28 bits, so 0x10000000 is the first value that no longer fits.
// The vector must still be empty after the throw: the size has to be checked before the first byte
// is appended.
TEST(VariableLength, RefusesWhatFourBytesCannotHold) {
    for (const std::uint32_t value : {0x10000000u, std::numeric_limits<std::uint32_t>::max()}) {
        Bytes out;
        EXPECT_THROW(midi::AppendVariableLength(out, value), std::length_error) << value;
        EXPECT_TRUE(out.empty()) << value;
    }
}

// ---------------------------------------------------------------------------
// The whole file, byte for byte, against a fixture written out by hand.

TEST(MidiFile, OneRiffMatchesItsFixture) {
    // Tempo and tuning are left to their defaults here, so the fixture pins those as well. A
    // change to either default shows up as a byte difference.
    toks_test::ExpectSameBytes(midi::MidiFileBytesOfLine("Riff2: E(1/4) C(1/8) "),
                               toks_test::ReadHexFixture(TOKS_FIXTURES, "riff2.mid.hex"));
}

// ---------------------------------------------------------------------------
// A small reader of our own files, so that the cases below can say what each
// track holds in words.

class Reader {
public:
    // Keeps a reference and copies nothing, so the vector must outlive the Reader. Passing a
    // temporary vector would leave the reference dangling after this statement.
    explicit Reader(const Bytes& bytes) : bytes_(bytes) {}

    // Reads a big-endian number: the bytes 07 A1 20 give 0x07A120, which is 500000. More than four
    // bytes would push the first ones out of the 32-bit result.
    std::uint32_t Fixed(int count) {
        std::uint32_t value = 0;
        for (int i = 0; i < count; ++i) {
            value = (value << 8) | Byte();
        }
        return value;
    }
    // The other read methods all go through this one, so its bounds check covers them too. A
    // truncated file ends in an exception and not in a read outside the vector.
    std::uint8_t Byte() {
        if (at_ >= bytes_.size()) {
            throw std::out_of_range("read past the end of the file");
        }
        return bytes_[at_++];
    }
    // Undoes the writer's encoding: 0x83 leaves 3 and asks for more, then 0x60 gives 3 * 128 + 96
    // = 480. A fourth byte that still has its top bit set is an error, since the format allows no
    // fifth.
    std::uint32_t VariableLength() {
        std::uint32_t value = 0;
        for (int i = 0; i < 4; ++i) {
            const std::uint8_t b = Byte();
            value = (value << 7) | (b & 0x7F);
            if ((b & 0x80) == 0) {
                return value;
            }
        }
        throw std::runtime_error("variable-length quantity longer than four bytes");
    }
    std::string Text(std::size_t length) {
        std::string text;
        for (std::size_t i = 0; i < length; ++i) {
            text += static_cast<char>(Byte());
        }
        return text;
    }
    std::size_t At() const { return at_; }
    bool AtEnd() const { return at_ == bytes_.size(); }

private:
    const Bytes& bytes_;
    std::size_t at_ = 0;
};

// A channel event's channel, counted from 1, when it is not the first.
std::string Channel(std::uint8_t status) {
    const int channel = status & 0x0F;
    return channel == 0 ? "" : "ch" + std::to_string(channel + 1) + " ";
}

struct ReadFile {
    std::string header;                            // "format F, T tracks, D ticks"
    // The ticks are absolute, counted from the start of the track, although the file stores only
    // the distance from the previous event.
    std::vector<std::vector<std::string>> tracks;  // "tick: event" per event
};

// Reads the chunks and events, checking every chunk length and that each
// track ends with its end-of-track event exactly at its chunk's end.
ReadFile ReadMidi(const Bytes& bytes) {
    Reader in(bytes);
    ReadFile file;
    EXPECT_EQ(in.Text(4), "MThd");
    EXPECT_EQ(in.Fixed(4), 6u);
    const std::uint32_t format = in.Fixed(2);
    const std::uint32_t trackCount = in.Fixed(2);
    const std::uint32_t division = in.Fixed(2);
    file.header = "format " + std::to_string(format) + ", " + std::to_string(trackCount) +
                  " tracks, " + std::to_string(division) + " ticks";
    for (std::uint32_t t = 0; t < trackCount; ++t) {
        EXPECT_EQ(in.Text(4), "MTrk") << "track " << t + 1;
        const std::size_t end = in.Fixed(4) + in.At();
        std::vector<std::string> events;
        std::uint64_t tick = 0;
        bool ended = false;
        while (in.At() < end) {
            EXPECT_FALSE(ended) << "events after the end of track " << t + 1;
            tick += in.VariableLength();
            std::string event = std::to_string(tick) + ": ";
            const std::uint8_t status = in.Byte();
            if (status == 0xFF) {
                const std::uint8_t type = in.Byte();
                const std::string data = in.Text(in.VariableLength());
                if (type == 0x03) {
                    event += "name " + data;
                } else if (type == 0x51 && data.size() == 3) {
                    const Bytes tempo(data.begin(), data.end());
                    event += "tempo " + std::to_string(Reader(tempo).Fixed(3));
                } else if (type == 0x58 && data.size() == 4) {
                    event += "time " + std::to_string(data[0]) + "/" +
                             std::to_string(1 << data[1]) + " " + std::to_string(data[2]) + " " +
                             std::to_string(data[3]);
                } else if (type == 0x2F && data.empty()) {
                    event += "end";
                    ended = true;
                } else {
                    event += "meta " + std::to_string(type);
                }
            } else if ((status & 0xF0) == 0xC0) {
                event += Channel(status) + "program " + std::to_string(in.Byte());
            } else if ((status & 0xF0) == 0x90) {
                event += Channel(status) + "on " + std::to_string(in.Byte());
                event += " v" + std::to_string(in.Byte());
            } else if ((status & 0xF0) == 0x80) {
                event += Channel(status) + "off " + std::to_string(in.Byte());
                event += " v" + std::to_string(in.Byte());
            } else {
                ADD_FAILURE() << "unexpected status byte " << int(status);
                return file;
            }
            events.push_back(event);
        }
        EXPECT_EQ(in.At(), end) << "track " << t + 1 << " overruns its chunk length";
        EXPECT_TRUE(ended) << "track " << t + 1 << " has no end of track";
        file.tracks.push_back(events);
    }
    EXPECT_TRUE(in.AtEnd()) << "bytes after the last chunk";
    return file;
}

// What a riff's guitar track holds around its notes.
std::vector<std::string> GuitarTrack(const std::string& name, std::vector<std::string> notes,
                                     std::uint64_t endTick) {
    std::vector<std::string> events = {"0: name " + name, "0: program 29"};
    events.insert(events.end(), notes.begin(), notes.end());
    // The end tick is passed in and not taken from the notes, because a riff without chords has
    // none and ends at 0.
    events.push_back(std::to_string(endTick) + ": end");
    return events;
}

// One chord struck at `on` and released at `off`: root, fifth, octave, on a
// channel ("" the first, "ch2 " the second).
std::vector<std::string> Chord(std::uint64_t on, std::uint64_t off, int root, int velocity = 100,
                               const std::string& channel = "") {
    std::vector<std::string> events;
    for (const int key : {root, root + 7, root + 12}) {
        events.push_back(std::to_string(on) + ": " + channel + "on " + std::to_string(key) + " v" +
                         std::to_string(velocity));
    }
    for (const int key : {root, root + 7, root + 12}) {
        events.push_back(std::to_string(off) + ": " + channel + "off " + std::to_string(key) +
                         " v0");
    }
    return events;
}

// The palm-muted chords' track: the muted guitar on the second channel.
std::vector<std::string> MutedTrack(const std::string& name, std::vector<std::string> notes,
                                    std::uint64_t endTick) {
    std::vector<std::string> events = {"0: name " + name + " PM", "0: ch2 program 28"};
    events.insert(events.end(), notes.begin(), notes.end());
    events.push_back(std::to_string(endTick) + ": end");
    return events;
}

// The order of the parts is the order expected in the file. For chords back to back, the releases
// of the first come before the strikes of the second at the same tick.
std::vector<std::string> Joined(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (const auto& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

struct RiffCase {
    std::string what;
    std::string line;
    std::string name;
    std::vector<std::string> notes;
    // The release of the last chord, or 0 if there is none; the end-of-track event is expected
    // right there, with no silence after it.
    std::uint64_t endTick;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// RiffCase. Failures then show the description instead of a dump of the struct.
void PrintTo(const RiffCase& c, std::ostream* os) {
    *os << c.what;
}

class Riffs : public testing::TestWithParam<RiffCase> {};

TEST_P(Riffs, GiveATempoMapAndAGuitarTrackOfTheirChords) {
    const RiffCase& c = GetParam();
    const ReadFile file = ReadMidi(midi::MidiFileBytesOfLine(c.line));
    EXPECT_EQ(file.header, "format 1, 2 tracks, 480 ticks");
    // An assertion and not an expectation, because the lines below index both tracks.
    ASSERT_EQ(file.tracks.size(), 2u);
    EXPECT_EQ(file.tracks[0], (std::vector<std::string>{"0: name " + c.name, "0: tempo 500000",
                                                        "0: time 4/4 24 8", "0: end"}));
    EXPECT_EQ(file.tracks[1], GuitarTrack(c.name, c.notes, c.endTick));
}

// At 480 ticks a quarter, the durations 1/4, 1/8, 1 and 1/2 last 480, 240, 1920 and 960 ticks, so
// the first riff changes chord at 480, 720 and 2640 and ends at 3600. Keys are 40 plus the fret:
// G# is fret 4, key 44. Tests are named by index because the descriptions hold blanks and commas,
// which test names may not.
INSTANTIATE_TEST_SUITE_P(
    Lines, Riffs,
    testing::Values(RiffCase{"every duration, chords back to back",
                             "Riff3: E(1/4) G#(1/8) A(1) D#(1/2) ", "Riff3",
                             Joined({Chord(0, 480, 40), Chord(480, 720, 44), Chord(720, 2640, 45),
                                     Chord(2640, 3600, 51)}),
                             3600},
                    RiffCase{"one eighth note", "Riff1: C(1/8) ", "Riff1", Chord(0, 240, 48), 240},
                    RiffCase{"eight whole notes, the longest riff",
                             "Riff99: D#(1) D#(1) D#(1) D#(1) D#(1) D#(1) D#(1) D#(1) ", "Riff99",
                             Joined({Chord(0, 1920, 51), Chord(1920, 3840, 51),
                                     Chord(3840, 5760, 51), Chord(5760, 7680, 51),
                                     Chord(7680, 9600, 51), Chord(9600, 11520, 51),
                                     Chord(11520, 13440, 51), Chord(13440, 15360, 51)}),
                             15360},
                    RiffCase{"the largest riff number", "Riff2147483647: B(1/2) ", "Riff2147483647",
                             Chord(0, 960, 47), 960},
                    // A line with no chord still makes a file every reader takes: the
                    // guitar track keeps its name and instrument.
                    RiffCase{"no chord", "Riff1: ", "Riff1", {}, 0},
                    // Tokens the generator never writes are read as the song file reads
                    // them: an unknown name is fret 16, an unknown duration a sixteenth.
                    RiffCase{"an unknown name and duration", "Riff5: H(1/3) ", "Riff5",
                             Chord(0, 120, 56), 120}),
    [](const testing::TestParamInfo<RiffCase>& info) { return std::to_string(info.index); });

// Lines of the rhythm vocabulary: rests are silence, accents struck as hard
// as MIDI goes, palm mutes on the muted guitar's track; the chord tracks last
// the riff, rests included.
TEST(MidiFile, RestsAreSilenceAccentsHarderAndPalmMutesOnTheMutedGuitar) {
    const ReadFile rests =
        ReadMidi(midi::MidiFileBytesOfLine("Riff1: >E(1/4) R(1/4) A(1/8)x2 R(1/4) "));
    EXPECT_EQ(rests.header, "format 1, 2 tracks, 480 ticks");
    ASSERT_EQ(rests.tracks.size(), 2u);
    EXPECT_EQ(
        rests.tracks[1],
        GuitarTrack("Riff1",
                    Joined({Chord(0, 480, 40, 127), Chord(960, 1200, 45), Chord(1200, 1440, 45)}),
                    1920));

    const ReadFile muted =
        ReadMidi(midi::MidiFileBytesOfLine("Riff2: E(1/16)PMx2 >A(1/8) >E(1/8)PM R(1/8) "));
    EXPECT_EQ(muted.header, "format 1, 3 tracks, 480 ticks");
    ASSERT_EQ(muted.tracks.size(), 3u);
    EXPECT_EQ(muted.tracks[0], (std::vector<std::string>{"0: name Riff2", "0: tempo 500000",
                                                         "0: time 4/4 24 8", "0: end"}));
    EXPECT_EQ(muted.tracks[1], GuitarTrack("Riff2", Chord(240, 480, 45, 127), 960));
    EXPECT_EQ(muted.tracks[2],
              MutedTrack("Riff2",
                         Joined({Chord(0, 120, 40, 100, "ch2 "), Chord(120, 240, 40, 100, "ch2 "),
                                 Chord(480, 720, 40, 127, "ch2 ")}),
                         960));
}

// A gallop, a punk bar, a syncopated bar with rests and a doom riff with a
// dotted half, pinned whole: the files the readers in tests/interop open.
TEST(MidiFile, GrooveRiffsMatchTheirFixtures) {
    struct Case {
        std::string fixture;
        std::string line;
        std::string_view tuning;
    };
    const Case cases[] = {
        {"gallop.mid.hex",
         "Riff11: >E(1/8) E(1/16)PMx2 E(1/8)PM E(1/16)PMx2 >G(1/8) E(1/16)PMx2 >F(1/8) "
         "E(1/16)PMx2 ",
         "drop-d"},
        {"punk.mid.hex", "Riff12: E(1/8)PMx4 >A(1/8) A(1/8) >G(1/8) G(1/8) | ", "e-standard"},
        {"syncopated.mid.hex",
         "Riff13: E(1/16)PM R(1/16) E(1/16)PMx2 R(1/8) >F(1/8.) E(1/16)PM R(1/8) >A#(1/4) ",
         "c-standard"},
        {"doom.mid.hex", "Riff14: >E(1/2.) G(1/8) F#(1/4) A#(1/2.) R(1/8) ", "e-standard"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        toks_test::ExpectSameBytes(midi::MidiFileBytesOfLine(c.line, riffs::kQuartersPerMinute,
                                                             *riffs::FindTuning(c.tuning)),
                                   toks_test::ReadHexFixture(TOKS_FIXTURES, c.fixture));
    }
}

// With a backing, the bass and the drums follow the guitar on tracks of
// their own: the bass on the third channel, the drums on the tenth with the
// standard kit, every stroke a 32nd long; the tracks end with the riff.
TEST(MidiFile, ABackingWritesTheBassAndTheDrumsOnTracksOfTheirOwn) {
    const std::string line = "Riff7: >E(1/4) E(1/8)PMx2 R(1/2) ";
    const ReadFile file =
        ReadMidi(midi::MidiFileBytesOfLine(line, riffs::kQuartersPerMinute, riffs::StandardTuning(),
                                           {riffs::FindDrumFeel("rock"), true}));
    EXPECT_EQ(file.header, "format 1, 5 tracks, 480 ticks");
    ASSERT_EQ(file.tracks.size(), 5u);
    EXPECT_EQ(file.tracks[1], GuitarTrack("Riff7", Chord(0, 480, 40, 127), 1920));
    EXPECT_EQ(file.tracks[3], (std::vector<std::string>{
                                  "0: name Riff7 Bass", "0: ch3 program 34", "0: ch3 on 28 v120",
                                  "480: ch3 off 28 v0", "480: ch3 on 28 v95", "600: ch3 off 28 v0",
                                  "720: ch3 on 28 v95", "840: ch3 off 28 v0", "1920: end"}));
    // The crash and the kick on the first beat, eighths on the hi-hat
    // (strong on the beat), the snare on 2 and 4, the kick on 3.
    std::vector<std::string> drums = {"0: name Riff7 Drums", "0: ch10 program 0"};
    const auto stroke = [&drums](int tick, std::initializer_list<std::pair<int, int>> keys) {
        for (const auto& [key, velocity] : keys) {
            drums.push_back(std::to_string(tick) + ": ch10 on " + std::to_string(key) + " v" +
                            std::to_string(velocity));
        }
        for (const auto& [key, velocity] : keys) {
            drums.push_back(std::to_string(tick + 60) + ": ch10 off " + std::to_string(key) +
                            " v0");
        }
    };
    stroke(0, {{36, 115}, {49, 115}});
    stroke(240, {{42, 90}});
    stroke(480, {{38, 115}, {42, 115}});
    stroke(720, {{42, 90}});
    stroke(960, {{36, 115}, {42, 115}});
    stroke(1200, {{42, 90}});
    stroke(1440, {{38, 115}, {42, 115}});
    stroke(1680, {{42, 90}});
    drums.push_back("1920: end");
    EXPECT_EQ(file.tracks[4], drums);

    // The drums alone; without a backing, the file it always was.
    const ReadFile drumsOnly = ReadMidi(midi::MidiFileBytesOfLine(
        line, riffs::kQuartersPerMinute, riffs::StandardTuning(), {riffs::FindDrumFeel("rock")}));
    ASSERT_EQ(drumsOnly.tracks.size(), 4u);
    EXPECT_EQ(drumsOnly.tracks[3], drums);
    EXPECT_EQ(
        midi::MidiFileBytesOfLine(line, riffs::kQuartersPerMinute, riffs::StandardTuning(), {}),
        midi::MidiFileBytesOfLine(line));
}

// The tempo event holds the microseconds of a quarter note rounded to the
// nearest, so a DAW reading it back finds the tempo asked for.
TEST(MidiFile, TheTempoIsTheNearestWholeMicrosecondsPerQuarter) {
    struct Case {
        int tempo;
        std::int64_t microseconds;
    };
    for (const Case& c : {Case{120, 500000}, Case{90, 666667}, Case{70, 857143}, Case{30, 2000000},
                          Case{300, 200000}, Case{77, 779221}, Case{110, 545455}}) {
        SCOPED_TRACE(c.tempo);
        const ReadFile file = ReadMidi(midi::MidiFileBytesOfLine("Riff1: E(1/4) ", c.tempo));
        ASSERT_FALSE(file.tracks.empty());
        ASSERT_GE(file.tracks[0].size(), 2u);
        EXPECT_EQ(file.tracks[0][1], "0: tempo " + std::to_string(c.microseconds));
    }
}

TEST(MidiFile, PausesBetweenChordsAndLongNamesTakeSeveralBytes) {
    // Each chord is a start, a length and its keys. The distances written are 100 (one byte),
    // 20000 (three bytes), 30000 - 20100 = 9900 (two bytes) and 1. The name's length of 200 passes
    // 127 and so takes two bytes as well.
    const std::vector<riffs::TimedChord> chords = {{100, 20000, {40, 47, 52}},
                                                   {30000, 1, {41, 48, 53}}};
    const std::string name(200, 'x');
    const ReadFile file = ReadMidi(midi::MidiFileBytes(name, chords));
    ASSERT_EQ(file.tracks.size(), 2u);
    EXPECT_EQ(file.tracks[0].front(), "0: name " + name);
    EXPECT_EQ(file.tracks[1],
              GuitarTrack(name, Joined({Chord(100, 20100, 40), Chord(30000, 30001, 41)}), 30001));
}

TEST(MidiFile, RefusesChordsItCannotWriteFaithfully) {
    using Chords = std::vector<riffs::TimedChord>;
    struct Bad {
        std::string what;
        Chords chords;
        bool tooLong;  // std::length_error rather than std::invalid_argument
    };
    // In the overlapping case the second chord starts at 240 while the first lasts until 480. The
    // two key cases have just one key outside 0 to 127, the octave in one and the root in the
    // other, so checking a single key of the chord would not be enough. The last two are in order
    // but hold a distance one above the 0x0FFFFFFF limit.
    const Bad cases[] = {
        {"overlapping", {{0, 480, {40, 47, 52}}, {240, 480, {40, 47, 52}}}, false},
        {"out of order", {{480, 480, {40, 47, 52}}, {0, 480, {40, 47, 52}}}, false},
        {"negative start", {{-1, 480, {40, 47, 52}}}, false},
        {"negative length", {{0, -480, {40, 47, 52}}}, false},
        {"key above 127", {{0, 480, {120, 127, 128}}}, false},
        {"negative key", {{0, 480, {-1, 6, 11}}}, false},
        {"a pause too long", {{0x10000000, 1, {40, 47, 52}}}, true},
        {"a chord too long", {{0, 0x10000000, {40, 47, 52}}}, true},
    };
    // Neither exception type derives from the other, so a refusal for the wrong reason fails the
    // test too.
    for (const Bad& c : cases) {
        if (c.tooLong) {
            EXPECT_THROW(midi::MidiFileBytes("Riff1", c.chords), std::length_error) << c.what;
        } else {
            EXPECT_THROW(midi::MidiFileBytes("Riff1", c.chords), std::invalid_argument) << c.what;
        }
    }
}

}  // namespace

namespace {

// The MIDI files of classic riff lines stay byte for byte what they were
// before the rhythm vocabulary came: one digest over 1,200 generated riffs
// in three tunings and two scales, at two tempi, taken from the build
// before it.
TEST(MidiFile, ClassicRiffsStayByteForByteWhatTheyWere) {
    toks_test::Digest digest;
    int files = 0;
    toks_test::ForEachClassicRiff([&](const std::string& line, const riffs::Tuning& tuning) {
        digest.Add(midi::MidiFileBytesOfLine(line, files % 2 == 0 ? 120 : 90, tuning));
        ++files;
    });
    EXPECT_EQ(files, 1200);
    EXPECT_EQ(digest.Value(), 13753613365855514261u);
}

}  // namespace
