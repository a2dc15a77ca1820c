// interop_write_samples <folder> [gp4|mid|musicxml]
//
// Writes a few files the way TOKS saves a riff, as Guitar Pro 4 song files
// (the default), MIDI files or MusicXML scores, so that independent readers can open them,
// plus folder/manifest.json naming each file and the riff line it was made
// from. The readers' tests derive what they expect from the riff line on
// their own, so the lines below are the only list of samples for both
// formats.
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "gp4/song_file.h"
#include "midi/midi_file.h"
#include "musicxml/musicxml_file.h"
#include "riffs/generator.h"
#include "riffs/notation.h"
#include "riffs/styles.h"
#include "riffs/tunings.h"
#include "saving/safe_writer.h"

namespace {

struct Sample {
    std::string_view line;
    std::string_view tuning;
    // The backing of a MIDI file: a drum feel's id (none when empty), and
    // the bass.
    std::string_view drums = {};
    bool bass = false;
};

// Between them these use every note name and every duration, the shortest
// riff and the longest one (eight whole notes fill the 32/4 measure), chords
// that cross a 4/4 bar line, two-digit frets (D and D# lie at frets 10 and
// 11, their fifths at 12 and 13), and a tuning of each kind besides
// standard: a lower one, and a drop tuning with its one-finger shape.
constexpr std::array<Sample, 6> kSamples = {{
    {"Riff3: E(1/4) G#(1/8) A(1) D#(1/2) ", "e-standard"},
    {"Riff1: C(1/8) ", "e-standard"},
    {"Riff8: E(1) F(1) F#(1) G(1) G#(1) A(1) A#(1) D#(1) ", "e-standard"},
    {"Riff4: B(1/2) C#(1/8) D(1/4) C(1) ", "e-standard"},
    {"Riff5: D(1/4) E(1/8) A#(1/2) C#(1) ", "drop-d"},
    {"Riff6: C(1/2) D#(1/4) E(1/8) B(1) ", "c-standard"},
}};

// Lines of the rhythm vocabulary, which the song file and the MIDI file
// write in bars of 4/4: a gallop, a punk bar, a syncopated bar with rests
// and a doom riff with a dotted half (the four pinned in tests/fixtures),
// then a riff that starts with a rest, holds chords over two bar lines in
// lengths no single value gives and ends mid-bar, a bar of sixteen chugs
// with an accented palm mute, rests counted and a bar line, and one with a
// sixteenth and a dotted eighth in a beat, rests in a row and palm mutes
// over a bar line.
constexpr std::array<Sample, 7> kGrooveSamples = {{
    {"Riff11: >E(1/8) E(1/16)PMx2 E(1/8)PM E(1/16)PMx2 >G(1/8) E(1/16)PMx2 >F(1/8) E(1/16)PMx2 ",
     "drop-d"},
    {"Riff12: E(1/8)PMx4 >A(1/8) A(1/8) >G(1/8) G(1/8) | ", "e-standard"},
    {"Riff13: E(1/16)PM R(1/16) E(1/16)PMx2 R(1/8) >F(1/8.) E(1/16)PM R(1/8) >A#(1/4) ",
     "c-standard"},
    {"Riff14: >E(1/2.) G(1/8) F#(1/4) A#(1/2.) R(1/8) ", "e-standard"},
    {"Riff15: R(1/8) >D(1)PM E(1/16)x3 C(1/2.) ", "e-standard"},
    {"Riff16: >E(1/16)PM E(1/16)PMx15 R(1/4)x2 >G(1/2) | ", "drop-c"},
    {"Riff17: E(1/16)PM >G(1/8.) R(1/16)x2 E(1/8)PM E(1/4)PM E(1/8)PMx2 | E(1/8)PMx2 R(1/8)x2 "
     ">A#(1/4.) R(1/8) ",
     "e-flat-standard"},
}};

// The band under a riff, in MIDI files only: each feel once, the bass under
// most, over a gallop, a punk bar, a doom riff, a bar of sixteen chugs and a
// classic riff that is no whole number of bars (its drums run on to its
// end, mid-bar).
constexpr std::array<Sample, 5> kBackingSamples = {{
    {"Riff21: >E(1/8) E(1/16)PMx2 E(1/8)PM E(1/16)PMx2 >G(1/8) E(1/16)PMx2 >F(1/8) E(1/16)PMx2 ",
     "drop-d", "gallop", true},
    {"Riff22: E(1/8)PMx4 >A(1/8) A(1/8) >G(1/8) G(1/8) | ", "e-standard", "d-beat", true},
    {"Riff23: >E(1/2.) G(1/8) F#(1/4) A#(1/2.) R(1/8) ", "e-standard", "half-time", true},
    {"Riff24: >E(1/16)PM E(1/16)PMx15 R(1/4)x2 >G(1/2) | ", "drop-c", "skank", false},
    {"Riff25: E(1/4) G#(1/8) A(1) D#(1/2) ", "e-standard", "rock", true},
}};

// A riff of each style counted in bars, as the generator makes it for a
// guitarist in drop D, E minor, two bars, from one second (the riffs pinned
// in tests/fixtures/styles, numbered from 31 here).
struct StyleSample {
    std::string line;
    std::string_view tuning;
};
std::vector<StyleSample> StyleSamples() {
    std::vector<StyleSample> samples;
    std::int32_t number = 31;
    for (const riffs::Style& style : riffs::kStyles) {
        if (!riffs::IsCountedInBars(style)) {
            continue;
        }
        riffs::RiffRecipe recipe;
        recipe.style = &style;
        recipe.bars = 2;
        recipe.pool = riffs::NotePool(*riffs::FindScale("natural-minor"), riffs::FindKey("E"));
        recipe.tuning = riffs::FindTuning("drop-d");
        samples.push_back({riffs::RiffLineOfRun(1'700'000'000, 1, number++, recipe), "drop-d"});
    }
    return samples;
}

std::string jsonString(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            default:
                if (static_cast<unsigned char>(c) < 0x20) {
                    char escaped[8];
                    std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
                    out += escaped;
                } else {
                    out += c;
                }
        }
    }
    out += '"';
    return out;
}

std::string utf8Of(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return {text.begin(), text.end()};
}

}  // namespace

int main(int argc, char** argv) {
    const std::string_view format = argc == 3 ? argv[2] : "gp4";
    if ((argc != 2 && argc != 3) || (format != "gp4" && format != "mid" && format != "musicxml")) {
        std::cerr << "usage: interop_write_samples <folder> [gp4|mid|musicxml]\n";
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        std::cerr << "cannot create " << folder << ": " << error.message() << '\n';
        return 1;
    }

    std::vector<Sample> samples(kSamples.begin(), kSamples.end());
    const std::vector<StyleSample> styled = StyleSamples();
    samples.insert(samples.end(), kGrooveSamples.begin(), kGrooveSamples.end());
    for (const StyleSample& sample : styled) {
        samples.push_back({sample.line, sample.tuning});
    }
    if (format == "mid") {
        samples.insert(samples.end(), kBackingSamples.begin(), kBackingSamples.end());
    }
    std::string manifest = "{\n  \"files\": [\n";
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const std::string line(samples[i].line);
        const riffs::Tuning& tuning = *riffs::FindTuning(samples[i].tuning);
        const std::string_view extension = format == "mid"        ? midi::kFileExtension
                                           : format == "musicxml" ? musicxml::kFileExtension
                                                                  : gp4::kFileExtension;
        const std::filesystem::path target =
            saving::TargetPath(folder / "sample", riffs::RiffNameOf(line), extension);
        const riffs::Backing backing{
            samples[i].drums.empty() ? nullptr : riffs::FindDrumFeel(samples[i].drums),
            samples[i].bass};
        const auto bytes =
            format == "mid"
                ? midi::MidiFileBytesOfLine(line, riffs::kQuartersPerMinute, tuning, backing)
            : format == "musicxml"
                ? musicxml::MusicXmlFileBytesOfLine(line, riffs::kQuartersPerMinute, tuning)
                : gp4::SongFileBytes(line, tuning);
        error = saving::WriteFileSafely(target, bytes);
        if (error) {
            std::cerr << "cannot write " << target << ": " << error.message() << '\n';
            return 1;
        }
        manifest += "    {\"path\": " + jsonString(utf8Of(target.filename())) +
                    ", \"riff\": " + jsonString(line) + ", \"tuning\": " + jsonString(tuning.id) +
                    ", \"strings\": [" +
                    [&tuning] {
                        std::string strings;
                        for (const int key : tuning.openStrings) {
                            strings += (strings.empty() ? "" : ", ") + std::to_string(key);
                        }
                        return strings;
                    }() +
                    "]" +
                    (format == "mid" ? ", \"drums\": " + jsonString(samples[i].drums) +
                                           ", \"bass\": " + (samples[i].bass ? "true" : "false")
                                     : "") +
                    ", \"size\": " + std::to_string(bytes.size()) + "}";
        manifest += i + 1 < samples.size() ? ",\n" : "\n";
    }
    manifest += "  ]\n}\n";

    std::ofstream out(folder / "manifest.json", std::ios::binary | std::ios::trunc);
    out << manifest;
    out.close();
    if (!out) {
        std::cerr << "cannot write " << (folder / "manifest.json") << '\n';
        return 1;
    }
    std::cout << "wrote " << samples.size() << " sample files and manifest.json to " << folder
              << '\n';
    return 0;
}
