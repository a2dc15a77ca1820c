#include "shell/DragFolder.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include <algorithm>
#include <limits>

#ifdef _WIN32
#include <windows.h>
#else
#include <QSocketNotifier>

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#endif

namespace {

constexpr char kPrefix[] = "toks-drag-";
#ifdef _WIN32
constexpr char kLockName[] = "toks-drag.lock";
#endif

#ifndef _WIN32
bool ProcessLives(qint64 id) {
    return id > 0 && id <= std::numeric_limits<pid_t>::max() &&
           (::kill(static_cast<pid_t>(id), 0) == 0 || errno == EPERM);
}

// The process id in "toks-drag-<id>-XXXXXX", or 0 when the name is not of
// that form. Read by hand: a regular expression would cost the idle program
// the memory of its compiler.
qint64 ProcessIdOf(const QString& name) {
    const qsizetype prefix = static_cast<qsizetype>(sizeof kPrefix - 1);
    const qsizetype dash = name.lastIndexOf(u'-');
    if (!name.startsWith(QLatin1String(kPrefix)) || dash <= prefix || name.size() - dash != 7 ||
        dash - prefix > 10) {
        return 0;
    }
    for (qsizetype i = dash + 1; i < name.size(); ++i) {
        if (!name[i].isLetterOrNumber() || name[i].unicode() > 0x7f) {
            return 0;
        }
    }
    bool ok = false;
    const qint64 id = name.mid(prefix, dash - prefix).toLongLong(&ok);
    const bool digitsOnly = std::all_of(name.begin() + prefix, name.begin() + dash,
                                        [](QChar c) { return c >= u'0' && c <= u'9'; });
    return ok && digitsOnly ? id : 0;
}

bool OwnedByUser(const QFileInfo& info) {
    return info.ownerId() == ::geteuid();
}

// The write end of the pipe the signal handler wakes the event loop with.
int signalPipe = -1;

void OnTerminationSignal(int) {
    const int interrupted = errno;  // the code the signal broke into keeps its errno
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(signalPipe, &byte, 1);
    errno = interrupted;
}
#endif

}  // namespace

QString DragFolderTemplate(const QString& tempPath) {
    return QDir(tempPath).filePath(QStringLiteral("%1%2-XXXXXX")
                                       .arg(QLatin1String(kPrefix))
                                       .arg(QCoreApplication::applicationPid()));
}

int RemoveStaleDragFolders(const QString& tempPath) {
    int removed = 0;
#ifndef _WIN32
    // Without a name filter, which would compile a regular expression.
    QDirIterator entries(tempPath, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    while (entries.hasNext()) {
        entries.next();
        const QFileInfo entry = entries.fileInfo();
        const qint64 id = ProcessIdOf(entry.fileName());
        if (id == 0 || entry.isSymLink() || !OwnedByUser(entry) || ProcessLives(id)) {
            continue;
        }
        if (QDir(entry.filePath()).removeRecursively()) {
            ++removed;
        }
    }
#else
    // A process id may be taken again at once on Windows, so the id in the
    // name says nothing; the lock file a run holds open in its folder does.
    // A folder whose lock can be opened for deletion has no run holding it;
    // one without a lock is left for a minute, as its run may be making it.
    QDirIterator entries(tempPath, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    while (entries.hasNext()) {
        entries.next();
        const QFileInfo entry = entries.fileInfo();
        if (!entry.fileName().startsWith(QLatin1String(kPrefix)) || entry.isSymLink()) {
            continue;
        }
        const std::wstring lock =
            QDir::toNativeSeparators(QDir(entry.filePath()).filePath(QLatin1String(kLockName)))
                .toStdWString();
        const HANDLE handle = ::CreateFileW(lock.c_str(), DELETE, 0, nullptr, OPEN_EXISTING,
                                            FILE_ATTRIBUTE_NORMAL, nullptr);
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
#endif
    return removed;
}

DragFolderLock::DragFolderLock(const QString& folder) {
#ifdef _WIN32
    const std::wstring lock =
        QDir::toNativeSeparators(QDir(folder).filePath(QLatin1String(kLockName))).toStdWString();
    // Shared with no one, and let go by the system when the process ends,
    // however it ends.
    handle_ = ::CreateFileW(lock.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_HIDDEN, nullptr);
#else
    (void)folder;
#endif
}

DragFolderLock::~DragFolderLock() {
#ifdef _WIN32
    if (handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE) {
        ::CloseHandle(handle_);
    }
#endif
}

void QuitOnTerminationSignals(QCoreApplication& app) {
#ifndef _WIN32
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, ends) != 0) {
        return;
    }
    signalPipe = ends[0];
    auto* notifier = new QSocketNotifier(ends[1], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [fd = ends[1]] {
        char drained[16];
        while (::read(fd, drained, sizeof drained) > 0) {
        }
        QCoreApplication::quit();
    });
    struct sigaction action {};
    action.sa_handler = OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
#else
    (void)app;
#endif
}
