// A riff drawn as guitar tablature: six strings, the frets of each power chord
// on the lowest three, chords spaced by their duration, a note under each for
// its duration (whole, half, quarter, eighth), a chord held over a bar line
// shown again after it in parentheses, and a cursor that follows the riff as
// it is heard. The positions it draws at are public, so tests check
// them without looking at pixels.
#pragma once

#include <QWidget>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tab/tab.h"

class TTabView : public QWidget {
public:
    explicit TTabView(QWidget* parent);

    // Shows the riff of a line as played in a tuning, the strings named
    // after it; an empty line shows empty strings.
    void SetRiff(const std::string& line, const riffs::Tuning& tuning = riffs::StandardTuning());
    const tab::TabLayout& Layout() const { return layout_; }

    // The cursor at a tick of the riff, or none.
    void SetCursor(std::optional<std::int64_t> tick);
    std::optional<std::int64_t> Cursor() const { return cursor_; }
    // The chord under the cursor, or -1.
    int CursorChord() const;

    // Where things are drawn, in the view's coordinates.
    int XOfTick(std::int64_t tick) const;
    // The bar lines inside the riff, one after every 4/4 bar, each midway
    // in the gap the layout leaves there.
    std::vector<int> BarLineXs() const;
    int YOfString(int string) const;  // 0 is the high e
    QRect NoteRect(int chord) const;  // the duration's note under the chord
    // Where a chord held over a bar line (Layout().held) shows its fret on
    // a string again, in parentheses, just after that bar line; an empty
    // rectangle on a string the chord does not play.
    QRect HeldFretRect(std::size_t held, int string) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::int64_t Ticks() const;
    // The bar lines that fall inside the riff, not at its end.
    int InnerBarLines() const;
    int HeldRoom() const;
    int GapsUpTo(int bar) const;
    void DrawDuration(QPainter& painter, const tab::TabChord& chord, const QRect& rect) const;

    tab::TabLayout layout_;
    std::array<std::string, tab::kStrings> stringNames_ = tab::StringNames(riffs::StandardTuning());
    std::optional<std::int64_t> cursor_;
};
