/*
 * Holds the table of formats a riff line can be saved in, and the lookups over it. A caller picks
 * a row with All, Default or Find and calls its bytesOf, with no branch per format, because small
 * adapters give the gp4, midi and musicxml encoders one signature. The table lives for the whole
 * run, so the spans, references and pointers handed out stay valid.
 */
#include "formats/formats.h"

#include <algorithm>
#include <iterator>

#include "gp4/song_file.h"
#include "midi/midi_file.h"
#include "musicxml/musicxml_file.h"

namespace formats {
namespace {

// Passes on only the tuning, in step with the false takesTempo and takesBacking of its row. The
// adapters dereference options.tuning, so it must not be null.
std::vector<std::uint8_t> SongFileOf(std::string_view line, const FileOptions& options) {
    return gp4::SongFileBytes(line, *options.tuning);
}

std::vector<std::uint8_t> MidiFileOf(std::string_view line, const FileOptions& options) {
    return midi::MidiFileBytesOfLine(line, options.tempo, *options.tuning, options.backing);
}

std::vector<std::uint8_t> ScoreOf(std::string_view line, const FileOptions& options) {
    return musicxml::MusicXmlFileBytesOfLine(line, options.tempo, *options.tuning);
}

// Row order matters: Default takes row 0, and lists built from the table follow it. Initializers
// must keep the member order of Format, and a row without bytesOf would hold a null function
// pointer. The takes flags have to match what the row's adapter passes on.
constexpr Format kFormats[] = {
    {
        .id = "gp4",
        .extension = gp4::kFileExtension,
        .name = "Guitar Pro 4",
        .oneFile = "the Guitar Pro 4 file",
        .files = "Guitar Pro 4 song files",
        .shortFiles = "song files",
        .tunedFiles = "song files'",
        .tunedPart = "frets",
        .manualDetail = "the chords in the first measure, in a bar of 32/4, tempo 120, on an "
                        "overdriven guitar track; a line that uses the rhythm vocabulary (a "
                        "style's riffs) in 4/4 bars, with its rests, palm mutes and accents.",
        .saveCommand = "Сохранить рифф(ы)",
        .dialogTitle = "",
        .dialogFiles = "",
        .takesTempo = false,
        .takesTuning = true,
        .takesBacking = false,
        .bytesOf = SongFileOf,
    },
    {
        .id = "mid",
        .extension = midi::kFileExtension,
        .name = "MIDI",
        .oneFile = "the MIDI file",
        .files = "Standard MIDI Files",
        .shortFiles = "MIDI files",
        .tunedFiles = "MIDI files'",
        .tunedPart = "notes",
        .manualDetail = "",
        .saveCommand = "Сохранить как MIDI…",
        .dialogTitle = "Сохранить как MIDI",
        .dialogFiles = "Файлы MIDI",
        .takesTempo = true,
        .takesTuning = true,
        .takesBacking = true,
        .bytesOf = MidiFileOf,
    },
    {
        .id = "musicxml",
        .extension = musicxml::kFileExtension,
        .name = "MusicXML",
        .oneFile = "the MusicXML score",
        .files = "MusicXML scores, standard notation and a tab staff, for notation programs",
        .shortFiles = "MusicXML scores",
        .tunedFiles = "scores'",
        .tunedPart = "frets",
        .manualDetail = "standard notation in the treble clef an octave down and a TAB staff "
                        "with the riff's strings and frets, in 4/4 bars, chords tied over bar "
                        "lines, no key signature.",
        .saveCommand = "Сохранить как MusicXML…",
        .dialogTitle = "Сохранить как MusicXML",
        .dialogFiles = "Партитуры MusicXML",
        .takesTempo = true,
        .takesTuning = true,
        .takesBacking = false,
        .bytesOf = ScoreOf,
    },
};

}  // namespace

std::span<const Format> All() {
    return kFormats;
}

const Format& Default() {
    return kFormats[0];
}

// The match is exact, case included: "mid" finds the MIDI row, while "MIDI" gives null, which the
// caller has to test for.
const Format* Find(std::string_view id) {
    const auto found = std::find_if(std::begin(kFormats), std::end(kFormats),
                                    [id](const Format& format) { return format.id == id; });
    return found == std::end(kFormats) ? nullptr : &*found;
}

// The member pointer picks the column and keep the rows: &Format::name with a test of takesTempo
// gives "MIDI", "MusicXML". A null keep, the default, is tested first so that it is never called.
std::vector<std::string> Words(std::string_view Format::*field, bool (*keep)(const Format&)) {
    std::vector<std::string> words;
    for (const Format& format : kFormats) {
        if (keep == nullptr || keep(format)) {
            words.emplace_back(format.*field);
        }
    }
    return words;
}

std::string EnglishList(const std::vector<std::string>& items, std::string_view conjunction,
                        bool serialComma) {
    // Two items never get the serial comma: the size test leaves "a and b" as it is even when
    // serialComma is set.
    const std::string before =
        std::string(serialComma && items.size() > 2 ? ", " : " ") + std::string(conjunction) + " ";
    std::string text;
    for (std::size_t i = 0; i < items.size(); ++i) {
        // The first item is tested before the last, so a single item, which is both, gets no
        // conjunction. For three items the separators are nothing, ", " and before; an empty list
        // gives an empty text.
        text += i == 0 ? "" : i + 1 == items.size() ? before : ", ";
        text += items[i];
    }
    return text;
}

}  // namespace formats
