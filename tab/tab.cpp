#include "tab/tab.h"

#include <algorithm>
#include <optional>

namespace tab {
namespace {

constexpr std::int64_t kTicksPerEighth = riffs::kTicksPerQuarter / 2;

// The mark of a classic length; anything shorter than an eighth, as the
// song file's reader takes it, is a sixteenth.
char DurationMark(std::int64_t ticks) {
    // The division drops the remainder, so anything shorter than an eighth gives 0 and takes the
    // default mark.
    switch (ticks / kTicksPerEighth) {
        case 8:
            return 'W';
        case 4:
            return 'H';
        case 2:
            return 'Q';
        case 1:
            return 'E';
        default:
            return 'S';
    }
}

// The string index, from the highest, of the lowest three strings.
constexpr int kLowest = 5;
constexpr int kSecond = 4;
constexpr int kThird = 3;

// The result points into the given text, which must outlive it.
std::string_view WithoutTrailingBlanks(std::string_view text) {
    const std::size_t end = text.find_last_not_of(' ');
    return end == std::string_view::npos ? std::string_view() : text.substr(0, end + 1);
}

// The mark of a length of the rhythm vocabulary, and whether it is dotted.
struct Mark {
    char duration;
    bool dotted;
};
Mark MarkOf(std::int64_t ticks) {
    for (const std::int64_t dottedEighths : {12, 6, 3}) {
        if (ticks * 2 == dottedEighths * kTicksPerEighth) {
            return {DurationMark(ticks * 2 / 3), true};
        }
    }
    return {DurationMark(ticks), false};
}

// A riff line, broken at its blanks into lines of at most kMostColumns, each
// line after the first indented: a riff in bars can be hundreds of
// characters long.
std::string WrappedLine(std::string_view line) {
    constexpr std::string_view kIndent = "    ";
    std::string text;
    std::size_t lineStart = 0;
    for (std::size_t at = 0; at < line.size();) {
        std::size_t end = line.find(' ', at);
        if (end == std::string_view::npos) {
            end = line.size();
        }
        const std::string_view word = line.substr(at, end - at);
        if (text.size() > lineStart &&
            text.size() - lineStart + 1 + word.size() > static_cast<std::size_t>(kMostColumns)) {
            text += '\n';
            lineStart = text.size();
            text += kIndent;
        } else if (text.size() > lineStart) {
            text += ' ';
        }
        text += word;
        at = end + 1;
    }
    return text;
}

}  // namespace

std::string TuningLine(const riffs::Tuning& tuning) {
    if (tuning == riffs::StandardTuning()) {
        return {};
    }
    std::string line = "Tuning:";
    for (int string = 0; string < kStrings; ++string) {
        line += ' ';
        line += riffs::OpenStringName(tuning, string);
    }
    return line + "\n";
}

std::array<std::string, kStrings> StringNames(const riffs::Tuning& tuning) {
    std::array<std::string, kStrings> names;
    std::size_t width = 0;
    for (int s = 0; s < kStrings; ++s) {
        // Row 0 asks for string 5, the highest.
        names[s] = riffs::OpenStringName(tuning, kStrings - 1 - s);
        width = std::max(width, names[s].size());
    }
    // Lowers the letter only, so D# becomes d#; the name must start with a capital.
    names[0][0] = static_cast<char>(names[0][0] - 'A' + 'a');
    for (std::string& name : names) {
        name.resize(width, ' ');
    }
    return names;
}

TabLayout LayoutOf(std::span<const riffs::Beat> beats, const riffs::Tuning& tuning, bool inBars) {
    TabLayout layout;
    layout.inBars = inBars;
    int perSixteenth = kColumnsPerSixteenth;
    if (inBars) {
        for (const riffs::Beat& beat : beats) {
            if (!beat.rest && beat.ticks <= riffs::kTicksPerSixteenth &&
                riffs::PowerChordFrets(tuning, beat.fret)[1] >= 10) {
                perSixteenth = kWideColumnsPerSixteenth;
            }
        }
        layout.barColumns =
            static_cast<int>(kTicksPerBar / riffs::kTicksPerSixteenth) * perSixteenth;
    }
    for (const riffs::Beat& beat : beats) {
        TabChord chord;
        chord.startTick = layout.ticks;
        chord.lengthTicks = beat.ticks;
        chord.column = layout.width;
        chord.width =
            inBars ? static_cast<int>(beat.ticks / riffs::kTicksPerSixteenth) * perSixteenth
                   : std::max<int>(
                         kColumnsPerEighth,
                         static_cast<int>(chord.lengthTicks * kColumnsPerEighth / kTicksPerEighth));
        // A rest takes its time on the staff and strikes no string.
        if (!beat.rest) {
            const std::array<int, 3> frets = riffs::PowerChordFrets(tuning, beat.fret);
            chord.frets[kLowest] = frets[0];
            chord.frets[kSecond] = frets[1];
            chord.frets[kThird] = frets[2];
        }
        if (inBars) {
            const Mark mark = MarkOf(chord.lengthTicks);
            chord.duration = mark.duration;
            chord.dotted = mark.dotted;
        } else {
            chord.duration = DurationMark(chord.lengthTicks);
        }
        chord.rest = beat.rest;
        chord.accent = beat.accent;
        chord.palmMute = beat.palmMute;
        layout.chords.push_back(chord);
        layout.ticks += beat.ticks;
        layout.width += chord.width;
        if (beat.rest) {
            continue;
        }
        // Every bar line the chord sounds across.
        for (std::int64_t bar = chord.startTick / kTicksPerBar + 1;
             bar * kTicksPerBar < chord.startTick + chord.lengthTicks; ++bar) {
            layout.held.push_back({layout.chords.size() - 1, static_cast<int>(bar),
                                   static_cast<int>(bar) * layout.barColumns, bar * kTicksPerBar});
        }
    }
    // Palm-muted passages, rests between muted chords within them.
    std::optional<PalmMutePassage> open;
    for (std::size_t i = 0; i < layout.chords.size(); ++i) {
        const TabChord& chord = layout.chords[i];
        if (chord.rest) {
            continue;
        }
        if (chord.palmMute) {
            if (!open) {
                open = PalmMutePassage{i, i};
            }
            open->last = i;
        } else if (open) {
            layout.palmMutes.push_back(*open);
            open.reset();
        }
    }
    if (open) {
        layout.palmMutes.push_back(*open);
    }
    return layout;
}

TabLayout LayoutOf(const riffs::RiffBeats& riff, const riffs::Tuning& tuning) {
    return LayoutOf(riff.beats, tuning, riff.inBars);
}

std::string TabBlock(std::string_view riffLine, const riffs::Tuning& tuning) {
    const TabLayout layout = LayoutOf(riffs::ReadRiff(riffLine, tuning), tuning);
    const std::array<std::string, kStrings> names = StringNames(tuning);
    const int nameWidth = static_cast<int>(names[0].size());
    const int barColumns = layout.barColumns;
    const int bars = std::max(1, (layout.width + barColumns - 1) / barColumns);
    const bool accents = std::any_of(layout.chords.begin(), layout.chords.end(),
                                     [](const TabChord& chord) { return chord.accent; });
    // The columns of bar `bar` in the text: a dash, its columns, a bar line.
    const auto barTextWidth = [&layout, barColumns](int bar) {
        return 2 + std::min(barColumns, std::max(0, layout.width - bar * barColumns));
    };
    std::string text(layout.inBars ? WrappedLine(WithoutTrailingBlanks(riffLine))
                                   : std::string(WithoutTrailingBlanks(riffLine)));
    text += '\n';
    for (int firstBar = 0; firstBar < bars;) {
        // As many bars as the line has room for, one at least.
        int endBar = firstBar + 1;
        int lineWidth = nameWidth + 1 + barTextWidth(firstBar);
        while (endBar < bars && lineWidth + barTextWidth(endBar) <= kMostColumns) {
            lineWidth += barTextWidth(endBar++);
        }
        const int fromColumn = firstBar * barColumns;
        const int toColumn = std::min(layout.width, endBar * barColumns);
        // A column of the riff, where it stands on this line: after "e|",
        // each bar starts with a dash and ends with its bar line.
        const auto textColumn = [fromColumn, nameWidth, barColumns](int column) {
            const int into = column - fromColumn;
            return static_cast<std::size_t>(nameWidth + 1 + into / barColumns * (barColumns + 2) +
                                            1 + into % barColumns);
        };
        std::string staff = std::string(static_cast<std::size_t>(nameWidth), 'X') + "|";
        for (int bar = firstBar; bar < endBar; ++bar) {
            staff += std::string(static_cast<std::size_t>(barTextWidth(bar) - 1), '-') + "|";
        }
        std::string accentMarks(staff.size(), ' ');
        std::string marks(staff.size(), ' ');
        std::string palmMutes(staff.size(), ' ');
        std::array<std::string, kStrings> strings;
        strings.fill(staff);
        for (int s = 0; s < kStrings; ++s) {
            strings[s].replace(0, static_cast<std::size_t>(nameWidth), names[s]);
        }
        for (const TabChord& chord : layout.chords) {
            if (chord.column < fromColumn || chord.column >= toColumn) {
                continue;
            }
            const std::size_t at = textColumn(chord.column);
            marks[at] = chord.rest ? static_cast<char>(chord.duration - 'A' + 'a') : chord.duration;
            if (chord.dotted) {
                marks[at + 1] = '.';
            }
            if (chord.accent) {
                accentMarks[at] = '>';
            }
            for (int s = 0; s < kStrings; ++s) {
                if (chord.frets[s] >= 0) {
                    const std::string fret = std::to_string(chord.frets[s]);
                    strings[s].replace(at, fret.size(), fret);
                }
            }
        }
        // "PM" and dashes over each palm-muted passage on this line, to its
        // last chord; "PM" again where it goes on from the line before.
        for (const PalmMutePassage& passage : layout.palmMutes) {
            const int first = layout.chords[passage.first].column;
            const int last = layout.chords[passage.last].column;
            if (first >= toColumn || last < fromColumn) {
                continue;
            }
            const std::size_t from = textColumn(std::max(first, fromColumn));
            const std::size_t to =
                last < toColumn ? textColumn(last) + 1 : textColumn(toColumn - 1);
            palmMutes.replace(from, to - from + 1, to - from + 1, '-');
            palmMutes.replace(from, 2, "PM");
        }
        // Held chords from the bar's first dash on, where nothing else
        // stands: a classic chord starts an eighth into the bar at the
        // earliest, so "(13)" has room before it; in a riff in bars a chord
        // a sixteenth into the bar leaves room for one digit.
        for (const HeldChord& held : layout.held) {
            if (held.bar < firstBar || held.bar >= endBar) {
                continue;
            }
            const std::size_t at = textColumn(held.column) - 1;
            for (int s = 0; s < kStrings; ++s) {
                const int fret = layout.chords[held.chord].frets[s];
                if (fret < 0) {
                    continue;
                }
                const std::string shown = "(" + std::to_string(fret) + ")";
                std::string& string = strings[s];
                if (at + shown.size() <= string.size() &&
                    string.find_first_not_of('-', at) >= at + shown.size()) {
                    string.replace(at, shown.size(), shown);
                }
            }
        }
        if (firstBar > 0) {
            text += '\n';  // the staff goes on below
        }
        if (accents) {
            text += WithoutTrailingBlanks(accentMarks);
            text += '\n';
        }
        text += WithoutTrailingBlanks(marks);
        text += '\n';
        if (!layout.palmMutes.empty()) {
            text += WithoutTrailingBlanks(palmMutes);
            text += '\n';
        }
        for (const std::string& string : strings) {
            text += string + "\n";
        }
        firstBar = endBar;
    }
    return text;
}

std::string TabText(std::string_view riffLine, const riffs::Tuning& tuning) {
    // The one-element vector picks the other overload; passing the view on would call this one
    // again.
    return TabText(std::vector<std::string>{std::string(riffLine)}, tuning);
}

std::string TabText(const std::vector<std::string>& riffLines, const riffs::Tuning& tuning) {
    std::string text = TuningLine(tuning);
    for (const std::string& line : riffLines) {
        // Only the first block in standard tuning finds the text empty; elsewhere this newline
        // makes the empty line above a block.
        if (!text.empty()) {
            text += '\n';
        }
        text += TabBlock(line, tuning);
    }
    return text;
}

}  // namespace tab
