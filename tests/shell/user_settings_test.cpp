// A settings file that cannot be read or written: the window comes up with
// the defaults, what is in the way is left as it is, the choice holds for
// the run, and each trouble is told once.
#include <QCoreApplication>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "ShellFixture.h"
#include "riffs/tunings.h"
#include "shell/SaveReport.h"
#include "shell/TuningDialog.h"
#include "shell/UserSettings.h"

#ifndef _WIN32
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;
#endif

namespace {

namespace fs = std::filesystem;

// The settings file's hostile cases are made with POSIX calls (mknod, chmod,
// links, spawn).
#ifndef _WIN32
RiffChoice DropB() {
    RiffChoice choice;
    choice.tuning = riffs::FindTuning("drop-b");
    return choice;
}

class UserSettings : public ShellTest {
protected:
    void SetUp() override {
        fs::remove_all(UserSettingsFile().parent_path());
        fs::create_directories(UserSettingsFile().parent_path());
        ShellTest::SetUp();
    }
    void TearDown() override {
        ShellTest::TearDown();
        fs::permissions(UserSettingsFile().parent_path(), fs::perms::owner_all,
                        fs::perm_options::add);
        fs::remove_all(UserSettingsFile().parent_path());
    }

    // A new run of the window, as at the program's start, once its first
    // events are handled.
    void Restart() {
        fake.messages.clear();
        Application->DestroyForms();
        Application->CreateForms();
        Form1->show();
        QCoreApplication::processEvents();
    }
};

TEST_F(UserSettings, WhatIsNoSettingsFileIsLeftAloneAndToldOfOnce) {
    const fs::path file = UserSettingsFile();
    const fs::path folder = file.parent_path();
    const bool device = ::mknod((folder / "zero").c_str(), S_IFCHR | 0666, makedev(1, 5)) == 0;

    const QString notAFile = QStringLiteral("это не обычный файл, а устройство, канал или сокет");
    struct Case {
        const char* what;
        std::function<void()> make;
        QString reason;
        std::function<bool()> untouched;
        bool applies = true;
    };
    const std::vector<Case> cases = {
        {"a folder", [&] { fs::create_directory(file); }, QStringLiteral("под этим именем папка"),
         [&] { return fs::is_directory(file); }},
        {"a pipe", [&] { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); }, notAFile,
         [&] { return fs::is_fifo(file); }},
        {"a gigabyte",
         [&] {
             std::ofstream(file).put('[');
             fs::resize_file(file, std::uintmax_t{1} << 30);
         },
         QStringLiteral("файл больше 64 КБ, это не файл настроек"),
         [&] { return fs::file_size(file) == std::uintmax_t{1} << 30; }},
        {"a link to a device", [&] { fs::create_symlink(folder / "zero", file); }, notAFile,
         [&] {
             struct stat info {};
             return fs::is_symlink(file) && ::stat(file.c_str(), &info) == 0 &&
                    S_ISCHR(info.st_mode) && info.st_rdev == makedev(1, 5);
         },
         device},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        if (!test.applies) {
            continue;
        }
        test.make();
        Restart();
        EXPECT_TRUE(Form1->Choice() == RiffChoice{});
        ASSERT_EQ(fake.messages.size(), 1u);
        EXPECT_EQ(fake.messages[0],
                  QStringLiteral("Настройки из файла %1 не прочитаны: %2. Программа работает с "
                                 "настройками по умолчанию.")
                      .arg(DisplayPath(file), test.reason));

        // The choice holds for the run; that it could not be kept is told
        // once.
        Form1->SetChoice(DropB());
        Form1->SetChoice(DropB());
        EXPECT_TRUE(Form1->Choice() == DropB());
        ASSERT_EQ(fake.messages.size(), 2u);
        EXPECT_EQ(
            fake.messages[1],
            QStringLiteral("Выбор строя, лада и ритма не удалось сохранить: файл настроек %1 не "
                           "прочитан (%2), и он оставлен как есть. Выбор действует до "
                           "закрытия программы.")
                .arg(DisplayPath(file), test.reason));
        EXPECT_TRUE(test.untouched());
        fs::remove_all(file);
    }
    if (!device) {
        GTEST_SKIP() << "only root may make a device node; the other cases passed";
    }
}

TEST_F(UserSettings, AFolderThatCannotBeWrittenIsToldOnceUntilAChoiceIsKept) {
    const fs::path folder = UserSettingsFile().parent_path();
    // Root stands in as another user, who must reach the folder.
    fs::permissions(folder.parent_path(), fs::perms::group_exec | fs::perms::others_exec,
                    fs::perm_options::add);
    {
        toks_test::UnwritableFolder locked(folder);
        if (!locked.active()) {
            GTEST_SKIP() << toks_test::UnwritableFolder::kSkipReason;
        }
        Form1->SetChoice(DropB());
        Form1->SetChoice(RiffChoice{});
        EXPECT_TRUE(Form1->Choice() == RiffChoice{});
    }
    ASSERT_EQ(fake.messages.size(), 1u);
    EXPECT_EQ(
        fake.messages[0],
        QStringLiteral("Выбор строя, лада и ритма не удалось сохранить в %1: нет прав на запись. "
                       "Выбор действует до закрытия программы.")
            .arg(DisplayPath(UserSettingsFile())))
        << fake.messages[0].toStdString();
    EXPECT_TRUE(toks_test::TempFolder::NamesIn(folder).empty());

    // Kept again, and a later trouble is told again.
    Form1->SetChoice(DropB());
    EXPECT_TRUE(LoadRiffChoice() == DropB());
    {
        toks_test::UnwritableFolder locked(folder);
        Form1->SetChoice(RiffChoice{});
    }
    EXPECT_EQ(fake.messages.size(), 2u);
}

// A link to a settings file kept elsewhere (dotfiles in a repository) is
// read and written through; the link stays.
TEST_F(UserSettings, ALinkToARegularFileIsFollowed) {
    const fs::path file = UserSettingsFile();
    toks_test::TempFolder dotfiles("toks-dotfiles");
    toks_test::WriteText(dotfiles / "toks.ini", "[riffs]\ntuning=drop-d\n");
    fs::create_symlink(dotfiles / "toks.ini", file);
    Restart();
    EXPECT_EQ(Form1->Choice().tuning, riffs::FindTuning("drop-d"));
    Form1->SetChoice(DropB());
    EXPECT_TRUE(fake.messages.empty());
    EXPECT_TRUE(fs::is_symlink(file));
    Restart();
    EXPECT_TRUE(Form1->Choice() == DropB());
}

// The program itself, started with a pipe or a gigabyte as its settings
// file: the window comes up (a stale drag folder in its temporary folder is
// removed once it is), and SIGTERM ends it cleanly, the message box that
// tells of the settings open or not.
TEST(UserSettingsAtStart, TheWindowComesUpWhateverTheSettingsFileIs) {
    for (const bool pipe : {true, false}) {
        SCOPED_TRACE(pipe ? "a pipe" : "a gigabyte");
        toks_test::TempFolder temp("toks-settings-start");
        const fs::path file = temp / "config" / "TOKS" / "toks.ini";
        fs::create_directories(file.parent_path());
        if (pipe) {
            ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
        } else {
            std::ofstream(file).put('[');
            fs::resize_file(file, std::uintmax_t{1} << 30);
        }
        const fs::path stale = temp / "toks-drag-999999999-Zz9Zz9";
        fs::create_directory(stale);
        std::vector<std::string> environment = {"QT_QPA_PLATFORM=offscreen",
                                                "TMPDIR=" + temp.path().string(),
                                                "XDG_CONFIG_HOME=" + (temp / "config").string()};
        for (char** variable = environ; *variable != nullptr; ++variable) {
            const std::string text = *variable;
            if (!text.starts_with("TMPDIR=") && !text.starts_with("QT_QPA_PLATFORM=") &&
                !text.starts_with("XDG_CONFIG_HOME=")) {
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
        for (int tries = 0; tries < 3000 && fs::exists(stale); ++tries) {
            ::usleep(10000);
        }
        EXPECT_FALSE(fs::exists(stale)) << "the window did not come up";
        ASSERT_EQ(::kill(child, SIGTERM), 0);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
        EXPECT_EQ(WEXITSTATUS(status), 0);
        EXPECT_TRUE(pipe ? fs::is_fifo(file) : fs::file_size(file) == std::uintmax_t{1} << 30);
    }
}
#endif

}  // namespace
