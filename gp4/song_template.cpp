#include "gp4/song_template.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "gp4/output_stream.h"
#include "riffs/general_midi.h"

namespace gp4 {
namespace {

constexpr std::string_view kVersion = "FICHIER GUITAR PRO v4.06";
// The 24 characters of the version text and the six tail bytes fill this width exactly, so no
// zeros are added.
constexpr std::size_t kVersionFieldWidth = 30;
// The six bytes after the version text are not zeros in our files; readers
// skip them, but every file we ever wrote carries them, so they stay.
constexpr std::array<std::uint8_t, 6> kVersionFieldTail = {71, 0, 216, 251, 18, 0};

constexpr int kSongInfoStrings = 8;  // title, subtitle, artist, album, words, copyright, tab, notes
constexpr int kLyricLines = 5;
constexpr std::int32_t kTempo = 120;
constexpr std::int32_t kKeyCMajor = 0;

constexpr int kMidiPorts = 4;
constexpr int kChannelsPerPort = 16;
// The file counts channels from 1.
constexpr int kPercussionChannel = riffs::general_midi::kPercussionChannel + 1;
constexpr std::int32_t kOverdrivenGuitar = riffs::general_midi::kOverdrivenGuitar;
constexpr std::int32_t kSteelAcousticGuitar = riffs::general_midi::kSteelAcousticGuitar;
constexpr std::int32_t kDrumKit = riffs::general_midi::kStandardDrumKit;
constexpr std::uint8_t kChannelVolume = 13;  // readers scale by 8: about 104 of 127
constexpr std::uint8_t kChannelBalance = 8;  // the centre

constexpr std::int32_t kTrackCount = 1;
constexpr std::uint8_t kHeaderHasNumerator = 1;
constexpr std::uint8_t kHeaderHasDenominator = 2;
constexpr std::uint8_t kHeaderHasKeySignature = 64;
constexpr std::uint8_t kTimeDenominator = 4;

// The measures of a song: how many, and the quarters of each.
struct Measures {
    std::int32_t count = 0;
    std::uint8_t quarters = 0;
};
// A classic riff: its riff in a first measure of 32/4, room for eight whole
// notes, the longest riff; then the two measures of the trailer.
constexpr Measures kClassicMeasures = {3, 32};
// A riff of the rhythm vocabulary: bars of 4/4.
constexpr std::uint8_t kQuartersPerBar = 4;

// "Дорожка 1" (track 1) in Windows-1251.
constexpr std::string_view kTrackName = "\xC4\xEE\xF0\xEE\xE6\xEA\xE0 1";
// The name is 9 bytes in Windows-1251, so its length byte is 9 and 31 zeros follow the text.
constexpr std::size_t kTrackNameFieldWidth = 40;
constexpr std::int32_t kNoString = -1;
constexpr std::int32_t kTrackPort = 1;
constexpr std::int32_t kTrackChannel = 1;
constexpr std::int32_t kTrackEffectsChannel = 2;
constexpr std::int32_t kFrets = 24;
constexpr std::int32_t kCapo = 0;
constexpr std::array<std::uint8_t, 4> kTrackColourRed = {255, 0, 0, 0};

constexpr std::uint8_t kBeatHasStatus = 64;
constexpr std::uint8_t kBeatStatusEmpty = 0;
// Durations count halvings from a quarter note at 0: -2 is four quarters, 1 is half of one.
constexpr std::int8_t kWholeNote = -2;
constexpr std::int8_t kEighthNote = 1;

void writeVersion(OutputStream& out) {
    out.writeByteSizeString(kVersion, kVersionFieldWidth, kVersionFieldTail);
}

void writeSongInfo(OutputStream& out) {
    for (int i = 0; i < kSongInfoStrings; ++i) {
        out.writeIntByteSizeString("");
    }
    out.writeInt32(0);  // no notice lines
}

void writeLyrics(OutputStream& out) {
    out.writeInt32(0);  // no track carries lyrics
    for (int i = 0; i < kLyricLines; ++i) {
        out.writeInt32(1);  // starting measure
        out.writeIntSizeString("");
    }
}

// Port and channel count from 1. Channel 2 gives 29 on port 1 but 25 on port 2, and channel 10
// gives 0 on every port.
std::int32_t instrumentOf(int port, int channel) {
    if (port == 1 && (channel == kTrackChannel || channel == kTrackEffectsChannel)) {
        return kOverdrivenGuitar;
    }
    return channel == kPercussionChannel ? kDrumKit : kSteelAcousticGuitar;
}

// Each channel takes 12 bytes, so the table is 64 times 12, or 768 bytes.
void writeMidiChannels(OutputStream& out) {
    for (int port = 1; port <= kMidiPorts; ++port) {
        for (int channel = 1; channel <= kChannelsPerPort; ++channel) {
            out.writeInt32(instrumentOf(port, channel));
            out.writeByte(kChannelVolume);
            out.writeByte(kChannelBalance);
            out.writeByte(0);  // chorus
            out.writeByte(0);  // reverb
            out.writeByte(0);  // phaser
            out.writeByte(0);  // tremolo
            out.writeByte(0);  // blank
            out.writeByte(0);  // blank
        }
    }
}

void writeMeasureHeaders(OutputStream& out, const Measures& measures) {
    out.writeByte(kHeaderHasNumerator | kHeaderHasDenominator | kHeaderHasKeySignature);
    out.writeByte(measures.quarters);
    out.writeByte(kTimeDenominator);
    out.writeSignedByte(0);  // key: no sharps or flats
    out.writeSignedByte(0);  // major
    for (std::int32_t measure = 2; measure <= measures.count; ++measure) {
        out.writeByte(0);  // time and key carry on
    }
}

// Walks openStrings backwards because the lowest string is stored first. Six strings and the
// closing -1 make the 28 bytes that HeaderFor overwrites.
void writeTuning(OutputStream& out, const riffs::Tuning& tuning) {
    for (auto string = tuning.openStrings.rbegin(); string != tuning.openStrings.rend(); ++string) {
        out.writeInt32(*string);
    }
    out.writeInt32(kNoString);
}

void writeTrack(OutputStream& out, const riffs::Tuning& tuning) {
    out.writeByte(0);  // an ordinary stringed track
    out.writeByteSizeString(kTrackName, kTrackNameFieldWidth);
    out.writeInt32(6);
    writeTuning(out, tuning);
    out.writeInt32(kTrackPort);
    out.writeInt32(kTrackChannel);
    out.writeInt32(kTrackEffectsChannel);
    out.writeInt32(kFrets);
    out.writeInt32(kCapo);
    out.writeBytes(kTrackColourRed);
}

void writeEmptyMeasure(OutputStream& out, std::int8_t duration) {
    out.writeInt32(1);  // one beat
    out.writeByte(kBeatHasStatus);
    out.writeByte(kBeatStatusEmpty);
    out.writeSignedByte(duration);
    out.writeByte(0);  // no strings played
}

std::vector<std::uint8_t> composeHeader(const Measures& measures, const riffs::Tuning& tuning) {
    OutputStream out;
    writeVersion(out);
    writeSongInfo(out);
    out.writeBool(false);  // triplet feel
    writeLyrics(out);
    out.writeInt32(kTempo);
    out.writeInt32(kKeyCMajor);
    out.writeSignedByte(0);  // octave
    writeMidiChannels(out);
    out.writeInt32(measures.count);
    out.writeInt32(kTrackCount);
    writeMeasureHeaders(out, measures);
    writeTrack(out, tuning);
    return out.takeBytes();
}

std::vector<std::uint8_t> composeTrailer() {
    OutputStream out;
    writeEmptyMeasure(out, kWholeNote);   // measure 2
    writeEmptyMeasure(out, kEighthNote);  // measure 3
    return out.takeBytes();
}

}  // namespace

const std::vector<std::uint8_t>& HeaderTemplate() {
    static const std::vector<std::uint8_t> header =
        composeHeader(kClassicMeasures, riffs::StandardTuning());
    return header;
}

std::vector<std::uint8_t> TuningBytes(const riffs::Tuning& tuning) {
    OutputStream out;
    writeTuning(out, tuning);
    return out.takeBytes();
}

std::vector<std::uint8_t> HeaderFor(const riffs::Tuning& tuning) {
    return composeHeader(kClassicMeasures, tuning);
}

std::vector<std::uint8_t> HeaderForBars(std::int32_t bars, const riffs::Tuning& tuning) {
    return composeHeader({std::max(bars, 1), kQuartersPerBar}, tuning);
}

const std::vector<std::uint8_t>& Trailer() {
    static const std::vector<std::uint8_t> trailer = composeTrailer();
    return trailer;
}

std::vector<std::string> StoredItems(const std::vector<std::uint8_t>& bytes) {
    std::vector<std::string> items;
    items.reserve(bytes.size());
    for (const std::uint8_t byte : bytes) {
        // The int8_t is promoted to int, so to_string gives digits and not a character. ByteOfItem
        // turns each text back into the same byte.
        items.push_back(std::to_string(static_cast<std::int8_t>(byte)));
    }
    return items;
}

}  // namespace gp4
