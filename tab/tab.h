// A riff as guitar tablature: where each power chord stands, and the plain
// text guitarists paste into forums. Read from the same beats as every other
// format; the window's drawn tab and the text share this layout. A riff in
// bars (a line of the rhythm vocabulary) shows its rests, dotted lengths,
// accents and palm mutes, its sixteenths two columns apart.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "riffs/beats.h"

namespace tab {

inline constexpr int kStrings = 6;

// The names of a tuning's strings from the highest, as tab is read: e B G D
// A E in standard tuning, eb Bb Gb Db Ab Eb in E flat standard. The highest
// string's name is in lower case; names are spelled as guitarists spell the
// tuning (riffs::OpenStringName), padded with blanks to one width.
std::array<std::string, kStrings> StringNames(const riffs::Tuning& tuning);
// Text columns per eighth note: room for a two-digit fret and a dash, so a
// chord's width is proportional to its duration (a whole note is 24).
inline constexpr int kColumnsPerEighth = 3;
// In a riff in bars, text columns per sixteenth: two, a fret and a dash, as
// tab writes chugs ("0-0-0-0-"); three where a chord of a sixteenth has a
// two-digit fret, which two would run into the next.
inline constexpr int kColumnsPerSixteenth = 2;
inline constexpr int kWideColumnsPerSixteenth = 3;

// One chord, or rest, of the tab.
struct TabChord {
    std::int64_t startTick = 0;
    std::int64_t lengthTicks = 0;
    int column = 0;  // where it starts, in text columns from the first chord
    int width = 0;   // text columns up to the next chord
    // Fret per string, highest first; -1 where the string is not played.
    std::array<int, kStrings> frets{-1, -1, -1, -1, -1, -1};
    // The duration's mark: W whole, H half, Q quarter, E eighth, S sixteenth.
    char duration = 'S';
    bool dotted = false;  // half as long again
    bool rest = false;    // strikes no string
    bool accent = false;
    bool palmMute = false;

    friend bool operator==(const TabChord&, const TabChord&) = default;
};

// A palm-muted passage: from a muted chord over the rests after it while
// the next chord is muted too, to its last muted chord (indices in
// TabLayout::chords).
struct PalmMutePassage {
    std::size_t first = 0;
    std::size_t last = 0;

    friend bool operator==(const PalmMutePassage&, const PalmMutePassage&) = default;
};

// A chord held over a bar line: tab shows it again where the bar begins,
// its frets in parentheses, so the bar does not read as a rest.
struct HeldChord {
    std::size_t chord = 0;  // index in TabLayout::chords
    int bar = 0;            // the bar it goes on into, from 0
    int column = 0;         // where that bar starts, in text columns
    std::int64_t tick = 0;  // and in ticks

    friend bool operator==(const HeldChord&, const HeldChord&) = default;
};

// Text columns of a 4/4 bar (eight eighths), and the longest a line of
// text tab may be: three bars with their bar lines after one-letter string
// names, two and the riff's last (shorter) bar after two-letter ones.
inline constexpr int kBarColumns = 8 * kColumnsPerEighth;
inline constexpr int kMostColumns = 80;
inline constexpr std::int64_t kTicksPerBar = 4 * riffs::kTicksPerQuarter;

struct TabLayout {
    std::vector<TabChord> chords;  // and rests
    std::vector<HeldChord> held;   // in the order of the bars
    std::vector<PalmMutePassage> palmMutes;
    int width = 0;           // text columns of all beats
    std::int64_t ticks = 0;  // the riff's length
    bool inBars = false;     // a riff of the rhythm vocabulary
    // Text columns of a 4/4 bar: kBarColumns, or in a riff in bars sixteen
    // sixteenths (32, or 48 when they are three columns wide).
    int barColumns = kBarColumns;
};

// The tab of the beats, read for the tuning: each chord's root on the
// lowest string, fifth and octave on the next two (riffs::PowerChordFrets);
// a rest takes its time and columns and strikes no string (no frets). The
// beats of a riff in bars are spaced by the sixteenth, every length exactly
// its columns, so bar lines fall where bars end.
TabLayout LayoutOf(std::span<const riffs::Beat> beats,
                   const riffs::Tuning& tuning = riffs::StandardTuning(), bool inBars = false);
// The tab of a line as read.
TabLayout LayoutOf(const riffs::RiffBeats& riff,
                   const riffs::Tuning& tuning = riffs::StandardTuning());

// The tab of a riff line as text: the line itself, then the staff: a line of
// duration marks and the six strings from e to E, each "X|-" ... "|", with a
// bar line "|-" after every 4/4 bar. A chord held over a bar line shows its
// frets again in parentheses at the next bar's start, over that bar's first
// dash ("|(7)--"). A staff that would be longer than kMostColumns goes on
// below, after an empty line, marks and strings again. Lines end in "\n".
// In any tuning but standard, the strings carry its names and a line
// "Tuning: D A D G B E" (lowest string first) and an empty line come first.
// A riff in bars has a line of ">" over its accented chords above the
// marks when it has any, marks a dotted length with a dot ("Q."), a rest
// with its mark in lower case ("e" an eighth's rest, "q." a dotted
// quarter's), and has a line "PM---" over each palm-muted passage between
// the marks and the strings, "PM" again where a passage goes on below.
std::string TabText(std::string_view riffLine,
                    const riffs::Tuning& tuning = riffs::StandardTuning());

// The line naming a tuning's strings, "Tuning: D A D G B E\n" (lowest string
// first); empty for standard tuning.
std::string TuningLine(const riffs::Tuning& tuning);

// The tab of one riff line without the tuning's line.
std::string TabBlock(std::string_view riffLine,
                     const riffs::Tuning& tuning = riffs::StandardTuning());

// The blocks of several lines, one empty line between two, the tuning's line
// once above them all.
std::string TabText(const std::vector<std::string>& riffLines,
                    const riffs::Tuning& tuning = riffs::StandardTuning());

}  // namespace tab
