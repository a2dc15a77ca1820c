/*
 * Copies and drags the selected lines out of a list, and draws and tells what a plain item view
 * would not. Copying and dragging each build their own QMimeData, the text in list order and a
 * score when there is exactly one line. A left press decides whether the coming mouse movement may
 * drag or selects, and keeps the press position for startDrag; the release turns dragging on
 * again. startDrag takes its data from mimeData and its picture from DragImage. The std::function
 * members are optional and are tested before each call.
 */
#include "shell/RiffList.h"

#include <QClipboard>
#include <QDrag>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStyleOptionFocusRect>
#include <QStylePainter>
#include <QToolTip>

#include <algorithm>

#include "musicxml/musicxml_file.h"
#include "shell/XServerTime.h"
#include "tab/tab.h"

// The length is passed along, so the constant needs no terminating zero.
const QString TRiffList::kMusicXmlMimeType = QString::fromUtf8(
    musicxml::kMimeType.data(), static_cast<qsizetype>(musicxml::kMimeType.size()));

TRiffList::TRiffList(QWidget* parent) : QListWidget(parent) {
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
    setDefaultDropAction(Qt::CopyAction);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

QString TRiffList::ToolTipAt(const QPoint& position) const {
    const QListWidgetItem* line = itemAt(position);
    if (line == nullptr) {
        return {};
    }
    const QRect shown = visualItemRect(line);
    // The style's margin counts on both sides: text 180 wide at left 0 with a margin of 2 ends at
    // 184, and needs a viewport of at least 184. Scrolled 30 to the right, left is -30 and the
    // tooltip appears even if the line's end is in view.
    const int textRight = shown.left() + fontMetrics().horizontalAdvance(line->text()) +
                          2 * style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this);
    if (shown.left() >= 0 && textRight <= viewport()->width()) {
        return {};
    }
    // Rich text, which a tooltip wraps, so a line of sixteen bars still fits
    // on the screen.
    return QStringLiteral("<qt>%1</qt>").arg(line->text().toHtmlEscaped());
}

bool TRiffList::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        const QString tip = ToolTipAt(help->pos());
        if (tip.isEmpty()) {
            QToolTip::hideText();
        } else {
            // A tip that is not empty means there is a line at this point, so itemAt gives no null
            // here. The rectangle makes the tip go away once the mouse leaves that line.
            QToolTip::showText(help->globalPos(), tip, viewport(),
                               visualItemRect(itemAt(help->pos())));
        }
        // Handled in both cases, so the base class does not show a tooltip of its own.
        return true;
    }
    return QListWidget::viewportEvent(event);
}

QStringList TRiffList::SelectedLines() const {
    QStringList lines;
    // Goes by row because selectedItems() does not promise list order.
    for (int row = 0; row < count(); ++row) {
        if (item(row)->isSelected()) {
            lines << item(row)->text();
        }
    }
    return lines;
}

QString TRiffList::SelectionText() const {
    return SelectedLines().join(u'\n');
}

void TRiffList::CopySelection() {
    if (!selectedItems().isEmpty()) {
        // A drop target may have left the connection's time in the future,
        // where the server refuses the claim of the clipboard.
        RepairXServerTime();
        const QStringList lines = SelectedLines();
        auto* data = new QMimeData();
        data->setText(lines.join(u'\n'));
        // An empty ScoreOfLine would throw if called, so it is tested first. Two or more lines go
        // as text alone.
        if (lines.size() == 1 && ScoreOfLine) {
            data->setData(kMusicXmlMimeType, ScoreOfLine(lines.front()));
        }
        // The clipboard takes ownership of the data.
        QGuiApplication::clipboard()->setMimeData(data);
    }
}

void TRiffList::CopySelectionAsTab(const riffs::Tuning& tuning) {
    std::vector<std::string> lines;
    for (const QString& line : SelectedLines()) {
        lines.push_back(line.toStdString());
    }
    if (!lines.empty()) {
        RepairXServerTime();
        QGuiApplication::clipboard()->setText(QString::fromStdString(tab::TabText(lines, tuning)));
    }
}

QMimeData* TRiffList::mimeData(const QList<QListWidgetItem*>& items) const {
    QList<QListWidgetItem*> inListOrder = items;
    // Sorts a copy by row, as the items may come in another order: rows 5, 2, 3 become 2, 3, 5.
    // FilesForDrag gets the lines in this order too.
    std::sort(inListOrder.begin(), inListOrder.end(),
              [this](QListWidgetItem* a, QListWidgetItem* b) { return row(a) < row(b); });
    QStringList lines;
    for (const QListWidgetItem* item : inListOrder) {
        lines << item->text();
    }
    auto* data = new QMimeData();
    data->setText(lines.join(u'\n'));
    if (lines.size() == 1 && ScoreOfLine) {
        data->setData(kMusicXmlMimeType, ScoreOfLine(lines.front()));
    }
    if (FilesForDrag) {
        const QList<QUrl> files = FilesForDrag(lines);
        // With no files the URL format is left out, and the drag offers only the text and perhaps
        // the score.
        if (!files.isEmpty()) {
            data->setUrls(files);
        }
    }
    return data;
}

QStringList TRiffList::mimeTypes() const {
    return {QStringLiteral("text/uri-list"), QStringLiteral("text/plain"), kMusicXmlMimeType};
}

Qt::DropActions TRiffList::supportedDropActions() const {
    return Qt::CopyAction;
}

void TRiffList::paintEvent(QPaintEvent* event) {
    QListWidget::paintEvent(event);
    if (!hasFocus() || currentIndex().isValid()) {
        return;
    }
    QStyleOptionFocusRect option;
    option.initFrom(this);
    // One pixel in on each side, so a viewport of 200 by 100 gets a frame of 198 by 98 that is not
    // cut off at the edge.
    option.rect = viewport()->rect().adjusted(1, 1, -1, -1);
    option.backgroundColor = palette().color(QPalette::Base);
    QStylePainter painter(viewport());
    painter.drawPrimitive(QStyle::PE_FrameFocusRect, option);
}

void TRiffList::focusInEvent(QFocusEvent* event) {
    QListWidget::focusInEvent(event);
    // The frame runs around the whole viewport, so all of it is repainted; updating one line would
    // not draw the frame, nor erase it when the focus goes.
    viewport()->update();
}

void TRiffList::focusOutEvent(QFocusEvent* event) {
    QListWidget::focusOutEvent(event);
    viewport()->update();
}

void TRiffList::keyPressEvent(QKeyEvent* event) {
    // The item view alone would copy only the current line.
    if (event->matches(QKeySequence::Copy)) {
        CopySelection();
        event->accept();
        return;
    }
    QListWidget::keyPressEvent(event);
}

void TRiffList::mousePressEvent(QMouseEvent* event) {
    // A plain press on a line already selected may start a drag of the
    // selection; any other press selects, and moving on from it selects
    // further, as in a list without dragging.
    if (event->button() == Qt::LeftButton) {
        pressPosition_ = event->position().toPoint();
        const QListWidgetItem* pressed = itemAt(event->position().toPoint());
        const bool plain = (event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier)) == 0;
        setDragEnabled(pressed != nullptr && pressed->isSelected() && plain);
    }
    QListWidget::mousePressEvent(event);
}

void TRiffList::mouseReleaseEvent(QMouseEvent* event) {
    QListWidget::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton) {
        setDragEnabled(true);
    }
}

// Sizes are worked out in logical pixels and multiplied by the scale only for the pixmap. A line
// of 600 by 40 device pixels at scale 2 is 300 by 20; with a count 14 wide the badge is 24 wide,
// the image 326 by 20 (652 by 40 in device pixels), and the badge starts at 301.
QPixmap TRiffList::DragImage(const QPixmap& line, int riffs) const {
    if (riffs < 2) {
        return line;
    }
    // A badge at the line's right end, as file managers show a count.
    const QString count = QString::number(riffs);
    QFont badgeFont = font();
    badgeFont.setBold(true);
    const QFontMetrics metrics(badgeFont);
    const qreal scale = line.devicePixelRatio();
    const int height = qRound(line.height() / scale);
    // Never narrower than it is high, so a single digit sits in a circle.
    const int width = std::max(height, metrics.horizontalAdvance(count) + height / 2);
    QPixmap image(QSize(qRound(line.width() / scale) + width + 2, height) * scale);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.drawPixmap(0, 0, line);
    const QRectF badge(image.width() / scale - width - 1, 0, width, height);
    painter.setPen(Qt::NoPen);
    painter.setBrush(palette().color(QPalette::Highlight));
    painter.drawRoundedRect(badge, height / 2.0, height / 2.0);
    painter.setPen(palette().color(QPalette::HighlightedText));
    painter.setFont(badgeFont);
    painter.drawText(badge, Qt::AlignCenter, count);
    return image;
}

void TRiffList::startDrag(Qt::DropActions /*supportedActions*/) {
    const QList<QListWidgetItem*> items = selectedItems();
    if (items.isEmpty()) {
        return;
    }
    // The QPointer turns null if the drag is deleted during RunDrag, and the delete below then
    // does nothing.
    QPointer<QDrag> drag = new QDrag(this);
    drag->setMimeData(mimeData(items));
    // The line under the mouse follows it, with the number of riffs that go
    // when there are more.
    if (const QListWidgetItem* current = currentItem(); current && current->isSelected()) {
        const QRect rect = visualItemRect(current);
        drag->setPixmap(DragImage(viewport()->grab(rect), static_cast<int>(items.size())));
        // The picture stays under the mouse where it was pressed: a press at (50, 45) on a line
        // whose corner is (0, 40) gives (50, 5).
        drag->setHotSpot(pressPosition_ - rect.topLeft());
    }
    if (RunDrag) {
        RunDrag(*drag);
        delete drag;
    } else {
        // Qt deletes the drag once it is over.
        drag->exec(Qt::CopyAction, Qt::CopyAction);
    }
    // The target's answers may have carried a bogus time.
    RepairXServerTime();
    // Reached after either way of running the drag, but not when the selection was empty and no
    // drag began.
    if (DragFinished) {
        DragFinished();
    }
}
