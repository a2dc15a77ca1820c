#include "shell/TabView.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {

constexpr int kStringGap = 16;
constexpr int kTop = 14;
constexpr int kNamesWidth = 22;  // the string names left of the first bar line
constexpr int kInset = 14;       // from a bar line to the first chord or the cursor's end
constexpr int kBarGap = 20;      // the room a bar line inside the riff takes
constexpr int kRight = 12;
constexpr int kNoteRow = 44;  // the duration notes, under the strings
constexpr int kBottom = 10;
// The narrowest an eighth note is drawn, and what a riff is drawn at when
// there is room.
constexpr int kLeastEighthWidth = 12;
constexpr int kEighthWidth = 22;
constexpr std::int64_t kTicksPerEighth = riffs::kTicksPerQuarter / 2;
// A riff in bars (the rhythm vocabulary) is spaced by the sixteenth, so its
// sixteenths' frets stay apart; and has two rows above the strings, the
// palm mutes' "P.M." and dashes, then the accents' ">".
constexpr int kLeastSixteenthWidth = 11;
constexpr int kSixteenthWidth = 15;
constexpr int kMarkRow = 14;

// Half the room the frets of a beat take before the tick it starts at.
constexpr int kBeatLead = 8;

int StringsHeight() {
    return (tab::kStrings - 1) * kStringGap;
}

// The room across a riff's beats: by the eighth, or by the sixteenth in a
// riff in bars, at least a bar's.
int BeatsWidth(const tab::TabLayout& layout, int eighthWidth, int sixteenthWidth) {
    if (layout.inBars) {
        const std::int64_t sixteenths =
            std::max<std::int64_t>(layout.ticks / riffs::kTicksPerSixteenth, 16);
        return static_cast<int>(sixteenths) * sixteenthWidth;
    }
    const std::int64_t eighths = std::max<std::int64_t>(layout.ticks / kTicksPerEighth, 8);
    return static_cast<int>(eighths) * eighthWidth;
}

}  // namespace

TTabView::TTabView(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);
}

void TTabView::SetRiff(const std::string& line, const riffs::Tuning& tuning) {
    layout_ = tab::LayoutOf(riffs::ReadRiff(line, tuning), tuning);
    stringNames_ = tab::StringNames(tuning);
    cursor_.reset();
    anchor_ = -1;
    pressedAt_.reset();
    // A part belongs to its riff; the window asks again for the part to keep.
    part_.reset();
    updateGeometry();
    update();
}

void TTabView::SetCursor(std::optional<std::int64_t> tick) {
    if (tick == cursor_) {
        return;
    }
    cursor_ = tick;
    update();
}

int TTabView::CursorChord() const {
    if (!cursor_) {
        return -1;
    }
    for (std::size_t i = 0; i < layout_.chords.size(); ++i) {
        const tab::TabChord& chord = layout_.chords[i];
        if (*cursor_ >= chord.startTick && *cursor_ < chord.startTick + chord.lengthTicks) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

std::int64_t TTabView::Ticks() const {
    return layout_.ticks;
}

int TTabView::InnerBarLines() const {
    const std::int64_t ticks = Ticks();
    return ticks > 0 ? static_cast<int>((ticks - 1) / tab::kTicksPerBar) : 0;
}

// The room after a bar line for the frets of a chord held over it: two
// digits in parentheses, in bold as while heard, beyond half the bar gap.
int TTabView::HeldRoom() const {
    QFont bold = font();
    bold.setBold(true);
    return std::max(0,
                    QFontMetrics(bold).horizontalAdvance(QStringLiteral("(00)")) + 6 - kBarGap / 2);
}

// The room the bar lines take from the start up to bar `bar` (from 1) and
// including it: a gap at each, wider where a chord is held over it.
int TTabView::GapsUpTo(int bar) const {
    int gaps = bar * kBarGap;
    for (const tab::HeldChord& held : layout_.held) {
        if (held.bar <= bar) {
            gaps += HeldRoom();
        }
    }
    return gaps;
}

// Ticks are spread evenly over the width, less a gap at each bar line as
// wide as the space around the first and the last (and room for held frets).
int TTabView::XOfTick(std::int64_t tick) const {
    const int from = kNamesWidth + kInset;
    const int to = width() - kRight - kInset - GapsUpTo(InnerBarLines());
    const std::int64_t ticks = std::max<std::int64_t>(Ticks(), 1);
    const auto barsBefore = static_cast<int>(std::min<std::int64_t>(
        std::max<std::int64_t>(tick, 0) / tab::kTicksPerBar, InnerBarLines()));
    return from + GapsUpTo(barsBefore) + static_cast<int>(tick * std::max(to - from, 1) / ticks);
}

std::vector<int> TTabView::BarLineXs() const {
    std::vector<int> xs;
    for (int bar = 1; bar <= InnerBarLines(); ++bar) {
        // Midway between where the bar before ends and the next begins, or
        // the held frets' room after it.
        xs.push_back(XOfTick(bar * tab::kTicksPerBar) - kBarGap / 2 -
                     (GapsUpTo(bar) - GapsUpTo(bar - 1) - kBarGap));
    }
    return xs;
}

int TTabView::Top() const {
    return kTop + (layout_.inBars ? 2 * kMarkRow : 0);
}

int TTabView::YOfString(int string) const {
    return Top() + string * kStringGap;
}

QRect TTabView::AccentRect(int chord) const {
    const tab::TabChord& c = layout_.chords.at(static_cast<std::size_t>(chord));
    if (!c.accent) {
        return {};
    }
    const int x = XOfTick(c.startTick);
    return {x - 6, YOfString(0) - kStringGap / 2 - kMarkRow, 12, kMarkRow};
}

QRect TTabView::PalmMuteRect(std::size_t passage) const {
    const tab::PalmMutePassage& p = layout_.palmMutes.at(passage);
    const tab::TabChord& last = layout_.chords.at(p.last);
    const int left = XOfTick(layout_.chords.at(p.first).startTick) - kBeatLead;
    const int right = XOfTick(last.startTick + last.lengthTicks) - kBeatLead;
    return {left, YOfString(0) - kStringGap / 2 - 2 * kMarkRow, std::max(right - left, 1),
            kMarkRow};
}

QRect TTabView::NoteRect(int chord) const {
    const tab::TabChord& c = layout_.chords.at(static_cast<std::size_t>(chord));
    const int x = XOfTick(c.startTick);
    return QRect(x - 8, YOfString(tab::kStrings - 1) + 12, 16, kNoteRow - 14);
}

QRect TTabView::HeldFretRect(std::size_t held, int string) const {
    const tab::HeldChord& h = layout_.held.at(held);
    const int fret = layout_.chords.at(h.chord).frets.at(static_cast<std::size_t>(string));
    if (fret < 0) {
        return {};
    }
    // From just after the bar line, where the text tab puts it too: the
    // chord after it starts an eighth into the bar at the earliest.
    // Room for the frets in bold, as they are drawn while the chord is heard.
    QFont bold = font();
    bold.setBold(true);
    const QFontMetrics fm(bold);
    const int barLine = BarLineXs().at(static_cast<std::size_t>(h.bar - 1));
    const int w = fm.horizontalAdvance(QStringLiteral("(%1)").arg(fret)) + 2;
    return {barLine + 2, YOfString(string) - fm.height() / 2, w, fm.height()};
}

QSize TTabView::sizeHint() const {
    return {kNamesWidth + 2 * kInset + kRight + GapsUpTo(InnerBarLines()) +
                BeatsWidth(layout_, kEighthWidth, kSixteenthWidth),
            Top() + StringsHeight() + kNoteRow + kBottom};
}

// Room for an eighth's fret between two chords; but never wider than a
// 1024-pixel screen leaves, where the longest riffs pack a little tighter.
QSize TTabView::minimumSizeHint() const {
    constexpr int kWidest = 900;
    return {std::min(kWidest, kNamesWidth + 2 * kInset + kRight + GapsUpTo(InnerBarLines()) +
                                  BeatsWidth(layout_, kLeastEighthWidth, kLeastSixteenthWidth)),
            Top() + StringsHeight() + kNoteRow + kBottom};
}

// A rest's sign as scores write it: a bar hanging from a line (whole) or
// sitting on it (half), a zigzag (quarter), a slanted stem with a flag per
// halving (eighth, sixteenth).
void TTabView::DrawRest(QPainter& painter, const tab::TabChord& rest, const QRect& rect) const {
    const qreal x = rect.center().x();
    const qreal y = rect.center().y() + 4;
    painter.save();
    painter.setBrush(painter.pen().color());
    switch (rest.duration) {
        case 'W':
        case 'H': {
            painter.drawLine(QPointF(x - 7, y), QPointF(x + 7, y));
            const qreal top = rest.duration == 'W' ? y : y - 4;
            painter.drawRect(QRectF(x - 4, top, 8, 4));
            break;
        }
        case 'Q': {
            QPainterPath zigzag;
            zigzag.moveTo(x - 2, y - 10);
            zigzag.lineTo(x + 3, y - 4);
            zigzag.lineTo(x - 2, y);
            zigzag.lineTo(x + 3, y + 5);
            zigzag.cubicTo(x - 3, y + 3, x - 3, y + 8, x, y + 10);
            painter.setBrush(Qt::NoBrush);
            painter.setPen(QPen(painter.pen().color(), 2));
            painter.drawPath(zigzag);
            break;
        }
        default: {
            const int flags = rest.duration == 'E' ? 1 : 2;
            painter.drawLine(QPointF(x + 3, y - 8), QPointF(x - 1, y + 8));
            for (int f = 0; f < flags; ++f) {
                const qreal fy = y - 8 + f * 5;
                const qreal fx = x + 3 - f * 1.25;
                painter.drawEllipse(QRectF(fx - 7, fy - 1, 3.5, 3.5));
                painter.drawLine(QPointF(fx - 5, fy + 2), QPointF(fx, fy));
            }
            break;
        }
    }
    painter.restore();
}

void TTabView::DrawDuration(QPainter& painter, const tab::TabChord& chord,
                            const QRect& rect) const {
    if (chord.dotted) {
        // The dot half as long again, right of the head or the rest.
        painter.save();
        painter.setBrush(painter.pen().color());
        painter.drawEllipse(QPointF(rect.right() + 2, rect.bottom() - 4), 1.6, 1.6);
        painter.restore();
    }
    if (chord.rest) {
        DrawRest(painter, chord, rect);
        return;
    }
    // A note head at the bottom, hollow for whole and half notes; a stem up
    // from the half note on; a flag per eighth's halving.
    const QRectF head(rect.center().x() - 5, rect.bottom() - 7, 10, 7);
    const bool hollow = chord.duration == 'W' || chord.duration == 'H';
    painter.save();
    painter.setBrush(hollow ? QBrush(Qt::NoBrush) : QBrush(painter.pen().color()));
    painter.translate(head.center());
    painter.rotate(-20);
    painter.drawEllipse(QRectF(-head.width() / 2, -head.height() / 2, head.width(), head.height()));
    painter.restore();
    if (chord.duration == 'W') {
        return;
    }
    const qreal stemX = head.right() - 0.5;
    const qreal stemTop = rect.top() + 1;
    painter.drawLine(QPointF(stemX, head.center().y()), QPointF(stemX, stemTop));
    const int flags = chord.duration == 'E' ? 1 : chord.duration == 'S' ? 2 : 0;
    for (int f = 0; f < flags; ++f) {
        QPainterPath flag;
        const qreal y = stemTop + f * 5;
        flag.moveTo(stemX, y);
        flag.cubicTo(stemX + 2, y + 4, stemX + 8, y + 6, stemX + 5, y + 12);
        painter.drawPath(flag);
    }
}

void TTabView::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette& colours = palette();
    const QColor ink = colours.color(QPalette::Text);
    const QColor lines = colours.color(QPalette::Mid);
    const int first = kNamesWidth;
    const int last = width() - kRight;
    const int top = YOfString(0);
    const int bottom = YOfString(tab::kStrings - 1);

    // The strings, with their names, between two bar lines.
    painter.setPen(ink);
    for (int s = 0; s < tab::kStrings; ++s) {
        const int y = YOfString(s);
        painter.drawText(QRect(0, y - kStringGap / 2, kNamesWidth - 6, kStringGap),
                         Qt::AlignRight | Qt::AlignVCenter,
                         QString::fromStdString(stringNames_[s]).trimmed());
        painter.setPen(QPen(lines, 1));
        painter.drawLine(first, y, last, y);
        painter.setPen(ink);
    }
    painter.setPen(QPen(ink, 1));
    painter.drawLine(first, top, first, bottom);
    painter.drawLine(last, top, last, bottom);
    painter.drawLine(last - 3, top, last - 3, bottom);
    for (const int x : BarLineXs()) {
        painter.drawLine(x, top, x, bottom);
    }

    if (part_) {
        // The part chosen to loop, behind the frets.
        QColor chosen = colours.color(QPalette::Highlight);
        chosen.setAlpha(60);
        painter.fillRect(PartRect(), chosen);
    }
    const int playing = CursorChord();
    if (cursor_) {
        const int x = XOfTick(*cursor_);
        painter.setPen(QPen(colours.color(QPalette::Highlight), 2));
        painter.drawLine(x, top - 8, x, bottom + 8);
    }
    QFont bold = font();
    bold.setBold(true);
    for (std::size_t i = 0; i < layout_.chords.size(); ++i) {
        const tab::TabChord& chord = layout_.chords[i];
        const int x = XOfTick(chord.startTick);
        const bool current = static_cast<int>(i) == playing;
        painter.setFont(current ? bold : font());
        const QFontMetrics fm(painter.font());
        for (int s = 0; s < tab::kStrings; ++s) {
            if (chord.frets[s] < 0) {
                continue;
            }
            const QString fret = QString::number(chord.frets[s]);
            const int w = fm.horizontalAdvance(fret) + 4;
            const QRect box(x - w / 2, YOfString(s) - fm.height() / 2, w, fm.height());
            painter.fillRect(
                box, current ? colours.color(QPalette::Highlight) : colours.color(QPalette::Base));
            painter.setPen(current ? colours.color(QPalette::HighlightedText) : ink);
            painter.drawText(box, Qt::AlignCenter, fret);
        }
        painter.setPen(QPen(ink, 1.2));
        DrawDuration(painter, chord, NoteRect(static_cast<int>(i)));
    }
    // Accents over their chords, and each palm-muted passage's "P.M." with
    // dashes to the end of its last chord, as scores mark them.
    painter.setFont(font());
    painter.setPen(ink);
    for (std::size_t i = 0; i < layout_.chords.size(); ++i) {
        if (const QRect box = AccentRect(static_cast<int>(i)); !box.isEmpty()) {
            painter.drawText(box, Qt::AlignCenter, QStringLiteral(">"));
        }
    }
    for (std::size_t p = 0; p < layout_.palmMutes.size(); ++p) {
        const QRect box = PalmMuteRect(p);
        const QString mark = QStringLiteral("P.M.");
        const int markWidth = fontMetrics().horizontalAdvance(mark);
        painter.drawText(QRect(box.left(), box.top(), markWidth, box.height()),
                         Qt::AlignLeft | Qt::AlignVCenter, mark);
        const int y = box.center().y();
        if (box.right() > box.left() + markWidth + 4) {
            painter.setPen(QPen(ink, 1, Qt::DashLine));
            painter.drawLine(box.left() + markWidth + 2, y, box.right(), y);
            painter.setPen(QPen(ink, 1));
            painter.drawLine(box.right(), y - 3, box.right(), y + 3);
        }
        painter.setPen(ink);
    }
    // Held chords again after the bar lines they sound across, marked as
    // the chord is while it is heard.
    for (std::size_t h = 0; h < layout_.held.size(); ++h) {
        const tab::HeldChord& held = layout_.held[h];
        const bool current = static_cast<int>(held.chord) == playing;
        painter.setFont(current ? bold : font());
        for (int s = 0; s < tab::kStrings; ++s) {
            const QRect box = HeldFretRect(h, s);
            if (box.isEmpty()) {
                continue;
            }
            painter.fillRect(
                box, current ? colours.color(QPalette::Highlight) : colours.color(QPalette::Base));
            painter.setPen(current ? colours.color(QPalette::HighlightedText) : ink);
            painter.drawText(box, Qt::AlignCenter,
                             QStringLiteral("(%1)").arg(layout_.chords[held.chord].frets[s]));
        }
    }
}

int TTabView::BeatLeft(int beat) const {
    return XOfTick(layout_.chords.at(static_cast<std::size_t>(beat)).startTick) - kBeatLead;
}

int TTabView::BeatRight(int beat) const {
    const auto next = static_cast<std::size_t>(beat) + 1;
    if (next < layout_.chords.size()) {
        return BeatLeft(static_cast<int>(next));
    }
    return XOfTick(Ticks()) - kBeatLead;
}

int TTabView::BeatAt(int x) const {
    for (int beat = 0; beat < static_cast<int>(layout_.chords.size()); ++beat) {
        if (x >= BeatLeft(beat) && x < BeatRight(beat)) {
            return beat;
        }
    }
    return -1;
}

int TTabView::NearestBeat(int x) const {
    if (layout_.chords.empty()) {
        return -1;
    }
    if (const int beat = BeatAt(x); beat >= 0) {
        return beat;
    }
    return x < BeatLeft(0) ? 0 : static_cast<int>(layout_.chords.size()) - 1;
}

QRect TTabView::PartRect() const {
    if (!part_) {
        return {};
    }
    const int top = YOfString(0) - 10;
    const int bottom = YOfString(tab::kStrings - 1) + 10;
    return {BeatLeft(part_->first), top, BeatRight(part_->last) - BeatLeft(part_->first),
            bottom - top};
}

void TTabView::ChoosePart(std::optional<Part> part) {
    if (part && (part->first < 0 || part->last >= static_cast<int>(layout_.chords.size()) ||
                 part->first > part->last)) {
        part.reset();
    }
    if (part == part_) {
        return;
    }
    part_ = part;
    update();
    if (PartChanged) {
        PartChanged();
    }
}

void TTabView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    const int beat = BeatAt(event->position().toPoint().x());
    if (event->modifiers() & Qt::ShiftModifier) {
        // From the beat clicked last to this one; the first shift-click
        // makes a part of its one beat.
        if (beat >= 0) {
            const int from = anchor_ >= 0 ? anchor_ : beat;
            anchor_ = from;
            ChoosePart(Part{std::min(from, beat), std::max(from, beat)});
        }
        pressedAt_.reset();
        return;
    }
    pressedAt_ = event->position().toPoint();
    pressedBeat_ = beat;
    dragging_ = false;
}

void TTabView::mouseMoveEvent(QMouseEvent* event) {
    if (!pressedAt_ || !(event->buttons() & Qt::LeftButton)) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    const QPoint at = event->position().toPoint();
    if (!dragging_ && std::abs(at.x() - pressedAt_->x()) < QApplication::startDragDistance()) {
        return;
    }
    dragging_ = true;
    const int from = pressedBeat_ >= 0 ? pressedBeat_ : NearestBeat(pressedAt_->x());
    const int to = NearestBeat(at.x());
    if (from < 0 || to < 0) {
        return;
    }
    anchor_ = from;
    ChoosePart(Part{std::min(from, to), std::max(from, to)});
}

void TTabView::mouseReleaseEvent(QMouseEvent* event) {
    if (!pressedAt_ || event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    pressedAt_.reset();
    if (dragging_) {
        dragging_ = false;
        return;
    }
    // A click: outside the part it clears it, and is where a shift-click
    // goes on from.
    const int beat = pressedBeat_;
    if (!part_ || beat < part_->first || beat > part_->last) {
        ChoosePart(std::nullopt);
    }
    anchor_ = beat;
}
