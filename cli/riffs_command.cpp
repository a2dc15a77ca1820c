#include "cli/riffs_command.h"

#include <ostream>

#include "cli/cli.h"
#include "tab/tab.h"

namespace cli {
namespace {

// Each riff as its line, or, given a tuning, as a block of guitar tab in it
// (the blocks one empty line apart).
int PrintRiffs(const Batch& batch, const riffs::Tuning* tabTuning, std::ostream& out,
               std::ostream& err) {
    int sinceCheck = 0;
    bool readerGone = false;
    bool first = true;
    try {
        ForEachRiffLine(batch, [&](const std::string& line) {
            if (tabTuning == nullptr) {
                out << line << '\n';
            } else {
                // As tab::TabText of all the lines: the tuning's line once,
                // then the blocks one empty line apart.
                const std::string heading = first ? tab::TuningLine(*tabTuning) : std::string();
                out << heading << (first && heading.empty() ? "" : "\n")
                    << tab::TabBlock(line, *tabTuning);
                first = false;
            }
            if (++sinceCheck == kLinesBetweenChecks) {
                sinceCheck = 0;
                if (!Flush(out, readerGone)) {
                    throw StopGenerating{};
                }
            }
        });
    } catch (const StopGenerating&) {
    }
    if (!Flush(out, readerGone)) {
        if (!readerGone) {
            message(err) << "could not write the riffs to standard output\n";
        }
        return kExitWriteFailed;
    }
    return kExitOk;
}

}  // namespace

CLI::App* RiffsCommand::AddTo(CLI::App& app) {
    command = app.add_subcommand(
        "riffs",
        "Print riff lines to standard output, one per line, and the seed used to standard "
        "error.");
    options.AddTo(*command);
    command
        ->add_option("--format", format,
                     "lines: one riff line each (default); tab: each riff as plain-text guitar "
                     "tab, headed by its line")
        ->type_name("FORMAT")
        ->check(CLI::IsMember({"lines", "tab"}));
    tuning = AddTuningOption(*command, tuningName,
                             "the tab is for (with --format tab), and the riffs of a style "
                             "are made for");
    options.tuningName = &tuningName;
    return command;
}

int RiffsCommand::Run(const Invocation& io) const {
    if (const std::string problem = options.Problem(); !problem.empty()) {
        message(io.err) << problem << '\n';
        return kExitUsage;
    }
    const bool asTab = format == "tab";
    // A style chugs on the tuning's open lowest string when no scale names
    // a key; a classic line is the same in any tuning.
    if (!asTab && !options.InBars() && tuning->count() > 0) {
        message(io.err) << "--tuning is for --format tab and for riffs in a style (--style): a "
                           "classic riff line names the notes heard and reads the same in any "
                           "tuning\n";
        return kExitUsage;
    }
    return PrintRiffs(options.Resolve(io.clockSeconds, io.err),
                      asTab ? riffs::FindTuning(tuningName) : nullptr, io.out, io.err);
}

}  // namespace cli
