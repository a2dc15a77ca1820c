/*
 * Offers the formats of the table as one command that writes riffs to files, and refuses options
 * the chosen format has no use for. The help texts, the values of --format and the presence of
 * --tempo, --tuning and --backing are worked out from the table's entries. AddTo must run before
 * parsing: it binds the options to the fields and keeps their pointers, by which Run tells an
 * option given from a default. Run then wraps the format's bytesOf in a FileMaker and leaves
 * reading the riffs and writing the files to FileCommand.
 */
#include "cli/export_command.h"

#include <algorithm>
#include <ostream>
#include <vector>

#include "cli/cli.h"
#include "formats/formats.h"
#include "riffs/backing.h"
#include "riffs/beats.h"

namespace cli {
namespace {

using formats::EnglishList;
using formats::Format;
using formats::Words;

bool TakesTempo(const Format& format) {
    return format.takesTempo;
}
bool KeepsItsTempo(const Format& format) {
    return !format.takesTempo;
}
bool TakesTuning(const Format& format) {
    return format.takesTuning;
}
bool TakesBacking(const Format& format) {
    return format.takesBacking;
}

// Compares addresses, so it holds for a reference to the table's own entry; a copy of the default
// format would give false.
bool IsDefault(const Format& format) {
    return &format == &formats::Default();
}

// "Write each riff as the Guitar Pro 4 file PATH(RiffK).gp4, the MIDI file
// PATH(RiffK).mid with --format mid, or ..."
std::string Description() {
    std::vector<std::string> files;
    for (const Format& format : formats::All()) {
        files.push_back(std::string(format.oneFile) + " PATH(RiffK)" +
                        std::string(format.extension) +
                        (IsDefault(format) ? "" : " with --format " + std::string(format.id)));
    }
    return "Write each riff as " + EnglishList(files, "or", true) +
           ", and print the paths written. The riffs are generated as by the riffs command, or "
           "read from --lines.";
}

// "gp4: Guitar Pro 4 song files (default); mid: ..."
std::string FormatHelp() {
    std::string help;
    for (const Format& format : formats::All()) {
        help += (help.empty() ? "" : "; ") + std::string(format.id) + ": " +
                std::string(format.files) + (IsDefault(format) ? " (default)" : "");
    }
    return help;
}

std::string TempoHelp() {
    const std::vector<std::string> keeping = Words(&Format::shortFiles, KeepsItsTempo);
    return "Tempo of the " + EnglishList(Words(&Format::shortFiles, TakesTempo), "and") +
           " in quarter notes per minute, 30 to 300 (default 120)" +
           (keeping.empty() ? std::string()
                            : "; " + EnglishList(keeping, "and") + " always keep " +
                                  std::to_string(riffs::kQuartersPerMinute));
}

// What the tuning decides, the formats whose same part it decides named
// together: "the song files' and scores' frets and the MIDI files' notes".
std::string TunedParts() {
    std::vector<std::string> parts;
    for (const std::string& part : Words(&Format::tunedPart, TakesTuning)) {
        // A linear search keeps the parts in the table's order, which a set would lose. Formats
        // with the parts frets, frets and notes give two phrases, frets first.
        if (std::find(parts.begin(), parts.end(), part) == parts.end()) {
            parts.push_back(part);
        }
    }
    std::vector<std::string> phrases;
    for (const std::string& part : parts) {
        std::vector<std::string> whose;
        for (const Format& format : formats::All()) {
            if (format.takesTuning && format.tunedPart == part) {
                whose.emplace_back(format.tunedFiles);
            }
        }
        phrases.push_back("the " + EnglishList(whose, "and") + " " + part);
    }
    return EnglishList(phrases, "and");
}

// "--tempo is for MIDI files and MusicXML scores (--format mid or musicxml)"
std::string OptionIsFor(const std::string& option, bool (*takes)(const Format&)) {
    return option + " is for " + EnglishList(Words(&Format::shortFiles, takes), "and") +
           " (--format " + EnglishList(Words(&Format::id, takes), "or") + ")";
}

}  // namespace

std::string ExportFormatNames() {
    return EnglishList(Words(&Format::name), "or");
}

CLI::App* ExportCommand::AddTo(CLI::App& app) {
    files.AddTo(app, "export", Description());
    formatName = std::string(formats::Default().id);
    files.command->add_option("--format", formatName, FormatHelp())
        ->type_name("FORMAT")
        ->check(CLI::IsMember(Words(&Format::id)));
    // With no format taking a tempo the option is not added and tempoOption stays null, which is
    // why Run tests the pointer before its count.
    if (!Words(&Format::id, TakesTempo).empty()) {
        tempoOption = files.command->add_option("--tempo", tempo, TempoHelp())
                          ->type_name("BPM")
                          ->transform(WholeNumber(riffs::kSlowestTempo, riffs::kFastestTempo));
    }
    if (!Words(&Format::id, TakesTuning).empty()) {
        tuningOption = AddTuningOption(*files.command, tuningName,
                                       TunedParts() +
                                           " are for, and the riffs of a style are "
                                           "made for");
        // A pointer into this object, like the references the parser holds to its fields: the
        // command must not be moved or copied between here and Run.
        files.options.tuningName = &tuningName;
    }
    if (!Words(&Format::id, TakesBacking).empty()) {
        backingOption = files.command->add_flag(
            "--backing", backing,
            EnglishList(Words(&Format::shortFiles, TakesBacking), "and") +
                " only: a band under the riff on tracks of their own, the drums (channel 10, in "
                "--drums' feel, rock by default) and a bass doubling the roots (channel 3)");
        // Added inside this block because it needs backingOption: the parser refuses --drums
        // without --backing.
        AddDrumsOption(*files.command, drumsName, "The drums of --backing")->needs(backingOption);
    }
    return files.command;
}

int ExportCommand::Run(const Invocation& io) const {
    // Not tested for null: formatName is either the default's id or a value the IsMember check has
    // matched against the table's ids.
    const Format& format = *formats::Find(formatName);
    // The count is asked, not the value: --tempo 120 typed out is refused for such a format, while
    // the same 120 as the default passes.
    if (tempoOption != nullptr && tempoOption->count() > 0 && !format.takesTempo) {
        message(io.err) << OptionIsFor("--tempo", TakesTempo) << ": " << format.shortFiles
                        << " keep the tempo " << riffs::kQuartersPerMinute
                        << " they are written with\n";
        return kExitUsage;
    }
    if (tuningOption != nullptr && tuningOption->count() > 0 && !format.takesTuning) {
        message(io.err) << OptionIsFor("--tuning", TakesTuning) << ": " << format.shortFiles
                        << " are the same in any tuning\n";
        return kExitUsage;
    }
    if (backing && !format.takesBacking) {
        message(io.err) << OptionIsFor("--backing", TakesBacking) << ": " << format.shortFiles
                        << " keep the riff's one track\n";
        return kExitUsage;
    }
    formats::FileOptions options{.tempo = tempo, .tuning = riffs::FindTuning(tuningName)};
    if (backing) {
        options.backing = {riffs::FindDrumFeel(drumsName.empty() ? "rock" : drumsName), true};
    }
    // The options are captured by value and the format by reference to the entry Find gave. With
    // no prepare step and producerOf left empty, the export makes the bytes of a whole file at a
    // time through bytesOf.
    const FileMaker maker{
        format.extension,
        [&format, options](const std::string& line) { return format.bytesOf(line, options); },
        nullptr};
    return files.Run(maker, io);
}

}  // namespace cli
