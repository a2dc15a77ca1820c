// A guitar's neck seen as tab is read, the highest string on top: the six
// strings of the tuning with their names, the nut, fifteen frets with their
// inlays and numbers, and on it the power chord being heard (its frets, the
// fingers that hold them and the shape they make) and, faded, the next one,
// so the hand knows where to go. Drawn by the program from the font's size,
// so its names and numbers stay whole at any scaling. Where it draws is
// public, so tests check it without looking at pixels.
#pragma once

#include <QWidget>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "riffs/tunings.h"
#include "tab/tab.h"

class TFretboard : public QWidget {
public:
    // A chord's fret on each string, the highest string first, -1 where a
    // string is not played: as a tab's chord has them.
    using Frets = std::array<int, tab::kStrings>;

    // A note held on the neck: its string (0 is the highest), its fret (0
    // an open string) and the finger that holds it (1 index .. 4 little
    // finger; 0 for an open string).
    struct Note {
        int string = 0;
        int fret = 0;
        int finger = 0;
        friend bool operator==(const Note&, const Note&) = default;
    };

    static constexpr int kFrets = 15;

    explicit TFretboard(QWidget* parent);

    void SetTuning(const riffs::Tuning& tuning);
    // The chord heard now and the one after it; none for either when there
    // is none (a rest, the count-in, the end of the take).
    void SetChords(const std::optional<Frets>& heard, const std::optional<Frets>& next);

    // What is shown, fingers included.
    const std::vector<Note>& Heard() const { return heard_; }
    const std::vector<Note>& Next() const { return next_; }

    // The notes of a chord with the fingers a guitarist holds a power chord
    // with: the root with the index finger, the fifth and the octave two
    // frets up with the ring and little fingers, or, all on one fret (a drop
    // tuning, or an open root's two notes above it), one finger across.
    static std::vector<Note> NotesOf(const Frets& frets);

    // Where things are drawn, in the widget's coordinates.
    QPoint NoteCentre(int string, int fret) const;
    int YOfString(int string) const;
    int XOfFretWire(int fret) const;  // 0 is the nut
    QRect NameRect(int string) const;
    QRect FretNumberRect(int fret) const;
    // The frets numbered under the neck.
    static const std::vector<int>& NumberedFrets();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    struct Metrics {
        int stringGap = 0;
        int namesWidth = 0;
        int openWidth = 0;
        int top = 0;
        int numbersHeight = 0;
        int dot = 0;
    };
    Metrics Measure() const;
    int FretWidth() const;
    void DrawChord(QPainter& painter, const std::vector<Note>& notes, bool faded) const;

    std::array<std::string, tab::kStrings> names_ = tab::StringNames(riffs::StandardTuning());
    std::vector<Note> heard_;
    std::vector<Note> next_;
};
