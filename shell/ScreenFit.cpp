/*
 * Moves a window by the least distance that brings its frame into the available area, or leaves it
 * alone.
 */
#include "shell/ScreenFit.h"

#include <QRect>
#include <QScreen>
#include <QWidget>

#include <algorithm>

void MoveWholeOntoScreenByQtsFrame(QWidget& window) {
    if (window.screen() == nullptr) {
        return;
    }
    const QRect available = window.screen()->availableGeometry();
    const QRect frame = window.frameGeometry();
    QPoint place = frame.topLeft();
    // right() is the last pixel inside: for 0 to 1919 and a width of 800, x is at most 1120.
    place.setX(
        std::max(available.left(), std::min(place.x(), available.right() + 1 - frame.width())));
    place.setY(
        std::max(available.top(), std::min(place.y(), available.bottom() + 1 - frame.height())));
    if (place != frame.topLeft()) {
        window.move(place);  // the frame's place
    }
}
