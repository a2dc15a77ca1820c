#include "midi/midi_file.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "riffs/general_midi.h"
#include "riffs/notation.h"

namespace midi {
namespace {

namespace general_midi = riffs::general_midi;

// Chunk types.
constexpr std::string_view kHeaderChunk = "MThd";
constexpr std::string_view kTrackChunk = "MTrk";

// The header chunk's fields: format 1 (tracks played together), two tracks
// (the tempo map and the guitar), three with palm-muted chords.
constexpr std::uint32_t kHeaderLength = 6;
constexpr std::uint16_t kFormat = 1;
constexpr std::uint16_t kTrackCount = 2;
constexpr const char* kPalmMuteTrackSuffix = " PM";
constexpr const char* kBassTrackSuffix = " Bass";
constexpr const char* kDrumsTrackSuffix = " Drums";

// Channel events, on MIDI channel 1 (low nibble 0). Every event carries its
// status byte: running status would save a few bytes and cost readability.
constexpr std::uint8_t kNoteOff = 0x80;
constexpr std::uint8_t kNoteOn = 0x90;
constexpr std::uint8_t kProgramChange = 0xC0;
constexpr std::uint8_t kReleaseVelocity = 0;

// Meta events: FF, type, length, data.
constexpr std::uint8_t kMeta = 0xFF;
constexpr std::uint8_t kTrackName = 0x03;
constexpr std::uint8_t kEndOfTrack = 0x2F;
constexpr std::uint8_t kSetTempo = 0x51;
constexpr std::uint8_t kTimeSignature = 0x58;

// 4/4: numerator, denominator as a power of two, MIDI clocks per metronome
// click (24, one quarter), 32nd notes per quarter (8).
constexpr std::uint8_t kFourFour[] = {4, 2, 24, 8};

constexpr int kLargestKey = 127;

void AppendBigEndian(std::vector<std::uint8_t>& out, std::uint32_t value, int byteCount) {
    for (int shift = 8 * (byteCount - 1); shift >= 0; shift -= 8) {
        out.push_back(static_cast<std::uint8_t>(value >> shift));
    }
}

void AppendText(std::vector<std::uint8_t>& out, std::string_view text) {
    out.insert(out.end(), text.begin(), text.end());
}

// The ticks from one event to the next, as the delta time that precedes the
// later one.
std::uint32_t DeltaTicks(std::int64_t from, std::int64_t to) {
    if (to < from) {
        throw std::invalid_argument("MIDI file: chords out of time order or overlapping");
    }
    if (to - from > kLargestVariableLength) {
        throw std::length_error("MIDI file: a pause longer than a delta time can hold");
    }
    return static_cast<std::uint32_t>(to - from);
}

std::uint8_t KeyByte(int key) {
    if (key < 0 || key > kLargestKey) {
        throw std::invalid_argument("MIDI file: key " + std::to_string(key) +
                                    " is outside 0 to 127");
    }
    return static_cast<std::uint8_t>(key);
}

// The events of one track chunk, each written after its delta time.
class Track {
public:
    void Meta(std::uint32_t delta, std::uint8_t type, std::span<const std::uint8_t> data) {
        AppendVariableLength(events_, delta);
        events_.push_back(kMeta);
        events_.push_back(type);
        if (data.size() > kLargestVariableLength) {
            throw std::length_error("MIDI file: meta event too long");
        }
        AppendVariableLength(events_, static_cast<std::uint32_t>(data.size()));
        events_.insert(events_.end(), data.begin(), data.end());
    }

    void TrackName(std::string_view name) {
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(name.data());
        Meta(0, kTrackName, {bytes, name.size()});
    }

    void Channel(std::uint32_t delta, std::uint8_t status, std::uint8_t data1) {
        AppendVariableLength(events_, delta);
        events_.push_back(status);
        events_.push_back(data1);
    }

    void Channel(std::uint32_t delta, std::uint8_t status, std::uint8_t data1, std::uint8_t data2) {
        Channel(delta, status, data1);
        events_.push_back(data2);
    }

    // "MTrk", the length of the events, the events and an end of track.
    void AppendChunkTo(std::vector<std::uint8_t>& file, std::uint32_t endDelta) {
        Meta(endDelta, kEndOfTrack, {});
        AppendText(file, kTrackChunk);
        AppendBigEndian(file, static_cast<std::uint32_t>(events_.size()), 4);
        file.insert(file.end(), events_.begin(), events_.end());
    }

private:
    std::vector<std::uint8_t> events_;
};

// Chords a file can hold faithfully: in time order without overlapping, of
// lengths and at times a delta time holds, on keys 0 to 127.
void CheckChords(std::span<const riffs::TimedChord> chords) {
    std::int64_t now = 0;
    for (const riffs::TimedChord& chord : chords) {
        if (chord.lengthTicks < 0) {
            throw std::invalid_argument("MIDI file: a chord of negative length");
        }
        if (chord.lengthTicks > kLargestVariableLength) {
            throw std::length_error("MIDI file: a chord longer than a delta time can hold");
        }
        DeltaTicks(now, chord.startTick);
        for (const int key : chord.keys) {
            KeyByte(key);
        }
        now = chord.startTick + chord.lengthTicks;
    }
}

// A track of the chords that are palm-muted, or of those that are not, on a
// channel and its program, ending at `endTick`.
void AppendChordTrack(std::vector<std::uint8_t>& file, std::string_view name, int channel,
                      int program, std::span<const riffs::TimedChord> chords, bool palmMuted,
                      std::int64_t endTick) {
    const auto on = static_cast<std::uint8_t>(kNoteOn | channel);
    const auto off = static_cast<std::uint8_t>(kNoteOff | channel);
    Track track;
    track.TrackName(name);
    track.Channel(0, static_cast<std::uint8_t>(kProgramChange | channel),
                  static_cast<std::uint8_t>(program));
    std::int64_t now = 0;
    for (const riffs::TimedChord& chord : chords) {
        if (chord.palmMute != palmMuted) {
            continue;
        }
        const auto velocity =
            static_cast<std::uint8_t>(general_midi::VelocityOf(chord.accent, chord.palmMute));
        std::uint32_t delta = DeltaTicks(now, chord.startTick);
        for (const int key : chord.keys) {
            track.Channel(delta, on, KeyByte(key), velocity);
            delta = 0;
        }
        delta = static_cast<std::uint32_t>(chord.lengthTicks);
        for (const int key : chord.keys) {
            track.Channel(delta, off, KeyByte(key), kReleaseVelocity);
            delta = 0;
        }
        now = chord.startTick + chord.lengthTicks;
    }
    track.AppendChunkTo(file, DeltaTicks(now, endTick));
}

// A note of a backing track: its key, when it starts and stops, how hard.
struct Note {
    std::int64_t startTick;
    std::int64_t endTick;
    int key;
    int velocity;
};

// A track of notes on a channel and its program, ending at `endTick`: at
// the same tick, notes end before others start.
void AppendNoteTrack(std::vector<std::uint8_t>& file, std::string_view name, int channel,
                     int program, const std::vector<Note>& notes, std::int64_t endTick) {
    struct Event {
        std::int64_t tick;
        bool on;
        int key;
        int velocity;
    };
    std::vector<Event> events;
    for (const Note& note : notes) {
        events.push_back({note.startTick, true, note.key, note.velocity});
        events.push_back({note.endTick, false, note.key, kReleaseVelocity});
    }
    std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) {
        return a.tick != b.tick ? a.tick < b.tick : !a.on && b.on;
    });
    Track track;
    track.TrackName(name);
    track.Channel(0, static_cast<std::uint8_t>(kProgramChange | channel),
                  static_cast<std::uint8_t>(program));
    std::int64_t now = 0;
    for (const Event& event : events) {
        track.Channel(DeltaTicks(now, event.tick),
                      static_cast<std::uint8_t>((event.on ? kNoteOn : kNoteOff) | channel),
                      KeyByte(event.key), static_cast<std::uint8_t>(event.velocity));
        now = event.tick;
    }
    track.AppendChunkTo(file, DeltaTicks(now, std::max(endTick, now)));
}

}  // namespace

void AppendVariableLength(std::vector<std::uint8_t>& out, std::uint32_t value) {
    if (value > kLargestVariableLength) {
        throw std::length_error("MIDI file: " + std::to_string(value) +
                                " does not fit a variable-length quantity");
    }
    // Seven bits a byte from the most significant group that is not zero.
    int shift = 21;
    while (shift > 0 && (value >> shift) == 0) {
        shift -= 7;
    }
    for (; shift > 0; shift -= 7) {
        out.push_back(static_cast<std::uint8_t>(0x80 | ((value >> shift) & 0x7F)));
    }
    out.push_back(static_cast<std::uint8_t>(value & 0x7F));
}

std::vector<std::uint8_t> MidiFileBytes(std::string_view trackName,
                                        std::span<const riffs::TimedChord> chords, int tempo,
                                        std::int64_t endTick, const riffs::Backing& backing) {
    if (tempo <= 0) {
        throw std::invalid_argument("a tempo must be above 0");
    }
    CheckChords(chords);
    const bool muted = std::any_of(chords.begin(), chords.end(),
                                   [](const riffs::TimedChord& chord) { return chord.palmMute; });
    std::vector<std::uint8_t> file;
    file.reserve(64 + 3 * trackName.size() + chords.size() * 24);

    AppendText(file, kHeaderChunk);
    AppendBigEndian(file, kHeaderLength, 4);
    AppendBigEndian(file, kFormat, 2);
    const int backingTracks = (backing.bass ? 1 : 0) + (backing.drums != nullptr ? 1 : 0);
    AppendBigEndian(file, (muted ? kTrackCount + 1 : kTrackCount) + backingTracks, 2);
    AppendBigEndian(file, static_cast<std::uint32_t>(riffs::kTicksPerQuarter), 2);

    // Track 1, the tempo map: the song's name, tempo and time signature.
    Track tempoMap;
    tempoMap.TrackName(trackName);
    std::vector<std::uint8_t> microseconds;
    // Microseconds per quarter note, rounded to the nearest (90: 666667).
    AppendBigEndian(microseconds, static_cast<std::uint32_t>((60'000'000 + tempo / 2) / tempo), 3);
    tempoMap.Meta(0, kSetTempo, microseconds);
    tempoMap.Meta(0, kTimeSignature, kFourFour);
    tempoMap.AppendChunkTo(file, 0);

    // Track 2, the guitar: its instrument, then each chord's three notes
    // struck together and released together when the chord ends, before the
    // next chord is struck. Palm-muted chords are on a track of their own,
    // on the muted guitar and its channel: they sound damped, and a DAW may
    // give them a sound of their own.
    const std::int64_t end = std::max(endTick, riffs::TicksOfChords(chords));
    AppendChordTrack(file, trackName, general_midi::kGuitarChannel, general_midi::kOverdrivenGuitar,
                     chords, false, end);
    if (muted) {
        AppendChordTrack(file, std::string(trackName) + kPalmMuteTrackSuffix,
                         general_midi::kMutedGuitarChannel, general_midi::kMutedGuitar, chords,
                         true, end);
    }
    // The band, as the practice take plays it.
    if (backing.bass) {
        std::vector<Note> notes;
        for (const riffs::BassNote& note : riffs::BassLineOf(chords)) {
            notes.push_back(
                {note.startTick, note.startTick + note.lengthTicks, note.key, note.velocity});
        }
        AppendNoteTrack(file, std::string(trackName) + kBassTrackSuffix, general_midi::kBassChannel,
                        general_midi::kPickedBass, notes, end);
    }
    if (backing.drums != nullptr) {
        std::vector<Note> notes;
        for (const riffs::DrumHit& hit : riffs::DrumHitsOf(*backing.drums, chords, end)) {
            notes.push_back({hit.tick, hit.tick + kDrumNoteTicks, hit.key, hit.velocity});
        }
        AppendNoteTrack(file, std::string(trackName) + kDrumsTrackSuffix,
                        general_midi::kPercussionChannel, general_midi::kStandardDrumKit, notes,
                        end);
    }
    return file;
}

std::vector<std::uint8_t> MidiFileBytesOfLine(std::string_view riffLine, int tempo,
                                              const riffs::Tuning& tuning,
                                              const riffs::Backing& backing) {
    const riffs::RiffBeats riff = riffs::ReadRiff(riffLine, tuning);
    const std::vector<riffs::TimedChord> chords = riffs::TimedChordsOf(riff.beats, tuning);
    return MidiFileBytes(riffs::RiffNameOf(std::string(riffLine)), chords, tempo,
                         riffs::TicksOfBeats(riff.beats), backing);
}

}  // namespace midi
