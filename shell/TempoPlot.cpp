/*
 * Turns a list of practice days into a painted line chart, with every position derived anew from
 * the widget's current size, font and days. SetDays replaces the list and asks for a repaint;
 * paintEvent then takes the frame from PlotArea, the scale from LowestTempo and HighestTempo, and
 * the dots from Points. Points uses the same frame and scale, so the dots agree with the printed
 * tempi. The days must arrive in ascending order, because the first and last entries set the
 * horizontal scale.
 */
#include "shell/TempoPlot.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {

// Both ends of the scale use this step, so the tempi printed beside the plot are multiples of ten.
constexpr int kTempoRound = 10;  // the plot's tempo range in whole tens
constexpr qreal kPointRadius = 3.0;
constexpr std::size_t kLabelledDays = 12;

QString DayLabel(std::int64_t day) {
    return QString::fromStdString(library::DayText(day));
}

}  // namespace

TTempoPlot::TTempoPlot(QWidget* parent) : QWidget(parent) {
    // Tells Qt not to erase the background first, so paintEvent has to fill the whole rectangle
    // itself or old pixels would stay.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TTempoPlot::SetDays(std::vector<library::PracticeDay> days) {
    days_ = std::move(days);
    update();
}

QSize TTempoPlot::sizeHint() const {
    return {320, 130};
}

QSize TTempoPlot::minimumSizeHint() const {
    return {200, 90};
}

// Subtracting 1 before rounding down keeps the lowest point off the bottom line: 120 gives 110,
// and 125 gives 120. When all days share one tempo a whole step is taken off instead, so 125 gives
// 110. The result is never below zero, and is zero without days.
int TTempoPlot::LowestTempo() const {
    if (days_.empty()) {
        return 0;
    }
    int lowest = days_.front().bestTempo;
    int highest = lowest;
    for (const library::PracticeDay& day : days_) {
        lowest = std::min(lowest, day.bestTempo);
        highest = std::max(highest, day.bestTempo);
    }
    // A little room below the lowest point, in whole tens.
    return std::max(0,
                    (lowest - (lowest == highest ? kTempoRound : 1)) / kTempoRound * kTempoRound);
}

int TTempoPlot::HighestTempo() const {
    if (days_.empty()) {
        return 0;
    }
    int highest = 0;
    for (const library::PracticeDay& day : days_) {
        highest = std::max(highest, day.bestTempo);
    }
    // Adding a full step before rounding down puts the top strictly above the best tempo: 120 and
    // 125 both give 130.
    return (highest + kTempoRound) / kTempoRound * kTempoRound;
}

// The margins come from sample texts in the current font: the tempo labels stand to the left, the
// dates below, and half a date's width is kept on the right so that the last date, centred under
// its point, isn't cut off.
QRectF TTempoPlot::PlotArea() const {
    const QFontMetrics metrics(font());
    const qreal left = metrics.horizontalAdvance(QStringLiteral("300")) + 8;
    const qreal dateHalf = metrics.horizontalAdvance(QStringLiteral("2025-03-14")) / 2.0;
    const qreal top = metrics.height() / 2.0 + 2;
    const qreal bottom = metrics.height() + 6;
    return QRectF(QPointF(left + dateHalf / 2, top),
                  QPointF(width() - dateHalf - 4, height() - bottom));
}

std::vector<QPointF> TTempoPlot::Points() const {
    std::vector<QPointF> points;
    if (days_.empty()) {
        return points;
    }
    const QRectF area = PlotArea();
    const std::int64_t first = days_.front().day;
    const std::int64_t last = days_.back().day;
    const int lowest = LowestTempo();
    // At least 1, since y is divided by it.
    const int range = std::max(1, HighestTempo() - lowest);
    for (const library::PracticeDay& day : days_) {
        // A single date has no span to divide by, so its point goes in the middle. Otherwise x
        // follows the calendar: for days 100, 104 and 110 the middle point lies 40% of the way
        // across.
        const qreal x = last == first
                            ? area.center().x()
                            : area.left() + area.width() * static_cast<qreal>(day.day - first) /
                                                static_cast<qreal>(last - first);
        // Widget y grows downwards, so a higher tempo is subtracted from the bottom: on a scale
        // from 120 to 150, a tempo of 135 lands halfway up.
        const qreal y = area.bottom() - area.height() * (day.bestTempo - lowest) / range;
        points.emplace_back(x, y);
    }
    return points;
}

void TTempoPlot::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().base());
    painter.setPen(palette().mid().color());
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    // Leaving here also protects the code below, which takes the front and back of the points and
    // days without checking.
    if (days_.empty()) {
        painter.setPen(palette().placeholderText().color());
        painter.drawText(rect(), Qt::AlignCenter, QStringLiteral("Занятий ещё не было."));
        return;
    }
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area = PlotArea();
    const QFontMetrics metrics(font());

    // The tempo scale: the bottom and the top line, each with its tempo.
    painter.setPen(QPen(palette().midlight().color(), 1, Qt::DashLine));
    painter.drawLine(area.topLeft(), area.topRight());
    painter.drawLine(area.bottomLeft(), area.bottomRight());
    painter.setPen(palette().text().color());
    const qreal labelRight = area.left() - 4;
    for (const auto& [tempo, y] :
         {std::pair{HighestTempo(), area.top()}, std::pair{LowestTempo(), area.bottom()}}) {
        painter.drawText(QRectF(0, y - metrics.height() / 2.0, labelRight, metrics.height()),
                         Qt::AlignRight | Qt::AlignVCenter, QString::number(tempo));
    }
    // The first and the last day under the points.
    const qreal dateTop = area.bottom() + 3;
    const std::vector<QPointF> points = Points();
    const auto dateAt = [&](qreal x, std::int64_t day) {
        const QString text = DayLabel(day);
        const qreal half = metrics.horizontalAdvance(text) / 2.0;
        painter.drawText(QRectF(x - half, dateTop, 2 * half, metrics.height()), Qt::AlignCenter,
                         text);
    };
    dateAt(points.front().x(), days_.front().day);
    // With one day the first date is also the last and is already drawn.
    if (days_.size() > 1) {
        dateAt(points.back().x(), days_.back().day);
    }

    const QColor line = palette().highlight().color();
    painter.setPen(QPen(line, 2));
    if (points.size() > 1) {
        QPainterPath path(points.front());
        for (std::size_t i = 1; i < points.size(); ++i) {
            path.lineTo(points[i]);
        }
        painter.drawPath(path);
    }
    // Set only after the line is drawn, because drawPath would otherwise fill the area enclosed by
    // the path as well.
    painter.setBrush(line);
    for (const QPointF& point : points) {
        painter.drawEllipse(point, kPointRadius, kPointRadius);
    }
    // Each day's tempo over its point, while there is room for them.
    if (points.size() <= kLabelledDays) {
        // Points and days_ have the same order and length, so one index serves both. The clamp
        // moves only the label sideways at the plot's edges; the point stays where it is.
        painter.setPen(palette().text().color());
        for (std::size_t i = 0; i < points.size(); ++i) {
            const QString tempo = QString::number(days_[i].bestTempo);
            const qreal half = metrics.horizontalAdvance(tempo) / 2.0 + 1;
            const qreal x = std::clamp(points[i].x(), area.left() + half, area.right() - half);
            painter.drawText(QRectF(x - half, points[i].y() - kPointRadius - metrics.height(),
                                    2 * half, metrics.height()),
                             Qt::AlignCenter, tempo);
        }
    }
}
