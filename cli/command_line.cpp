/*
 * Holds the pieces the subcommands build on: UTF-8 paths, prefixed messages, validators, and the
 * options of a batch of riffs. BatchOptions goes through three steps: AddTo binds its fields to
 * the parser, Problem checks combinations after parsing, and Resolve turns names into table
 * entries and settles the seed. The resulting Batch then drives ForEachRiffLine. Flush and
 * NoteReaderGone share one flag that tells a vanished reader from other output failures.
 */
#include "cli/command_line.h"

#include <algorithm>
#include <ostream>
#include <vector>

#include "cli/cli.h"
#include "formats/formats.h"
#include "riffs/backing.h"

namespace cli {
namespace {

// A volatile sig_atomic_t is what a signal handler may portably write. Nothing here sets it back
// to 0.
volatile std::sig_atomic_t readerGoneNoted = 0;

}  // namespace

void NoteReaderGone() {
    readerGoneNoted = 1;
}

// The char8_t string marks the bytes as UTF-8; a plain std::string would be read in the system's
// narrow encoding, which on Windows is often another one.
std::filesystem::path PathOf(const std::string& utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string Shown(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

// Returns the stream so the caller can go on writing, and the caller ends the line.
std::ostream& message(std::ostream& err) {
    return err << kProgram << ": ";
}

// Left alone, CLI11 reads numbers with strtoll in base 0, so it would take
// "0x10", "010" as octal, "+5", " 5", and "-3" for a count; this check lets
// only digits through, drops leading zeros so the conversion that follows
// reads plain decimal, and checks the range so the conversion cannot fail.
CLI::Validator WholeNumber(std::uint64_t lowest, std::uint64_t highest) {
    // The check rewrites its text, so attach it with transform(): CLI11's check() works on a copy
    // and would lose the cleaned digits.
    return CLI::Validator(
        [lowest, highest](std::string& text) -> std::string {
            const std::string wanted = "must be a whole number from " + std::to_string(lowest) +
                                       " to " + std::to_string(highest) + ", not \"" + text + "\"";
            // all_of is true for an empty string, so that case needs its own test.
            if (text.empty() || !std::all_of(text.begin(), text.end(),
                                             [](char c) { return c >= '0' && c <= '9'; })) {
                return wanted;
            }
            // "010" becomes "10"; "000" has no significant digit and becomes "0".
            const std::size_t significant = text.find_first_not_of('0');
            const std::string digits =
                significant == std::string::npos ? "0" : text.substr(significant);
            // Twenty digits may already overflow 64 bits; no limit here has
            // more than ten.
            if (digits.size() > 19) {
                // Nineteen digits are at most 9999999999999999999, which fits in 64 unsigned bits,
                // so stoull cannot throw.
                return wanted;
            }
            const std::uint64_t value = std::stoull(digits);
            if (value < lowest || value > highest) {
                return wanted;
            }
            text = digits;
            return {};
        },
        "", "whole number");
}

// The option writes into tuningName during parsing, so the string must live until then. It keeps
// the name, which is looked up again when the batch is resolved.
CLI::Option* AddTuningOption(CLI::App& command, std::string& tuningName, const std::string& what) {
    return command
        .add_option("--tuning", tuningName,
                    "Tuning of the guitar " + what + ": " + riffs::TuningIds() +
                        " (default e-standard). A riff line names the notes heard, so the "
                        "frets follow the tuning")
        ->type_name("NAME")
        ->check(OneOf(riffs::FindTuning, riffs::TuningIds(), "tuning"));
}

CLI::Option* AddDrumsOption(CLI::App& command, std::string& feelName, const std::string& what) {
    std::string feels;
    for (const riffs::DrumFeel& feel : riffs::kDrumFeels) {
        feels += (feels.empty() ? "" : "; ") + std::string(feel.id) + " (" +
                 std::string(feel.description) + ")";
    }
    return command.add_option("--drums", feelName, what + " in a feel: " + feels)
        ->type_name("FEEL")
        ->check(OneOf(riffs::FindDrumFeel, riffs::DrumFeelIds(), "drum feel"));
}

// Seed, numbering and count stay out of the recipe, since the generator takes them as separate
// arguments.
riffs::RiffRecipe Batch::Recipe() const {
    riffs::RiffRecipe recipe;
    recipe.style = style;
    recipe.notes = notes;
    recipe.bars = bars;
    recipe.pool = pool;
    recipe.tuning = tuning;
    return recipe;
}

// A riff chosen with --riff wins over count. It is counted from 1 within the run: with first 5 and
// only 3 it is number 7. The callback may throw StopGenerating to leave the loop.
void ForEachRiffLine(const Batch& batch, const std::function<void(const std::string&)>& take) {
    if (batch.only > 0) {
        take(riffs::RiffLineOfRun(batch.seed, batch.only, batch.first, batch.Recipe()));
        return;
    }
    riffs::ForEachRiffLine(batch.seed, batch.count, batch.first, batch.Recipe(), take);
}

namespace {

// "classic: every chord ... (the default); gallop: ..."
std::string StyleHelp() {
    std::string help;
    for (const riffs::Style& style : riffs::kStyles) {
        // The default is recognised by address, so the loop must take styles by reference; a copy
        // would never match.
        help += (help.empty() ? "" : "; ") + std::string(style.id) + ": " +
                std::string(style.description) +
                (&style == &riffs::ClassicStyle() ? " (default)" : "");
    }
    return help;
}

// The styles whose riffs are counted in bars, as --style takes them:
// "--style gallop, punk, thrash, syncopated or doom".
std::string StylesInBars() {
    std::vector<std::string> ids;
    for (const riffs::Style& style : riffs::kStyles) {
        if (riffs::IsCountedInBars(style)) {
            ids.emplace_back(style.id);
        }
    }
    return "--style " + formats::EnglishList(ids, "or");
}

std::string BarCounts() {
    std::vector<std::string> counts;
    for (const int bars : riffs::kBarCounts) {
        counts.push_back(std::to_string(bars));
    }
    return formats::EnglishList(counts, "or");
}

// A bar count offered, as a whole number is read.
CLI::Validator BarCount() {
    // The last entry of kBarCounts serves as the upper limit, so the largest count must stay last.
    const CLI::Validator whole = WholeNumber(1, riffs::kBarCounts.back());
    return CLI::Validator(
        [whole](std::string& text) -> std::string {
            // The whole-number check strips zeros from text ("04" becomes "4"), so the original is
            // kept for the message. stoi runs only once that check has passed.
            const std::string given = text;
            if (!whole(text).empty() || !riffs::IsBarCount(std::stoi(text))) {
                return "must be " + BarCounts() + ", not \"" + given + "\"";
            }
            return {};
        },
        "", "bar count");
}

}  // namespace

// CLI11 keeps references to these fields, so the object must not move or be copied between this
// call and parsing. The option pointers are kept to ask later whether an option was typed. Order
// matters too: count must exist before only excludes it, and scale before key needs it.
void BatchOptions::AddTo(CLI::App& command) {
    style = command
                .add_option("--style", styleName,
                            "How the riffs are made: " + StyleHelp() +
                                ". In every style but classic a riff is --bars whole 4/4 bars")
                ->type_name("NAME")
                ->check(OneOf(riffs::FindStyle, riffs::StyleIds(), "style"));
    notes = command
                .add_option("--notes", batch.notes,
                            "Notes per riff in the classic style (1 to 8, default 8)")
                ->type_name("N")
                ->transform(WholeNumber(riffs::kMinNotes, riffs::kMaxNotes));
    bars = command
               .add_option("--bars", batch.bars,
                           "Whole 4/4 bars per riff in a style other than classic: " + BarCounts() +
                               " (default " + std::to_string(riffs::kDefaultBars) + ")")
               ->type_name("N")
               ->transform(BarCount());
    count = command.add_option("--count", batch.count, "Number of riffs (default 8)")
                ->type_name("C")
                ->transform(WholeNumber(1, kLargestRiffNumber));
    seed = command
               .add_option("--seed", batch.seed,
                           "Seed of the first riff, 0 to 4294967295 (default: the clock, "
                           "in Unix seconds). Riff i takes its notes from seed S + i - 1; in "
                           "the classic style it carries its durations on from the riffs "
                           "before it, in any other it is made from its seed alone. --riff i "
                           "makes it again alone")
               ->type_name("S")
               ->transform(WholeNumber(0, kLargestSeed));
    first = command.add_option("--first", batch.first, "Number of the first riff (default 1)")
                ->type_name("K")
                ->transform(WholeNumber(1, kLargestRiffNumber));
    // The range starts at 1, which leaves 0 free to mean the whole run.
    only = command
               .add_option("--riff", batch.only,
                           "Make only riff I of the run (from 1), exactly as the whole run "
                           "makes it and with its name; instead of --count")
               ->type_name("I")
               ->transform(WholeNumber(1, kLargestRiffNumber))
               ->excludes(count);
    scale = command
                .add_option("--scale", scaleName,
                            "Draw the roots from a scale of --key only: " + riffs::ScaleIds() +
                                " (default all: every note, the riffs of older versions)")
                ->type_name("NAME")
                ->check(OneOf(riffs::FindScale, riffs::ScaleIds(), "scale"));
    // FindKey gives an index, negative when unknown, so it is compared with 0 here; used directly
    // as a truth value, index 0 would be refused and a negative one accepted.
    key = command
              .add_option("--key", keyName,
                          "Key note of --scale: " + riffs::KeyNames() +
                              " (flats such as Bb are taken too; default E)")
              ->type_name("NOTE")
              ->check(OneOf([](const std::string& name) { return riffs::FindKey(name) >= 0; },
                            riffs::KeyNames(), "key"))
              ->needs(scale);
}

// The lookup is dereferenced unchecked: the name is either the classic default or one the --style
// check let through. Call this after parsing.
bool BatchOptions::InBars() const {
    return riffs::IsCountedInBars(*riffs::FindStyle(styleName));
}

std::string BatchOptions::Problem() const {
    // Asks whether the option was typed, not what it holds, so even --notes 8, the default, is
    // refused with a style in bars.
    if (InBars() && notes->count() > 0) {
        return "--notes is for the classic style: a " + styleName +
               " riff is counted in bars (--bars " + BarCounts() + ")";
    }
    if (!InBars() && bars->count() > 0) {
        return "--bars is for a style counted in bars (" + StylesInBars() +
               "): a classic riff is counted in notes (--notes)";
    }
    const bool alone = batch.only > 0;
    // Summed in 64 bits because the 32-bit sum could overflow. First 2147483640 with count 8 ends
    // exactly on the limit, 2147483647; count 9 is refused.
    const std::int64_t last = static_cast<std::int64_t>(batch.first) +
                              static_cast<std::int64_t>(alone ? batch.only : batch.count) - 1;
    if (last > kLargestRiffNumber) {
        return "--first " + std::to_string(batch.first) +
               (alone ? " with --riff " + std::to_string(batch.only)
                      : " with --count " + std::to_string(batch.count)) +
               " would number the last riff " + std::to_string(last) + ", above " +
               std::to_string(kLargestRiffNumber);
    }
    return {};
}

Batch BatchOptions::Resolve(const std::function<std::uint32_t()>& clockSeconds,
                            std::ostream& err) const {
    // Works on a copy, so the parsed options stay as they were.
    Batch resolved = batch;
    resolved.style = riffs::FindStyle(styleName);
    resolved.pool = riffs::NotePool(*riffs::FindScale(scaleName), riffs::FindKey(keyName));
    // Without a --tuning option the batch keeps its standard tuning.
    if (tuningName != nullptr) {
        resolved.tuning = riffs::FindTuning(*tuningName);
    }
    // Tests for the option rather than the value, so a typed --seed 0 is used as given.
    if (seed->count() == 0) {
        resolved.seed = clockSeconds();
    }
    message(err) << "seed " << resolved.seed << '\n';
    return resolved;
}

bool Flush(std::ostream& out, bool& readerGone) {
    if (out.flush()) {
        return true;
    }
    // Read after the flush, since the failing write may itself raise the signal. Once true,
    // readerGone stays true over later calls.
    readerGone = readerGone || readerGoneNoted != 0;
    return false;
}

}  // namespace cli
