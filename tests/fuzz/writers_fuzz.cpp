// The song, MIDI and MusicXML writers and the tab, fed any riff line in any
// tuning and tempo, and the MIDI writer fed any chords: each gives a file
// of sound form or, for chords it cannot write, the error it promises.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "gp4/song_file.h"
#include "midi/midi_file.h"
#include "musicxml/musicxml_file.h"
#include "riffs/beats.h"
#include "riffs/tunings.h"
#include "tab/tab.h"

namespace {

std::uint32_t BigEndian32(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    return static_cast<std::uint32_t>(bytes[at]) << 24 |
           static_cast<std::uint32_t>(bytes[at + 1]) << 16 |
           static_cast<std::uint32_t>(bytes[at + 2]) << 8 | bytes[at + 3];
}

// A Standard MIDI File of a header and its tracks (the tempo's and the
// guitar's, and the muted guitar's when a chord is palm-muted), each chunk as
// long as it says, and nothing after them.
void CheckMidiChunks(const std::vector<std::uint8_t>& file, int expectedTracks) {
    std::size_t at = 0;
    int tracks = 0;
    while (at < file.size()) {
        FUZZ_CHECK(file.size() - at >= 8);
        const std::string type(file.begin() + static_cast<std::ptrdiff_t>(at),
                               file.begin() + static_cast<std::ptrdiff_t>(at) + 4);
        FUZZ_CHECK(at == 0 ? type == "MThd" : type == "MTrk");
        tracks += type == "MTrk" ? 1 : 0;
        const std::uint32_t length = BigEndian32(file, at + 4);
        FUZZ_CHECK(length <= file.size() - at - 8);
        at += 8 + length;
    }
    FUZZ_CHECK(tracks == expectedTracks);
}

// Valid UTF-8 holding no control character XML forbids (all but tabs and
// line ends): the score is XML whatever the riff's name.
void CheckXmlText(const std::string& text) {
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        FUZZ_CHECK(lead >= 0x20 || lead == '\t' || lead == '\n' || lead == '\r');
        std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
        FUZZ_CHECK(lead < 0x80 || (lead >= 0xC2 && lead <= 0xF4));
        FUZZ_CHECK(i + length <= text.size());
        for (std::size_t k = 1; k < length; ++k) {
            FUZZ_CHECK((static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80);
        }
        i += length;
    }
}

void WriteLine(FuzzedDataProvider& input) {
    const riffs::Tuning& tuning =
        riffs::kTunings[input.ConsumeIntegralInRange<std::size_t>(0, riffs::kTunings.size() - 1)];
    const int tempo = input.ConsumeIntegralInRange(riffs::kSlowestTempo, riffs::kFastestTempo);
    const std::string line = input.ConsumeRemainingBytesAsString();

    const std::vector<std::uint8_t> song = gp4::SongFileBytes(line, tuning);
    FUZZ_CHECK(song == gp4::SongFileBytes(line, tuning));
    const std::vector<riffs::Beat> beats = riffs::ReadBeats(line, tuning);
    const bool muted = std::any_of(beats.begin(), beats.end(),
                                   [](const riffs::Beat& beat) { return beat.palmMute; });
    CheckMidiChunks(midi::MidiFileBytesOfLine(line, tempo, tuning), muted ? 3 : 2);
    CheckXmlText(musicxml::ScoreOfLine(line, tempo, tuning));
    static_cast<void>(tab::TabText(line, tuning));
}

// Chords as no line gives them: out of order, overlapping, keys out of
// range, times too long for a file.
void WriteChords(FuzzedDataProvider& input) {
    std::vector<riffs::TimedChord> chords(input.ConsumeIntegralInRange<std::size_t>(0, 64));
    bool muted = false;
    for (riffs::TimedChord& chord : chords) {
        chord.startTick = input.ConsumeIntegral<std::int64_t>();
        chord.lengthTicks = input.ConsumeIntegral<std::int64_t>();
        chord.accent = input.ConsumeBool();
        chord.palmMute = input.ConsumeBool();
        muted = muted || chord.palmMute;
        for (int& key : chord.keys) {
            key = input.ConsumeIntegralInRange(-2, 130);
        }
    }
    const int tempo = input.ConsumeIntegralInRange(riffs::kSlowestTempo, riffs::kFastestTempo);
    const std::string name = input.ConsumeRemainingBytesAsString();
    try {
        CheckMidiChunks(midi::MidiFileBytes(name, chords, tempo), muted ? 3 : 2);
    } catch (const std::invalid_argument&) {
    } catch (const std::length_error&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    if (input.ConsumeIntegralInRange(0, 7) == 0) {
        WriteChords(input);
    } else {
        WriteLine(input);
    }
    return 0;
}
