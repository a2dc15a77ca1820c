// The drag folder's life: removed when a run ends by a signal, and what a
// killed run left removed at the next start.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "shell/DragFolder.h"
#include "support/TempFolder.h"

#ifndef _WIN32
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;
#endif

namespace {

namespace fs = std::filesystem;

#ifndef _WIN32
// The id of a process that has ended.
pid_t EndedProcess() {
    const pid_t child = ::fork();
    if (child == 0) {
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}

TEST(DragFolder, OnlyFoldersOfEndedRunsOfTheUserAreRemoved) {
    toks_test::TempFolder temp("toks-dragtest");
    const std::string ended = std::to_string(EndedProcess());
    const std::string alive = std::to_string(::getpid());
    for (const std::string& name : std::vector<std::string>{
             "toks-drag-" + ended + "-a1B2c3", "toks-drag-" + alive + "-a1B2c3",
             "toks-drag-x-a1B2c3", "toks-drag-" + ended + "-toolong", "toks-other"}) {
        fs::create_directory(temp / name);
        toks_test::WriteText(temp / name / "Riff1.mid", "MThd");
    }
    // A link of that name is left alone, and so is what it leads to.
    fs::create_directory(temp / "kept");
    fs::create_directory_symlink(temp / "kept", temp / ("toks-drag-" + ended + "-Link00"));

    EXPECT_EQ(RemoveStaleDragFolders(QString::fromStdString(temp.path().string())), 1);
    EXPECT_EQ(temp.Names(),
              (std::vector<std::string>{
                  "kept", "toks-drag-" + alive + "-a1B2c3", "toks-drag-" + ended + "-Link00",
                  "toks-drag-" + ended + "-toolong", "toks-drag-x-a1B2c3", "toks-other"}));
}

TEST(DragFolder, ItsNameCarriesTheProcessId) {
    EXPECT_EQ(DragFolderTemplate(QStringLiteral("/tmp")),
              QStringLiteral("/tmp/toks-drag-%1-XXXXXX").arg(QCoreApplication::applicationPid()));
}

// The program itself: at start it removes what a killed run left, and
// SIGTERM and SIGINT end it as closing the window does (status 0), so its
// own drag folder goes with the window.
TEST(DragFolder, TheProgramCleansUpAtStartAndEndsCleanlyOnASignal) {
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        toks_test::TempFolder temp("toks-dragtest");
        const fs::path stale = temp / ("toks-drag-" + std::to_string(EndedProcess()) + "-Zz9Zz9");
        fs::create_directory(stale);
        std::vector<std::string> environment = {"QT_QPA_PLATFORM=offscreen",
                                                "TMPDIR=" + temp.path().string()};
        for (char** variable = environ; *variable != nullptr; ++variable) {
            const std::string text = *variable;
            if (!text.starts_with("TMPDIR=") && !text.starts_with("QT_QPA_PLATFORM=")) {
                environment.push_back(text);
            }
        }
        std::vector<char*> envp;
        for (std::string& text : environment) {
            envp.push_back(text.data());
        }
        envp.push_back(nullptr);
        std::string program = TOKS_GUI_PATH;
        char* argv[] = {program.data(), nullptr};
        pid_t child = 0;
        ASSERT_EQ(::posix_spawn(&child, argv[0], nullptr, nullptr, argv, envp.data()), 0);
        // The stale folder goes once the window is up; the signal comes after.
        for (int tries = 0; tries < 3000 && fs::exists(stale); ++tries) {
            ::usleep(10000);
        }
        EXPECT_FALSE(fs::exists(stale));
        ASSERT_EQ(::kill(child, signal), 0);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
        EXPECT_EQ(WEXITSTATUS(status), 0);
        for (const std::string& name : temp.Names()) {
            EXPECT_FALSE(name.starts_with("toks-drag-")) << name;
        }
    }
}
#endif

#ifdef _WIN32
// On Windows a run holds a lock file open in its folder: a folder whose lock
// is held is kept, one whose lock is free is removed, whatever the process
// id in its name; one without a lock yet is kept for a minute, as its run may
// be making it.
TEST(DragFolder, OnWindowsAFolderIsKeptWhileItsLockIsHeld) {
    toks_test::TempFolder temp("toks-dragtest");
    const auto folder = [&temp](const std::string& name) {
        fs::create_directory(temp / name);
        toks_test::WriteText(temp / name / "Riff1.mid", "MThd");
        return QString::fromStdWString((temp / name).wstring());
    };
    auto held = std::make_unique<DragFolderLock>(folder("toks-drag-1-Held00"));
    { DragFolderLock released(folder("toks-drag-1-Free00")); }
    folder("toks-drag-2-NoLock");
    folder("toks-other");

    const QString tempPath = QString::fromStdWString(temp.path().wstring());
    EXPECT_EQ(RemoveStaleDragFolders(tempPath), 1);
    EXPECT_EQ(temp.Names(),
              (std::vector<std::string>{"toks-drag-1-Held00", "toks-drag-2-NoLock", "toks-other"}));
    held.reset();
    EXPECT_EQ(RemoveStaleDragFolders(tempPath), 1);
    EXPECT_EQ(temp.Names(), (std::vector<std::string>{"toks-drag-2-NoLock", "toks-other"}));
}
#endif

}  // namespace
