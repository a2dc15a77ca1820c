#include "shell/DragFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <limits>

#ifndef _WIN32
#include <QSocketNotifier>

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#endif

namespace {

constexpr char kPrefix[] = "toks-drag-";

#ifndef _WIN32
bool ProcessLives(qint64 id) {
    return id > 0 && id <= std::numeric_limits<pid_t>::max() &&
           (::kill(static_cast<pid_t>(id), 0) == 0 || errno == EPERM);
}

bool OwnedByUser(const QFileInfo& info) {
    return info.ownerId() == ::geteuid();
}

// The write end of the pipe the signal handler wakes the event loop with.
int signalPipe = -1;

void OnTerminationSignal(int) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(signalPipe, &byte, 1);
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
    static const QRegularExpression name(QStringLiteral("^toks-drag-([0-9]{1,10})-[A-Za-z0-9]{6}$"));
    const QFileInfoList entries = QDir(tempPath).entryInfoList(
        {QLatin1String(kPrefix) + u'*'}, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QFileInfo& entry : entries) {
        const QRegularExpressionMatch match = name.match(entry.fileName());
        if (!match.hasMatch() || entry.isSymLink() || !OwnedByUser(entry) ||
            ProcessLives(match.captured(1).toLongLong())) {
            continue;
        }
        if (QDir(entry.filePath()).removeRecursively()) {
            ++removed;
        }
    }
#else
    // A process id may be taken again at once on Windows; left for the
    // system's own clean-up of the temporary folder.
    (void)tempPath;
#endif
    return removed;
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
