// The few things the windows need that block, open modal windows or read the
// outside world: message boxes, the save dialog, the wait and the clock. The
// program uses QtPlatform; tests put in a fake that answers at once, so the
// commands can be driven headless. The audio output is a seam of its own
// (AudioPlayer, audio/AudioModule.h).
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

class QWidget;

// How a save dialog presents itself: its title and file type filters.
struct SaveDialogLook {
    QString title;
    QStringList filters;
};

class Platform {
public:
    virtual ~Platform() = default;

    // A modal message with an OK button; returns when the user closes it.
    virtual void ShowMessage(QWidget* parent, const QString& caption, const QString& text) = 0;

    // The same with a longer text the user can unfold below the message. The
    // message must make sense on its own: services without room for details
    // show the message alone.
    virtual void ShowDetailedMessage(QWidget* parent, const QString& caption, const QString& text,
                                     const QString& /*details*/) {
        ShowMessage(parent, caption, text);
    }

    // The standard error box: critical icon, OK button.
    virtual void ShowError(QWidget* parent, const QString& caption, const QString& text) = 0;

    // The save-file dialog, starting at `fileName`; nothing when cancelled.
    // `look` gives a title and file type filters; empty, Qt's own "save as"
    // title and no filter.
    virtual std::optional<QString> RunSaveDialog(QWidget* parent, const QString& fileName,
                                                 const SaveDialogLook& look) = 0;

    // Blocks for the given time while the windows keep painting; user input
    // waits until DiscardPendingInput or the event loop takes it.
    virtual void Wait(int milliseconds) = 0;

    // Lets the input that arrived during Wait reach the windows now, while the
    // caller still has them disabled, so that none of it acts later.
    virtual void DiscardPendingInput() = 0;

    // Whole seconds since 1 January 1970 UTC.
    virtual std::int64_t NowSeconds() = 0;
};

class QtPlatform final : public Platform {
public:
    void ShowMessage(QWidget* parent, const QString& caption, const QString& text) override;
    void ShowDetailedMessage(QWidget* parent, const QString& caption, const QString& text,
                             const QString& details) override;
    void ShowError(QWidget* parent, const QString& caption, const QString& text) override;
    std::optional<QString> RunSaveDialog(QWidget* parent, const QString& fileName,
                                         const SaveDialogLook& look) override;
    void Wait(int milliseconds) override;
    void DiscardPendingInput() override;
    std::int64_t NowSeconds() override;
};
