// A riff drawn as guitar tablature: six strings, the frets of each power chord
// on the lowest three, chords spaced by their duration, a note under each for
// its duration (whole, half, quarter, eighth, sixteenth, dotted), a rest's
// sign under a rest; in a riff in bars, ">" over accented chords and "P.M."
// with dashes over palm-muted passages; a chord held over a bar line
// shown again after it in parentheses, and a cursor that follows the riff as
// it is heard. A part of it, whole beats, may be chosen to loop: dragged
// across, or from one beat to a shift-clicked one; a click outside the part
// clears it. The positions it draws at are public, so tests check
// them without looking at pixels.
#pragma once

#include <QWidget>

#include <cstdint>
#include <functional>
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

    // A part of the riff: its first and last beat (the layout's chords,
    // rests among them), both included.
    struct Part {
        int first = 0;
        int last = 0;
        friend bool operator==(const Part&, const Part&) = default;
    };
    std::optional<Part> ChosenPart() const { return part_; }
    // Chooses a part (or none), as the mouse does, telling PartChanged.
    void ChoosePart(std::optional<Part> part);
    // Told whenever the part chosen changes.
    std::function<void()> PartChanged;
    // The beat drawn at x, or -1 outside the riff.
    int BeatAt(int x) const;
    // Where the chosen part is highlighted; empty without one.
    QRect PartRect() const;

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
    // In a riff in bars: the ">" over an accented chord (empty for any
    // other), and the "P.M." and dashes over a palm-muted passage
    // (Layout().palmMutes), from its first chord to the end of its last.
    QRect AccentRect(int chord) const;
    QRect PalmMuteRect(std::size_t passage) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::int64_t Ticks() const;
    // The bar lines that fall inside the riff, not at its end.
    int InnerBarLines() const;
    int HeldRoom() const;
    int GapsUpTo(int bar) const;
    // The top string's height: lower in a riff in bars, for its marks.
    int Top() const;
    void DrawDuration(QPainter& painter, const tab::TabChord& chord, const QRect& rect) const;
    void DrawRest(QPainter& painter, const tab::TabChord& rest, const QRect& rect) const;
    // The room a beat takes across the view: from just before its frets to
    // just before the next beat's.
    int BeatLeft(int beat) const;
    int BeatRight(int beat) const;
    // The beat nearest to x, for a drag that goes past the riff's ends.
    int NearestBeat(int x) const;

    tab::TabLayout layout_;
    std::array<std::string, tab::kStrings> stringNames_ = tab::StringNames(riffs::StandardTuning());
    std::optional<std::int64_t> cursor_;
    std::optional<Part> part_;
    // The beat a shift-click chooses a part from: the last one clicked.
    int anchor_ = -1;
    // Where the mouse went down, and on which beat, while a button is held.
    std::optional<QPoint> pressedAt_;
    int pressedBeat_ = -1;
    bool dragging_ = false;
};
