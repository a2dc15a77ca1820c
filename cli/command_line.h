// What the subcommands of toks-cli share: how a run reads and writes, the
// checks of numbers and names, the options of a generated batch, and the
// standard output's end.
#pragma once

#include <csignal>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include <CLI/CLI.hpp>

#include "riffs/generator.h"
#include "riffs/styles.h"
#include "riffs/tunings.h"

namespace cli {

inline constexpr std::string_view kProgram = "toks-cli";
inline constexpr std::int64_t kLargestRiffNumber = std::numeric_limits<std::int32_t>::max();
inline constexpr std::uint64_t kLargestSeed = std::numeric_limits<std::uint32_t>::max();

// What one run of the program reads from, writes to and asks the time of.
struct Invocation {
    std::istream& in;
    std::ostream& out;
    std::ostream& err;
    // Gives the seed when the command line has none.
    const std::function<std::uint32_t()>& clockSeconds;
};

// Arguments and paths are UTF-8 text (on Windows the program's arguments are
// made so, see main.cpp); a path is built from and shown as UTF-8, so names
// in any script work on every system.
std::filesystem::path PathOf(const std::string& utf8);
std::string Shown(const std::filesystem::path& path);

// A one-line message on the error stream, prefixed with the program name.
std::ostream& message(std::ostream& err);

// A whole decimal number from `lowest` to `highest`, leading zeros allowed.
CLI::Validator WholeNumber(std::uint64_t lowest, std::uint64_t highest);

// A check that a name is one of a table's ids, naming them all when not.
template <typename Find>
CLI::Validator OneOf(Find find, const std::string& ids, const std::string& what) {
    return CLI::Validator(
        [find, ids, what](std::string& text) -> std::string {
            return find(text) ? std::string()
                              : "unknown " + what + " \"" + text + "\"; one of: " + ids;
        },
        "", what);
}

// --tuning: the tuning whose frets and sounds a riff is written with, for
// `what` ("that plays the riffs").
CLI::Option* AddTuningOption(CLI::App& command, std::string& tuningName, const std::string& what);

// --drums: the drums under the riff in one of the feels, for render's take
// and export's MIDI files; `what` begins the help ("The drums of --backing").
CLI::Option* AddDrumsOption(CLI::App& command, std::string& feelName, const std::string& what);

// A generated batch: riff i (from 0) is drawn after reseeding with seed + i
// and numbered first + i, one riff at a time, so a large batch is never held
// in memory.
struct Batch {
    const riffs::Style* style = &riffs::ClassicStyle();
    int notes = riffs::kMaxNotes;    // the classic style's length
    int bars = riffs::kDefaultBars;  // every other style's
    int count = 8;
    std::uint32_t seed = 0;
    std::int32_t first = 1;
    // With --riff: only that riff of the run (from 1), made as the run makes
    // it; 0 for the whole run.
    std::int32_t only = 0;
    // The notes the roots are drawn from: all twelve unless --key and
    // --scale narrow them.
    riffs::NotePool pool;
    // The guitar the riffs are made for: with all twelve notes, a style's
    // chugs are on its open lowest string.
    const riffs::Tuning* tuning = &riffs::StandardTuning();

    riffs::RiffRecipe Recipe() const;
};

void ForEachRiffLine(const Batch& batch, const std::function<void(const std::string&)>& take);

// The options that describe a generated batch, shared by the commands that
// generate riffs.
struct BatchOptions {
    Batch batch;
    CLI::Option* notes = nullptr;
    CLI::Option* count = nullptr;
    CLI::Option* seed = nullptr;
    CLI::Option* first = nullptr;
    CLI::Option* only = nullptr;
    std::string keyName = "E";
    std::string scaleName = "all";
    CLI::Option* key = nullptr;
    CLI::Option* scale = nullptr;
    std::string styleName = std::string(riffs::ClassicStyle().id);
    CLI::Option* style = nullptr;
    CLI::Option* bars = nullptr;
    // The command's --tuning, when it has one: the guitar the riffs are made
    // for.
    const std::string* tuningName = nullptr;

    void AddTo(CLI::App& command);

    // The checks that span options; an empty string when all is well.
    std::string Problem() const;

    // Whether the riffs are made in a style counted in bars.
    bool InBars() const;

    // Resolves the seed from the clock when none was given, and reports the
    // seed used so the batch can be made again.
    Batch Resolve(const std::function<std::uint32_t()>& clockSeconds, std::ostream& err) const;
};

// Thrown from inside a riff loop to leave it once the output has failed.
struct StopGenerating {};

// How often a long run checks that its output still goes somewhere: a
// standard output that fails (a full disk, a closed pipe) stops the run
// within this many lines instead of running to the end for nothing.
inline constexpr int kLinesBetweenChecks = 1024;

// Flushes the standard output; false when it failed. A reader that went
// away (`toks-cli riffs | head`) is no error worth a message, but the run
// stops with status 1 all the same: `readerGone` tells which it was.
bool Flush(std::ostream& out, bool& readerGone);

}  // namespace cli
