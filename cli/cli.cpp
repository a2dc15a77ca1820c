/*
 * Turns a command line into one subcommand run and an exit status. Command objects first add their
 * options to the CLI11 parser, parsing then fills them, and the subcommand that was named runs
 * with the streams and clock bundled in an Invocation. Errors from parsing end in status 2, and a
 * standard exception out of a running command ends in status 1.
 */
#include "cli/cli.h"

#include <exception>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "cli/command_line.h"
#include "cli/export_command.h"
#include "cli/library_command.h"
#include "cli/render_command.h"
#include "cli/riffs_command.h"
#include "cli/vary_command.h"
#include "formats/formats.h"

#ifndef TOKS_VERSION
#error "TOKS_VERSION must be defined by the build"
#endif

namespace cli {

int RunCli(int argc, const char* const* argv, std::istream& in, std::ostream& out,
           std::ostream& err, std::function<std::uint32_t()> clockSeconds) {
    CLI::App app{"Invents guitar riffs at random and saves them as " + ExportFormatNames() +
                     " files, or as audio; varies riffs, and keeps them in the riff library "
                     "the window keeps them in.",
                 std::string(kProgram)};
    app.set_version_flag("--version", std::string(kProgram) + " " + TOKS_VERSION);
    // At most one command; a missing one is reported after parsing, so that
    // an unknown word or option is named rather than reported as a missing
    // command.
    app.require_subcommand(0, 1);
    app.footer(
        "Exit status: 0 on success, 1 when a file could not be written (or the library just "
        "now), 2 for a bad command line, bad riff lines, no usable SoundFont or a library file "
        "that is no library to use.");

    // Each command adds its options, and runs once they are parsed; a new
    // one is a pair of those and a line here.
    RiffsCommand riffs;
    ExportCommand exporting;
    RenderCommand rendering;
    VaryCommand varying;
    LibraryCommand library;
    struct Command {
        CLI::App* parsed;
        std::function<int(const Invocation&)> run;
    };
    // The lambdas hold references to the command objects above, so those must outlive this table.
    // AddTo runs while the list is built, hence before parsing.
    const std::vector<Command> commands = {
        {riffs.AddTo(app), [&riffs](const Invocation& io) { return riffs.Run(io); }},
        {exporting.AddTo(app), [&exporting](const Invocation& io) { return exporting.Run(io); }},
        {rendering.AddTo(app), [&rendering](const Invocation& io) { return rendering.Run(io); }},
        {varying.AddTo(app), [&varying](const Invocation& io) { return varying.Run(io); }},
        {library.AddTo(app), [&library](const Invocation& io) { return library.Run(io); }},
    };

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        // CLI11 throws for these two as well, with exit code 0, and app.exit prints their text.
        // Real errors are printed below instead, to carry the program's prefix and status.
        if (error.get_exit_code() == 0) {  // --help or --version
            return app.exit(error, out, err);
        }
        message(err) << error.what() << '\n';
        return kExitUsage;
    }

    const Invocation io{in, out, err, clockSeconds};
    std::vector<std::string> names;
    for (const Command& command : commands) {
        if (command.parsed->parsed()) {
            try {
                return command.run(io);
            } catch (const std::exception& failure) {
                // StopGenerating is not a std::exception, so this handler does not stop it; a
                // command has to catch it itself.
                message(err) << failure.what() << '\n';
                return kExitWriteFailed;
            }
        }
        names.push_back(command.parsed->get_name());
    }
    // Reached when no command was parsed, so the loop has gathered the full list of names.
    message(err) << "a command is required: " << formats::EnglishList(names, "or")
                 << " (see --help)\n";
    return kExitUsage;
}

}  // namespace cli
