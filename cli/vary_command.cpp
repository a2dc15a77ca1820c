/*
 * Adds the vary subcommand with its options to the command line, then runs it in two passes over
 * the spooled input lines. The first pass tries a single variation step on each line and reports
 * the lines that have a problem; the second walks all the steps and prints them. Both passes share
 * one seed and one recipe, and standard output stays empty unless the first pass found no problem.
 * AddTo has to come before Run, which asks seedOption whether a seed was given.
 */
#include "cli/vary_command.h"

#include <ostream>

#include "cli/cli.h"
#include "cli/line_spool.h"
#include "cli/riff_lines.h"
#include "riffs/line_check.h"
#include "riffs/styles.h"
#include "riffs/tunings.h"
#include "riffs/variation.h"

namespace cli {
namespace {

// Why a line cannot be varied, as the end of a sentence.
std::string ProblemText(const riffs::VariationProblem& problem) {
    using Kind = riffs::VariationProblem::Kind;
    // There is no default case, so a compiler that checks enum switches can point out a kind added
    // later without a text.
    switch (problem.kind) {
        case Kind::NoChord:
            return "it has no chord to vary";
        case Kind::UnknownToken:
            return "token " + std::to_string(problem.token) + ", " +
                   riffs::QuotedExcerpt(problem.text) + ", is no riff token";
        case Kind::TooManyNotes:
            return "a line of classic tokens has at most " + std::to_string(riffs::kMaxNotes) +
                   " notes";
        case Kind::TooManyBars:
            return "a riff has at most " + std::to_string(riffs::kMostBarsOfALine) + " bars";
        case Kind::MisplacedBarLine:
            return "the bar line at token " + std::to_string(problem.token) +
                   " stands where no bar ends";
        case Kind::NothingToChange:
            return "no change of it stays playable (a lone palm-muted chord, say)";
    }
    // Reached only by a value that no case above matches; without this return, such a value would
    // run off the end of a function that must return a string.
    return "it cannot be varied";
}

}  // namespace

// The options are bound to this object's own fields and written when the app parses, so the object
// has to stay alive and in place from here until Run.
CLI::App* VaryCommand::AddTo(CLI::App& app) {
    command = app.add_subcommand(
        "vary",
        "Print variations of riff lines, as the window's \"Вариация\" makes them: for each "
        "line, --count riffs, each one change further than the one before (a root moved in the "
        "scale, a rhythm cell replaced, two chords swapped), numbered after the largest riff "
        "number of the lines; the seed used goes to standard error.");
    command
        ->add_option("--lines", linesSource,
                     "Text file of riff lines, one per line; - reads standard input")
        ->type_name("FILE")
        ->required();
    // The option itself is kept, not just its value: 0 is a valid seed, so the field alone cannot
    // tell "--seed 0" from no seed at all.
    seedOption = command
                     ->add_option("--seed", seed,
                                  "Seed of the changes, 0 to 4294967295 (default: the clock, in "
                                  "Unix seconds); the same seed gives the same variations")
                     ->type_name("S")
                     ->transform(WholeNumber(0, kLargestSeed));
    command
        ->add_option("--count", count,
                     "Variations of each line, 1 to " + std::to_string(riffs::kMostVariationSteps) +
                         " (default 1): the steps of one walk")
        ->type_name("N")
        ->transform(WholeNumber(1, riffs::kMostVariationSteps));
    CLI::Option* scale =
        command
            ->add_option("--scale", scaleName,
                         "The scale a moved root stays in, of --key: " + riffs::ScaleIds() +
                             " (default all: every note)")
            ->type_name("NAME")
            ->check(OneOf(riffs::FindScale, riffs::ScaleIds(), "scale"));
    // A key given without --scale is refused by the parser, through needs(scale) below. FindKey
    // gives an index, so the check turns it into a yes or no, with negative meaning unknown.
    command
        ->add_option("--key", keyName,
                     "Key note of --scale: " + riffs::KeyNames() +
                         " (flats such as Bb are taken too; default E)")
        ->type_name("NOTE")
        ->check(OneOf([](const std::string& name) { return riffs::FindKey(name) >= 0; },
                      riffs::KeyNames(), "key"))
        ->needs(scale);
    command
        ->add_option("--style", styleName,
                     "The style whose rhythm cells a riff in bars may take: " + riffs::StyleIds() +
                         " (default classic: only the riff's own)")
        ->type_name("NAME")
        ->check(OneOf(riffs::FindStyle, riffs::StyleIds(), "style"));
    command
        ->add_option("--tuning", tuningName,
                     "Tuning of the guitar: with every note, the open lowest string is the home "
                     "note of a riff without palm mutes, where new chugs go: " +
                         riffs::TuningIds() + " (default e-standard)")
        ->type_name("NAME")
        ->check(OneOf(riffs::FindTuning, riffs::TuningIds(), "tuning"));
    return command;
}

int VaryCommand::Run(const Invocation& io) const {
    LineSpool lines;
    const ReadLines read = ReadRiffLines(linesSource, io.in, io.err, lines);
    if (read.status != kExitOk) {
        return read.status;
    }
    // The highest number the output would reach, worked out in 64 bits so that the sum can pass
    // the 32-bit range and still be compared. With largest number 7, three lines and count 4 it is
    // 7 + 3 * 4 = 19, for the numbers 8 to 19.
    const std::int64_t last =
        static_cast<std::int64_t>(read.largest) + static_cast<std::int64_t>(lines.Count()) * count;
    if (last > kLargestRiffNumber) {
        message(io.err) << "the variations would be numbered up to " << last << ", above "
                        << kLargestRiffNumber << '\n';
        return kExitUsage;
    }
    const std::string sourceName = linesSource == "-" ? "standard input" : linesSource;
    // FindScale is dereferenced without a test because --scale was checked against the same
    // function. Defaults do not go through the option checks, so those in the header must be names
    // the lookups know.
    const riffs::VariationRecipe recipe{
        riffs::NotePool(*riffs::FindScale(scaleName), riffs::FindKey(keyName)),
        riffs::FindTuning(tuningName), riffs::FindStyle(styleName)};
    // The clock is read once, here, so that the trial pass, the printed seed and the final walks
    // all use the same value.
    const std::uint32_t used = seedOption->count() > 0 ? seed : io.clockSeconds();

    // Every line is found variable before anything is printed.
    bool variable = true;
    // The callback returns true after a problem too, so one run names all the lines that need
    // correcting instead of stopping at the first.
    lines.ForEach([&](const LineSpool::Line& line) {
        const riffs::VariationResult first = riffs::VaryRiff(line.text, 1, used, 1, recipe);
        if (first.problem) {
            message(io.err) << sourceName << ": line " << line.number
                            << ": cannot be varied: " << ProblemText(*first.problem) << '\n';
            variable = false;
        }
        return true;
    });
    if (!variable) {
        return kExitUsage;
    }
    // Goes to standard error to keep standard output purely riff lines, and lets a run seeded by
    // the clock be repeated with --seed.
    message(io.err) << "seed " << used << '\n';
    std::int32_t next = read.largest + 1;
    bool readerGone = false;
    bool written = true;
    lines.ForEach([&](const LineSpool::Line& line) {
        const riffs::VariationWalk walk =
            riffs::WalkVariations(line.text, next, used, count, recipe);
        for (const riffs::Variation& variation : walk.steps) {
            io.out << variation.line << '\n';
        }
        // Each line owns a block of count numbers, however many steps its walk holds. With largest
        // number 7 and count 3, the first line starts at 8 and the second at 11.
        next += count;
        // Flushing after each line brings a failed write to light here, and the false returned
        // ends the loop instead of varying the remaining lines for nobody.
        written = Flush(io.out, readerGone);
        return written;
    });
    if (!written) {
        // A reader that closed the pipe early gets no message, but the exit code still tells that
        // the output is incomplete.
        if (!readerGone) {
            message(io.err) << "could not write the variations to standard output\n";
        }
        return kExitWriteFailed;
    }
    return kExitOk;
}

}  // namespace cli
