// A small plot of a riff's progress: its best clean tempo on each day it was
// practised, days along the bottom (spaced as the calendar spaces them),
// tempo up the side. Drawn by the program.
#pragma once

#include <QPointF>
#include <QWidget>

#include <vector>

#include "library/library.h"

class TTempoPlot : public QWidget {
public:
    explicit TTempoPlot(QWidget* parent = nullptr);

    void SetDays(std::vector<library::PracticeDay> days);
    const std::vector<library::PracticeDay>& Days() const { return days_; }

    // Where each day's point is drawn, in the widget, for the size it has.
    std::vector<QPointF> Points() const;
    // The tempi at the bottom and the top of the plot.
    int LowestTempo() const;
    int HighestTempo() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRectF PlotArea() const;

    std::vector<library::PracticeDay> days_;
};
