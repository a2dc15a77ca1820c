// The formats a riff line is saved in, one row each: what toks-cli's export
// offers (--format, its help, and from that help the manual page and the
// completion) and what the window's save commands write. A new format is a
// row of formats.cpp and the folder that makes its bytes.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "riffs/backing.h"
#include "riffs/beats.h"
#include "riffs/tunings.h"

namespace formats {

// What a file is made with besides its line. A format that does not take an
// option ignores it (see Format::takesTempo, takesTuning, takesBacking).
struct FileOptions {
    int tempo = riffs::kQuartersPerMinute;
    const riffs::Tuning* tuning = &riffs::StandardTuning();
    // The band under the riff, on tracks of its own; none by default.
    riffs::Backing backing{};
};

struct Format {
    // The value of toks-cli export --format.
    std::string_view id;
    // The files are named name(RiffN) and this.
    std::string_view extension;

    // The command line's words for it, in English. The format alone, as in
    // "Guitar Pro 4, MIDI or MusicXML files".
    std::string_view name;
    // One file, in a sentence: "the MIDI file".
    std::string_view oneFile;
    // Its files, as --format's help and the manual page list them:
    // "Standard MIDI Files".
    std::string_view files;
    // Its files, short, in a sentence: "MIDI files".
    std::string_view shortFiles;
    // Whose what the tuning decides, "MIDI files'" "notes": the formats
    // whose same part it decides are named together, as in "the song files'
    // and scores' frets and the MIDI files' notes".
    std::string_view tunedFiles;
    std::string_view tunedPart;
    // What the manual page adds after the file's name, if anything: ": the
    // chords in the first measure...".
    std::string_view manualDetail;

    // The window's words for it, in its Russian. The command that saves the
    // selected riffs in it.
    std::string_view saveCommand;
    // The title of its save dialog, and the name of its files in the
    // dialog's filter ("Файлы MIDI" for "Файлы MIDI (*.mid)"). With no title
    // the dialog is the plain one, with no filter, and the chosen name is
    // taken whole.
    std::string_view dialogTitle;
    std::string_view dialogFiles;

    // Which options change its bytes; toks-cli refuses the others for it.
    bool takesTempo = false;
    bool takesTuning = false;
    bool takesBacking = false;
    // The whole file of a riff line.
    std::vector<std::uint8_t> (*bytesOf)(std::string_view riffLine,
                                         const FileOptions& options) = nullptr;
};

// Every format, in the order they are offered. The first is the song file:
// toks-cli export's default, and the one the window's own button saves.
std::span<const Format> All();
const Format& Default();

// The format of an id, or none.
const Format* Find(std::string_view id);

// One of the words of every format, or of those `keep` keeps, in the
// table's order: Words(&Format::id) is "gp4", "mid", "musicxml".
std::vector<std::string> Words(std::string_view Format::*field,
                               bool (*keep)(const Format&) = nullptr);

// Words as an English list: "a", "a and b", "a, b and c"; with
// `serialComma`, "a, b, and c".
std::string EnglishList(const std::vector<std::string>& items, std::string_view conjunction,
                        bool serialComma = false);

}  // namespace formats
