#include "cli/export_command.h"

#include <algorithm>
#include <ostream>
#include <vector>

#include "cli/cli.h"
#include "formats/formats.h"
#include "riffs/beats.h"

namespace cli {
namespace {

// One field of each format that `keep` keeps, in the table's order.
template <typename Keep, typename Field>
std::vector<std::string> FieldsOf(Keep keep, Field field) {
    std::vector<std::string> fields;
    for (const formats::Format& format : formats::All()) {
        if (keep(format)) {
            fields.emplace_back(field(format));
        }
    }
    return fields;
}

bool TakesTempo(const formats::Format& format) {
    return format.takesTempo;
}
bool KeepsItsTempo(const formats::Format& format) {
    return !format.takesTempo;
}
bool TakesTuning(const formats::Format& format) {
    return format.takesTuning;
}
bool Every(const formats::Format&) {
    return true;
}
std::string_view IdOf(const formats::Format& format) {
    return format.id;
}
std::string_view ShortFilesOf(const formats::Format& format) {
    return format.shortFiles;
}

// "Write each riff as the Guitar Pro 4 file PATH(RiffK).gp4, the MIDI file
// PATH(RiffK).mid with --format mid, or ..."
std::string Description() {
    const std::vector<std::string> files = FieldsOf(Every, [](const formats::Format& format) {
        return std::string(format.oneFile) + " PATH(RiffK)" + std::string(format.extension) +
               (&format == &formats::Default() ? "" : " with --format " + std::string(format.id));
    });
    return "Write each riff as " + Listed(files, "or", true) +
           ", and print the paths written. The riffs are generated as by the riffs command, or "
           "read from --lines.";
}

// "gp4: Guitar Pro 4 song files (default); mid: ..."
std::string FormatHelp() {
    std::string help;
    for (const formats::Format& format : formats::All()) {
        help += (help.empty() ? "" : "; ") + std::string(format.id) + ": " +
                std::string(format.files) + (&format == &formats::Default() ? " (default)" : "");
    }
    return help;
}

std::string TempoHelp() {
    const std::vector<std::string> keeping = FieldsOf(KeepsItsTempo, ShortFilesOf);
    return "Tempo of the " + Listed(FieldsOf(TakesTempo, ShortFilesOf), "and") +
           " in quarter notes per minute, 30 to 300 (default 120)" +
           (keeping.empty() ? std::string()
                            : "; " + Listed(keeping, "and") + " always keep " +
                                  std::to_string(riffs::kQuartersPerMinute));
}

// What the tuning decides, the formats whose same part it decides named
// together: "the song files' and scores' frets and the MIDI files' notes".
std::string TunedParts() {
    std::vector<std::string_view> parts;
    for (const formats::Format& format : formats::All()) {
        if (format.takesTuning &&
            std::find(parts.begin(), parts.end(), format.tunedPart) == parts.end()) {
            parts.push_back(format.tunedPart);
        }
    }
    std::vector<std::string> phrases;
    for (const std::string_view part : parts) {
        const std::vector<std::string> whose = FieldsOf(
            [part](const formats::Format& format) {
                return format.takesTuning && format.tunedPart == part;
            },
            [](const formats::Format& format) { return format.tunedFiles; });
        phrases.push_back("the " + Listed(whose, "and") + " " + std::string(part));
    }
    return Listed(phrases, "and");
}

// "--tempo is for MIDI files and MusicXML scores (--format mid or musicxml)"
template <typename Takes>
std::string OptionIsFor(const std::string& option, Takes takes) {
    return option + " is for " + Listed(FieldsOf(takes, ShortFilesOf), "and") + " (--format " +
           Listed(FieldsOf(takes, IdOf), "or") + ")";
}

}  // namespace

std::string ExportFormatNames() {
    return Listed(FieldsOf(Every, [](const formats::Format& format) { return format.name; }), "or");
}

CLI::App* ExportCommand::AddTo(CLI::App& app) {
    files.AddTo(app, "export", Description());
    formatName = std::string(formats::Default().id);
    files.command->add_option("--format", formatName, FormatHelp())
        ->type_name("FORMAT")
        ->check(CLI::IsMember(FieldsOf(Every, IdOf)));
    if (!FieldsOf(TakesTempo, IdOf).empty()) {
        tempoOption = files.command->add_option("--tempo", tempo, TempoHelp())
                          ->type_name("BPM")
                          ->transform(WholeNumber(riffs::kSlowestTempo, riffs::kFastestTempo));
    }
    if (!FieldsOf(TakesTuning, IdOf).empty()) {
        tuningOption = AddTuningOption(*files.command, tuningName, TunedParts() + " are for");
    }
    return files.command;
}

int ExportCommand::Run(const Invocation& io) const {
    const formats::Format& format = *formats::Find(formatName);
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
    const formats::FileOptions options{tempo, riffs::FindTuning(tuningName)};
    const FileMaker maker{
        format.extension,
        [&format, options](const std::string& line) { return format.bytesOf(line, options); },
        nullptr};
    return files.Run(maker, io);
}

}  // namespace cli
