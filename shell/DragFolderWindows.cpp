#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include <windows.h>

#include "shell/DragFolder.h"

namespace {

constexpr char kLockName[] = "toks-drag.lock";

std::wstring LockOf(const QString& folder) {
    return QDir::toNativeSeparators(QDir(folder).filePath(QLatin1String(kLockName))).toStdWString();
}

}  // namespace

int RemoveStaleDragFolders(const QString& tempPath) {
    int removed = 0;
    // A process id may be taken again at once on Windows, so the id in the
    // name says nothing; the lock file a run holds open in its folder does.
    // A folder whose lock can be opened for deletion has no run holding it;
    // one without a lock is left for a minute, as its run may be making it.
    QDirIterator entries(tempPath, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    while (entries.hasNext()) {
        entries.next();
        const QFileInfo entry = entries.fileInfo();
        if (!entry.fileName().startsWith(QLatin1String(kDragFolderPrefix)) || entry.isSymLink()) {
            continue;
        }
        const HANDLE handle = ::CreateFileW(LockOf(entry.filePath()).c_str(), DELETE, 0, nullptr,
                                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle != INVALID_HANDLE_VALUE) {
            ::CloseHandle(handle);
        } else if (::GetLastError() != ERROR_FILE_NOT_FOUND ||
                   entry.lastModified().secsTo(QDateTime::currentDateTime()) < 60) {
            continue;  // held by a live run, or one just starting
        }
        if (QDir(entry.filePath()).removeRecursively()) {
            ++removed;
        }
    }
    return removed;
}

DragFolderLock::DragFolderLock(const QString& folder) {
    // Shared with no one, and let go by the system when the process ends,
    // however it ends.
    handle_ = ::CreateFileW(LockOf(folder).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_HIDDEN, nullptr);
}

DragFolderLock::~DragFolderLock() {
    if (handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE) {
        ::CloseHandle(handle_);
    }
}

// Windows sends no SIGTERM: a program is ended by closing its windows, or
// killed outright, and the next start removes what a killed run left.
void QuitOnTerminationSignals(QCoreApplication& /*app*/) {}
