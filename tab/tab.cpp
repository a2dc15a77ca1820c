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
    std::int64_t start = 0;
    for (const riffs::Beat& beat : beats) {
        TabChord chord;
        chord.startTick = start;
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
        layout.width += chord.width;
        layout.chords.push_back(chord);
        start += beat.ticks;
    }
    return layout;
}

std::string TabBlock(std::string_view riffLine, const riffs::Tuning& tuning) {
    const std::vector<riffs::Beat> beats = riffs::ReadBeats(riffLine, tuning);
    const TabLayout layout = LayoutOf(beats, tuning);
    const std::array<std::string, kStrings> names = StringNames(tuning);
    const std::size_t nameWidth = names[0].size();
    const int bars = std::max(1, (layout.width + kBarColumns - 1) / kBarColumns);
    std::string text(WithoutTrailingBlanks(riffLine));
    text += '\n';
    for (int firstBar = 0; firstBar < bars; firstBar += kBarsPerLine) {
        const int endBar = std::min(bars, firstBar + kBarsPerLine);
        const int fromColumn = firstBar * kBarColumns;
        const int toColumn = std::min(layout.width, endBar * kBarColumns);
        // A column of the riff, where it stands on this line: after "e|",
        // each bar starts with a dash and ends with its bar line.
        const auto textColumn = [fromColumn, nameWidth](int column) {
            const int into = column - fromColumn;
            return nameWidth + 1 +
                   static_cast<std::size_t>(into / kBarColumns * (kBarColumns + 2) + 1 +
                                            into % kBarColumns);
        };
        std::string staff = std::string(nameWidth, 'X') + "|";
        for (int bar = firstBar; bar < endBar; ++bar) {
            const int columns = std::min(toColumn, (bar + 1) * kBarColumns) - bar * kBarColumns;
            staff += std::string(static_cast<std::size_t>(1 + std::max(columns, 0)), '-') + "|";
        }
        std::string marks(staff.size(), ' ');
        std::array<std::string, kStrings> strings;
        strings.fill(staff);
        for (int s = 0; s < kStrings; ++s) {
            strings[s].replace(0, nameWidth, names[s]);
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
        if (firstBar > 0) {
            text += '\n';  // the staff goes on below
        }
        text += WithoutTrailingBlanks(marks);
        text += '\n';
        for (const std::string& string : strings) {
            text += string + "\n";
        }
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
