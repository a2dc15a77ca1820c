#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QSocketNotifier>

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <limits>

#include "shell/DragFolder.h"

namespace {

bool ProcessLives(qint64 id) {
    return id > 0 && id <= std::numeric_limits<pid_t>::max() &&
           (::kill(static_cast<pid_t>(id), 0) == 0 || errno == EPERM);
}

// The process id in "toks-drag-<id>-XXXXXX", or 0 when the name is not of
// that form. Read by hand: a regular expression would cost the idle program
// the memory of its compiler.
qint64 ProcessIdOf(const QString& name) {
    const qsizetype prefix = static_cast<qsizetype>(sizeof kDragFolderPrefix - 1);
    const qsizetype dash = name.lastIndexOf(u'-');
    if (!name.startsWith(QLatin1String(kDragFolderPrefix)) || dash <= prefix ||
        name.size() - dash != 7 || dash - prefix > 10) {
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

}  // namespace

int RemoveStaleDragFolders(const QString& tempPath) {
    int removed = 0;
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
    return removed;
}

// The process id in the folder's name marks it as this run's.
DragFolderLock::DragFolderLock(const QString& /*folder*/) {}

DragFolderLock::~DragFolderLock() = default;

void QuitOnTerminationSignals(QCoreApplication& app) {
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
}
