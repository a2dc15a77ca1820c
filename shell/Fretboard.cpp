#include "shell/Fretboard.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {

constexpr int kLeastFretWidth = 22;
constexpr int kFretWidth = 24;
constexpr int kRight = 10;
// How much of its colour the next chord keeps.
constexpr qreal kFadedOpacity = 0.4;

// Fret wires with an inlay before them: one dot, two at the octave.
bool HasInlay(int fret) {
    return fret == 3 || fret == 5 || fret == 7 || fret == 9 || fret == 12 || fret == 15;
}

}  // namespace

TFretboard::TFretboard(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);
}

void TFretboard::SetTuning(const riffs::Tuning& tuning) {
    names_ = tab::StringNames(tuning);
    updateGeometry();
    update();
}

void TFretboard::SetChords(const std::optional<Frets>& heard, const std::optional<Frets>& next) {
    std::vector<Note> heardNotes = heard ? NotesOf(*heard) : std::vector<Note>();
    std::vector<Note> nextNotes = next ? NotesOf(*next) : std::vector<Note>();
    if (heardNotes == heard_ && nextNotes == next_) {
        return;
    }
    heard_ = std::move(heardNotes);
    next_ = std::move(nextNotes);
    update();
}

std::vector<TFretboard::Note> TFretboard::NotesOf(const Frets& frets) {
    std::vector<Note> notes;
    int lowestFret = -1;
    bool oneFret = true;
    // From the lowest string up, as the hand lays its fingers.
    for (int string = tab::kStrings - 1; string >= 0; --string) {
        const int fret = frets[static_cast<std::size_t>(string)];
        if (fret < 0) {
            continue;
        }
        notes.push_back({string, fret, 0});
        if (fret > 0) {
            oneFret = oneFret && (lowestFret < 0 || fret == lowestFret);
            lowestFret = lowestFret < 0 ? fret : std::min(lowestFret, fret);
        }
    }
    int nextFinger = 3;
    for (Note& note : notes) {
        if (note.fret == 0) {
            continue;
        }
        if (oneFret || note.fret == lowestFret) {
            note.finger = 1;
        } else {
            note.finger = std::min(nextFinger++, 4);
        }
    }
    return notes;
}

TFretboard::Metrics TFretboard::Measure() const {
    const QFontMetrics fm(font());
    Metrics m;
    m.stringGap = std::max(13, fm.ascent() + 2);
    int widest = 0;
    for (const std::string& name : names_) {
        widest = std::max(widest, fm.horizontalAdvance(QString::fromStdString(name).trimmed()));
    }
    m.namesWidth = widest + 10;
    m.dot = std::max(10, m.stringGap - 2);
    m.openWidth = m.dot + 6;
    m.top = m.dot / 2 + 3;
    m.numbersHeight = fm.height() + 4;
    return m;
}

int TFretboard::FretWidth() const {
    const Metrics m = Measure();
    const int room = width() - m.namesWidth - m.openWidth - kRight;
    return std::max(kLeastFretWidth, room / kFrets);
}

int TFretboard::YOfString(int string) const {
    const Metrics m = Measure();
    return m.top + string * m.stringGap;
}

int TFretboard::XOfFretWire(int fret) const {
    const Metrics m = Measure();
    return m.namesWidth + m.openWidth + fret * FretWidth();
}

QPoint TFretboard::NoteCentre(int string, int fret) const {
    const Metrics m = Measure();
    // An open string is marked before the nut, a fretted one just behind
    // its fret wire, where the finger presses.
    const int x =
        fret == 0 ? m.namesWidth + m.openWidth / 2 : XOfFretWire(fret) - FretWidth() * 2 / 5;
    return {x, YOfString(string)};
}

QRect TFretboard::NameRect(int string) const {
    const Metrics m = Measure();
    return {0, YOfString(string) - m.stringGap / 2, m.namesWidth - 6, m.stringGap};
}

const std::vector<int>& TFretboard::NumberedFrets() {
    static const std::vector<int> frets = {3, 5, 7, 9, 12, 15};
    return frets;
}

QRect TFretboard::FretNumberRect(int fret) const {
    const Metrics m = Measure();
    const int x = XOfFretWire(fret) - FretWidth() / 2;
    return {x - FretWidth() / 2, YOfString(tab::kStrings - 1) + m.dot / 2 + 2, FretWidth(),
            m.numbersHeight};
}

QSize TFretboard::sizeHint() const {
    const Metrics m = Measure();
    return {m.namesWidth + m.openWidth + kFrets * kFretWidth + kRight,
            m.top + (tab::kStrings - 1) * m.stringGap + m.dot / 2 + 2 + m.numbersHeight};
}

QSize TFretboard::minimumSizeHint() const {
    const Metrics m = Measure();
    return {m.namesWidth + m.openWidth + kFrets * kLeastFretWidth + kRight, sizeHint().height()};
}

void TFretboard::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange) {
        updateGeometry();
    }
    QWidget::changeEvent(event);
}

void TFretboard::DrawChord(QPainter& painter, const std::vector<Note>& notes, bool faded) const {
    if (notes.empty()) {
        return;
    }
    const Metrics m = Measure();
    const QPalette& colours = palette();
    painter.save();
    painter.setOpacity(faded ? kFadedOpacity : 1.0);
    const QColor fill = colours.color(QPalette::Highlight);
    // The shape the fingers make, behind the notes: a line through the
    // fretted ones, as chord charts join a barre.
    QPainterPath shape;
    bool first = true;
    for (const Note& note : notes) {
        if (note.fret == 0) {
            continue;
        }
        const QPoint centre = NoteCentre(note.string, note.fret);
        if (first) {
            shape.moveTo(centre);
            first = false;
        } else {
            shape.lineTo(centre);
        }
    }
    painter.setPen(QPen(fill, m.dot / 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shape);

    QFont small = font();
    small.setBold(true);
    if (QFontMetrics(small).height() > m.dot) {
        small.setPixelSize(std::max(7, m.dot - 2));
    }
    painter.setFont(small);
    for (const Note& note : notes) {
        const QPoint centre = NoteCentre(note.string, note.fret);
        const QRect dot(centre.x() - m.dot / 2, centre.y() - m.dot / 2, m.dot, m.dot);
        if (note.fret == 0) {
            painter.setPen(QPen(fill, 2));
            painter.setBrush(Qt::NoBrush);
            painter.drawEllipse(dot.adjusted(1, 1, -1, -1));
            continue;
        }
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawEllipse(dot);
        painter.setPen(colours.color(QPalette::HighlightedText));
        painter.drawText(dot, Qt::AlignCenter, QString::number(note.finger));
    }
    painter.restore();
}

void TFretboard::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette& colours = palette();
    const QColor ink = colours.color(QPalette::Text);
    const QColor lines = colours.color(QPalette::Mid);
    const Metrics m = Measure();
    const int top = YOfString(0);
    const int bottom = YOfString(tab::kStrings - 1);
    const int nut = XOfFretWire(0);
    const int end = XOfFretWire(kFrets);

    // The inlays, between the middle strings, under everything else.
    painter.setPen(Qt::NoPen);
    painter.setBrush(lines);
    const int inlay = std::max(4, m.dot / 3);
    for (int fret = 1; fret <= kFrets; ++fret) {
        if (!HasInlay(fret)) {
            continue;
        }
        const int x = XOfFretWire(fret) - FretWidth() / 2;
        if (fret == 12) {
            for (const int string : {1, 3}) {
                const int y = (YOfString(string) + YOfString(string + 1)) / 2;
                painter.drawEllipse(QPoint(x, y), inlay / 2, inlay / 2);
            }
        } else {
            const int y = (YOfString(2) + YOfString(3)) / 2;
            painter.drawEllipse(QPoint(x, y), inlay / 2, inlay / 2);
        }
    }

    // The fret wires and the nut, then the strings with their names.
    painter.setPen(QPen(lines, 1));
    for (int fret = 1; fret <= kFrets; ++fret) {
        painter.drawLine(XOfFretWire(fret), top, XOfFretWire(fret), bottom);
    }
    painter.setPen(QPen(ink, 3));
    painter.drawLine(nut, top - 1, nut, bottom + 1);
    for (int s = 0; s < tab::kStrings; ++s) {
        const int y = YOfString(s);
        painter.setPen(ink);
        painter.drawText(NameRect(s), Qt::AlignRight | Qt::AlignVCenter,
                         QString::fromStdString(names_[static_cast<std::size_t>(s)]).trimmed());
        // The lower strings are the thicker.
        painter.setPen(QPen(lines, s >= 3 ? 1.6 : 1.0));
        painter.drawLine(nut, y, end, y);
    }
    painter.setPen(ink);
    for (const int fret : NumberedFrets()) {
        painter.drawText(FretNumberRect(fret), Qt::AlignHCenter | Qt::AlignTop,
                         QString::number(fret));
    }

    // The next chord faded under the one heard.
    const bool same = heard_ == next_;
    if (!same) {
        DrawChord(painter, next_, true);
    }
    DrawChord(painter, heard_, false);
}
