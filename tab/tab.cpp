#include "tab/tab.h"

#include <algorithm>

namespace tab {
namespace {

constexpr std::int64_t kTicksPerEighth = riffs::kTicksPerQuarter / 2;

char DurationMark(std::int64_t ticks) {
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

std::string_view WithoutTrailingBlanks(std::string_view text) {
    const std::size_t end = text.find_last_not_of(' ');
    return end == std::string_view::npos ? std::string_view() : text.substr(0, end + 1);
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
        names[s] = riffs::OpenStringName(tuning, kStrings - 1 - s);
        width = std::max(width, names[s].size());
    }
    names[0][0] = static_cast<char>(names[0][0] - 'A' + 'a');
    for (std::string& name : names) {
        name.resize(width, ' ');
    }
    return names;
}

TabLayout LayoutOf(std::span<const riffs::Beat> beats, const riffs::Tuning& tuning) {
    TabLayout layout;
    for (const riffs::Beat& beat : beats) {
        TabChord chord;
        chord.startTick = layout.ticks;
        chord.lengthTicks = beat.ticks;
        chord.column = layout.width;
        chord.width = std::max<int>(
            kColumnsPerEighth,
            static_cast<int>(chord.lengthTicks * kColumnsPerEighth / kTicksPerEighth));
        // A rest takes its time on the staff and strikes no string.
        if (!beat.rest) {
            const std::array<int, 3> frets = riffs::PowerChordFrets(tuning, beat.fret);
            chord.frets[kLowest] = frets[0];
            chord.frets[kSecond] = frets[1];
            chord.frets[kThird] = frets[2];
        }
        chord.duration = DurationMark(chord.lengthTicks);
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
                                   static_cast<int>(bar) * kBarColumns, bar * kTicksPerBar});
        }
    }
    return layout;
}

std::string TabBlock(std::string_view riffLine, const riffs::Tuning& tuning) {
    const TabLayout layout = LayoutOf(riffs::ReadBeats(riffLine, tuning), tuning);
    const std::array<std::string, kStrings> names = StringNames(tuning);
    const int nameWidth = static_cast<int>(names[0].size());
    const int bars = std::max(1, (layout.width + kBarColumns - 1) / kBarColumns);
    // The columns of bar `bar` in the text: a dash, its columns, a bar line.
    const auto barTextWidth = [&layout](int bar) {
        return 2 + std::min(kBarColumns, std::max(0, layout.width - bar * kBarColumns));
    };
    std::string text(WithoutTrailingBlanks(riffLine));
    text += '\n';
    for (int firstBar = 0; firstBar < bars;) {
        // As many bars as the line has room for, one at least.
        int endBar = firstBar + 1;
        int lineWidth = nameWidth + 1 + barTextWidth(firstBar);
        while (endBar < bars && lineWidth + barTextWidth(endBar) <= kMostColumns) {
            lineWidth += barTextWidth(endBar++);
        }
        const int fromColumn = firstBar * kBarColumns;
        const int toColumn = std::min(layout.width, endBar * kBarColumns);
        // A column of the riff, where it stands on this line: after "e|",
        // each bar starts with a dash and ends with its bar line.
        const auto textColumn = [fromColumn, nameWidth](int column) {
            const int into = column - fromColumn;
            return static_cast<std::size_t>(nameWidth + 1 + into / kBarColumns * (kBarColumns + 2) +
                                            1 + into % kBarColumns);
        };
        std::string staff = std::string(static_cast<std::size_t>(nameWidth), 'X') + "|";
        for (int bar = firstBar; bar < endBar; ++bar) {
            staff += std::string(static_cast<std::size_t>(barTextWidth(bar) - 1), '-') + "|";
        }
        std::string marks(staff.size(), ' ');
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
            marks[at] = chord.duration;
            for (int s = 0; s < kStrings; ++s) {
                if (chord.frets[s] >= 0) {
                    const std::string fret = std::to_string(chord.frets[s]);
                    strings[s].replace(at, fret.size(), fret);
                }
            }
        }
        // Held chords from the bar's first dash on, where nothing else
        // stands: a chord starts an eighth into the bar at the earliest, so
        // "(13)" has room before it.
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
        text += WithoutTrailingBlanks(marks);
        text += '\n';
        for (const std::string& string : strings) {
            text += string + "\n";
        }
        firstBar = endBar;
    }
    return text;
}

std::string TabText(std::string_view riffLine, const riffs::Tuning& tuning) {
    return TabText(std::vector<std::string>{std::string(riffLine)}, tuning);
}

std::string TabText(const std::vector<std::string>& riffLines, const riffs::Tuning& tuning) {
    std::string text = TuningLine(tuning);
    for (const std::string& line : riffLines) {
        if (!text.empty()) {
            text += '\n';
        }
        text += TabBlock(line, tuning);
    }
    return text;
}

}  // namespace tab
