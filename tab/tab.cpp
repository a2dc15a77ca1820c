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
constexpr int kLowE = 5;
constexpr int kA = 4;
constexpr int kD = 3;
constexpr int kFifthFrets = 2;

std::string_view WithoutTrailingBlanks(std::string_view text) {
    const std::size_t end = text.find_last_not_of(' ');
    return end == std::string_view::npos ? std::string_view() : text.substr(0, end + 1);
}

}  // namespace

TabLayout LayoutOf(std::span<const riffs::Beat> beats) {
    TabLayout layout;
    const std::vector<riffs::TimedChord> timed = riffs::TimedChordsOf(beats);
    for (std::size_t i = 0; i < beats.size(); ++i) {
        TabChord chord;
        chord.startTick = timed[i].startTick;
        chord.lengthTicks = timed[i].lengthTicks;
        chord.column = layout.width;
        chord.width = std::max<int>(
            kColumnsPerEighth,
            static_cast<int>(chord.lengthTicks * kColumnsPerEighth / kTicksPerEighth));
        chord.frets[kLowE] = beats[i].fret;
        chord.frets[kA] = beats[i].fret + kFifthFrets;
        chord.frets[kD] = beats[i].fret + kFifthFrets;
        chord.duration = DurationMark(chord.lengthTicks);
        layout.width += chord.width;
        layout.chords.push_back(chord);
    }
    return layout;
}

std::string TabText(std::string_view riffLine) {
    const std::vector<riffs::Beat> beats = riffs::ReadBeats(riffLine);
    const TabLayout layout = LayoutOf(beats);
    const int bars = std::max(1, (layout.width + kBarColumns - 1) / kBarColumns);
    std::string text(WithoutTrailingBlanks(riffLine));
    text += '\n';
    for (int firstBar = 0; firstBar < bars; firstBar += kBarsPerLine) {
        const int endBar = std::min(bars, firstBar + kBarsPerLine);
        const int fromColumn = firstBar * kBarColumns;
        const int toColumn = std::min(layout.width, endBar * kBarColumns);
        // A column of the riff, where it stands on this line: after "e|",
        // each bar starts with a dash and ends with its bar line.
        const auto textColumn = [fromColumn](int column) {
            const int into = column - fromColumn;
            return static_cast<std::size_t>(2 + into / kBarColumns * (kBarColumns + 2) + 1 +
                                            into % kBarColumns);
        };
        std::string staff = "X|";
        for (int bar = firstBar; bar < endBar; ++bar) {
            const int columns = std::min(toColumn, (bar + 1) * kBarColumns) - bar * kBarColumns;
            staff += std::string(static_cast<std::size_t>(1 + std::max(columns, 0)), '-') + "|";
        }
        std::string marks(staff.size(), ' ');
        std::array<std::string, kStrings> strings;
        strings.fill(staff);
        for (int s = 0; s < kStrings; ++s) {
            strings[s][0] = kStringNames[s];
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

std::string TabText(const std::vector<std::string>& riffLines) {
    std::string text;
    for (const std::string& line : riffLines) {
        if (!text.empty()) {
            text += '\n';
        }
        text += TabText(line);
    }
    return text;
}

}  // namespace tab
