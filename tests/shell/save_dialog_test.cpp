#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QSignalSpy>

#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include "shell/QtDialogs.h"
#include "support/TempFolder.h"

#ifdef __linux__
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

namespace fs = std::filesystem;

#ifdef __linux__

// Reports every file of one folder that anyone opens or reads while it lives.
class OpenedFiles {
public:
    explicit OpenedFiles(const fs::path& folder) : fd_(::inotify_init1(IN_NONBLOCK)) {
        if (fd_ >= 0) {
            ::inotify_add_watch(fd_, folder.c_str(), IN_OPEN | IN_ACCESS);
        }
    }
    ~OpenedFiles() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    OpenedFiles(const OpenedFiles&) = delete;
    OpenedFiles& operator=(const OpenedFiles&) = delete;

    bool active() const { return fd_ >= 0; }

    // Names of the files (not folders) opened or read so far.
    std::set<std::string> Names() {
        alignas(inotify_event) char buffer[4096];
        for (;;) {
            const ssize_t length = ::read(fd_, buffer, sizeof buffer);
            if (length <= 0) {
                return names_;
            }
            for (ssize_t at = 0; at < length;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if (event->len > 0 && (event->mask & IN_ISDIR) == 0) {
                    names_.insert(event->name);
                }
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
    }

private:
    int fd_;
    std::set<std::string> names_;
};

// Should anything block reading the pipe, this opens its other end after a
// while, so the reader gets its end of file and the test fails instead of
// hanging. In a passing run it is woken at once and does nothing.
class PipeWatchdog {
public:
    explicit PipeWatchdog(fs::path pipe) : pipe_(std::move(pipe)), thread_([this] { Run(); }) {}
    ~PipeWatchdog() {
        {
            const std::lock_guard lock(mutex_);
            done_ = true;
        }
        woken_.notify_one();
        thread_.join();
    }
    bool fired() const { return fired_; }

private:
    void Run() {
        std::unique_lock lock(mutex_);
        if (!woken_.wait_for(lock, std::chrono::seconds(30), [this] { return done_; })) {
            fired_ = true;
            const int writer = ::open(pipe_.c_str(), O_WRONLY | O_NONBLOCK);
            if (writer >= 0) {
                ::close(writer);
            }
        }
    }

    fs::path pipe_;
    std::mutex mutex_;
    std::condition_variable woken_;
    bool done_ = false;
    std::atomic<bool> fired_ = false;
    std::thread thread_;
};

// The save dialog lists a folder by names and what stat says. Reading a
// listed file to guess its type freezes the program for good on files whose
// read blocks, such as /proc/kmsg or a pipe without a writer.
TEST(SaveFileDialog, ListsAFolderWithoutOpeningAnyFileInIt) {
    toks_test::TempFolder folder("toks-dialog");
    toks_test::WriteText(folder / "kmsg", "no name tells what this is");
    toks_test::WriteText(folder / "take(Riff1).gp4", std::string(1042, '\1'));
    toks_test::WriteText(folder / "notes.txt", "E A D G B E");
    toks_test::WriteText(folder / "noextension",
                         "\x7f"
                         "ELF");
    fs::create_directory(folder / "riffs");
    ASSERT_EQ(::mkfifo((folder / "pipe").c_str(), 0600), 0);

    OpenedFiles opened(folder.path());
    ASSERT_TRUE(opened.active());
    PipeWatchdog watchdog(folder / "pipe");

    const QString folderPath = QString::fromStdString(folder.path().string());
    const std::unique_ptr<QFileDialog> dialog =
        MakeSaveFileDialog(nullptr, folderPath + QStringLiteral("/take"));
    auto* model = dialog->findChild<QFileSystemModel*>();
    ASSERT_NE(model, nullptr);
    QSignalSpy loaded(model, &QFileSystemModel::directoryLoaded);
    dialog->show();
    for (int round = 0; round < 100 && !loaded.contains({folderPath}); ++round) {
        loaded.wait(100);
    }
    ASSERT_TRUE(loaded.contains({folderPath}));
    QCoreApplication::processEvents();

    // Everything the file list shows of each entry, as the view asks for it
    // when it paints; then a real paint of the whole dialog.
    const QModelIndex root = model->index(folderPath);
    std::map<QString, QString> types;
    for (int row = 0; row < model->rowCount(root); ++row) {
        const QModelIndex index = model->index(row, 0, root);
        EXPECT_FALSE(model->fileIcon(index).isNull()) << model->fileName(index).toStdString();
        types[model->fileName(index)] = model->type(index);
        for (int column = 0; column < model->columnCount(root); ++column) {
            model->data(model->index(row, column, root), Qt::DisplayRole);
        }
    }
    dialog->grab();
    QCoreApplication::processEvents();

    EXPECT_EQ(opened.Names(), std::set<std::string>{});
    EXPECT_FALSE(watchdog.fired());

    // The pipe is a special file, which the dialog does not list.
    std::set<QString> listed;
    for (const auto& [name, type] : types) {
        listed.insert(name);
        EXPECT_FALSE(type.isEmpty()) << name.toStdString();
    }
    EXPECT_EQ(listed,
              (std::set<QString>{"kmsg", "take(Riff1).gp4", "notes.txt", "noextension", "riffs"}));
    EXPECT_EQ(types["riffs"], "Папка");
}

#endif

TEST(SaveFileDialog, IsQtsOwnDialogWithTheSettingsOfASaveDialog) {
    toks_test::TempFolder folder("toks-dialog");
    // Qt's own form of the paths, with "/" on Windows too.
    const auto qtPath = [](const std::filesystem::path& path) {
        return QDir::fromNativeSeparators(QString::fromStdU16String(path.u16string()));
    };
    const QString start = qtPath(folder / "take");
    const std::unique_ptr<QFileDialog> dialog = MakeSaveFileDialog(nullptr, start);
    EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
    EXPECT_EQ(dialog->fileMode(), QFileDialog::AnyFile);
    EXPECT_TRUE(dialog->testOption(QFileDialog::DontConfirmOverwrite));
    EXPECT_FALSE(dialog->testOption(QFileDialog::DontResolveSymlinks));
    EXPECT_TRUE(dialog->defaultSuffix().isEmpty());
    EXPECT_EQ(dialog->directory().absolutePath(), qtPath(folder.path()));
    EXPECT_EQ(dialog->selectedFiles(), QStringList{start});
    EXPECT_NE(dynamic_cast<NameOnlyIconProvider*>(dialog->iconProvider()), nullptr);
}

}  // namespace
