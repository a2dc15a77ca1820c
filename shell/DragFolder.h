// The folder the riffs dragged out of the list are written to: one per run,
// in the system's temporary folder, gone when the program ends, also when it
// is ended by SIGTERM or SIGINT; folders left by runs that were killed are
// removed at the next start.
#pragma once

#include <QString>

class QCoreApplication;

// The start of the drag folders' names.
inline constexpr char kDragFolderPrefix[] = "toks-drag-";

// The name pattern of this run's drag folder, for QTemporaryDir:
// "toks-drag-<process id>-XXXXXX" in `tempPath`.
QString DragFolderTemplate(const QString& tempPath);

// Removes the drag folders in `tempPath` that belong to the user and were
// left by a run that no longer lives. Returns how many were removed.
int RemoveStaleDragFolders(const QString& tempPath);

// The system's side (removing stale folders, the lock, the signals) is one
// file per system: DragFolderPosix.cpp and DragFolderWindows.cpp.

// Marks a drag folder as this run's while it lives. On Windows, whose
// process ids are taken again at once, it holds a lock file in the folder
// open, shared with no one; the system lets go of it when the process ends,
// however it ends. Elsewhere the process id in the folder's name does this.
// Must go before its folder is removed.
class DragFolderLock {
public:
    explicit DragFolderLock(const QString& folder);
    ~DragFolderLock();
    DragFolderLock(const DragFolderLock&) = delete;
    DragFolderLock& operator=(const DragFolderLock&) = delete;

private:
    [[maybe_unused]] void* handle_ = nullptr;
};

// SIGTERM and SIGINT end the event loop as closing the window would, so the
// windows and the drag folder are cleaned up on the way out.
void QuitOnTerminationSignals(QCoreApplication& app);
