// The Main window's riff list: a list of lines with extended selection that
// copies every selected line with Ctrl+C and lets the selected lines be
// dragged out, as text and as files the window provides. A line too long for
// the list's width is scrolled across and told whole in its tooltip. An item view shows
// the keyboard focus only around its current line, so an empty list with the
// focus would look just like one without; this one then frames its whole
// inner area.
#pragma once

#include <QByteArray>
#include <QList>
#include <QListWidget>
#include <QPixmap>
#include <QStringList>
#include <QUrl>

#include <functional>

#include "riffs/tunings.h"

class QDrag;

class TRiffList : public QListWidget {
public:
    explicit TRiffList(QWidget* parent);

    // The texts of the selected lines, in list order.
    QStringList SelectedLines() const;
    // The selected lines in list order, one per line, without a line break
    // after the last: the text Ctrl+C and a drag carry.
    QString SelectionText() const;
    // Puts SelectionText on the clipboard, and with a single riff selected
    // its MusicXML score too (kMusicXmlMimeType); nothing when nothing is
    // selected.
    void CopySelection();
    // Puts the selected riffs on the clipboard as plain-text guitar tab, one
    // block per riff in list order; nothing when nothing is selected.
    void CopySelectionAsTab(const riffs::Tuning& tuning = riffs::StandardTuning());

    // What a drag of `items` carries: text/plain, the lines in list order,
    // text/uri-list, the files FilesForDrag gives for them, and for a single
    // riff its MusicXML score.
    QMimeData* mimeData(const QList<QListWidgetItem*>& items) const override;
    QStringList mimeTypes() const override;
    // Lines are only ever copied out, never moved: a drop elsewhere must not
    // take them out of the list.
    Qt::DropActions supportedDropActions() const override;

    // Complete files standing for the given lines, for applications that
    // take files; none when not set.
    std::function<QList<QUrl>(const QStringList& lines)> FilesForDrag;
    // The MusicXML score of a line, offered to notation programs beside the
    // text (a score holds one riff, so only when one is copied or dragged);
    // not offered when not set.
    std::function<QByteArray(const QString& line)> ScoreOfLine;
    static const QString kMusicXmlMimeType;
    // Called once a drag has ended, whatever became of it.
    std::function<void()> DragFinished;
    // Runs the drag and returns what the target did with it; QDrag::exec
    // unless a test puts something else in.
    std::function<Qt::DropAction(QDrag& drag)> RunDrag;

    // The tooltip over a point of the viewport: the whole line there when
    // the list shows only part of it (the list is narrower than the line, or
    // scrolled across), wrapped at its blanks; empty over a line shown whole
    // and off the lines.
    QString ToolTipAt(const QPoint& position) const;

    // What follows the mouse in a drag: the pressed line, and beside it the
    // number of riffs when more than one goes.
    QPixmap DragImage(const QPixmap& line, int riffs) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;

private:
    // Where the last left press was, in the viewport.
    QPoint pressPosition_;
};
