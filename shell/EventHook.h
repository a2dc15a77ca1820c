// An event filter made of a function, for windows that watch events of their
// controls beside the ones their own eventFilter already handles.
#pragma once

#include <QObject>

#include <functional>
#include <utility>

class EventHook final : public QObject {
public:
    // The hook returns true for an event it has taken, which then goes no
    // further.
    EventHook(QObject* parent, std::function<bool(QObject*, QEvent*)> hook)
        : QObject(parent), hook_(std::move(hook)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override { return hook_(watched, event); }

private:
    std::function<bool(QObject*, QEvent*)> hook_;
};
