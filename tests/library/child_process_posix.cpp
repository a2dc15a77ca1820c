/*
 * Runs a child program with fork and execv and reads its standard output through a pipe. The
 * constructor leaves the pid and the stream in the shared state, which the other methods consult
 * before they act. Kill goes through Wait, which collects the child once and remembers its status
 * for later calls.
 */
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include "child_process.h"

namespace toks_test {

std::filesystem::path ProgramBeside(const std::string& name) {
    return std::filesystem::read_symlink("/proc/self/exe").parent_path() / name;
}

struct ChildProcess::State {
    pid_t pid = -1;
    FILE* output = nullptr;
    int status = -1;
    bool ended = false;
};

ChildProcess::ChildProcess(const std::filesystem::path& program,
                           const std::vector<std::string>& arguments)
    : state_(std::make_unique<State>()) {
    int pipe[2];
    if (::pipe(pipe) != 0) {
        return;
    }
    std::vector<std::string> words = {program.string()};
    words.insert(words.end(), arguments.begin(), arguments.end());
    // These pointers lead into the strings of words, which must not change before execv.
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    state_->pid = ::fork();
    // If execv fails, the child leaves with status 127, so Started() can be true for a program
    // that never ran.
    if (state_->pid == 0) {
        ::dup2(pipe[1], STDOUT_FILENO);
        ::close(pipe[0]);
        ::close(pipe[1]);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(pipe[1]);
    if (state_->pid < 0) {
        ::close(pipe[0]);
        return;
    }
    state_->output = ::fdopen(pipe[0], "r");
}

ChildProcess::~ChildProcess() {
    if (state_->pid > 0 && !state_->ended) {
        Kill();
    }
    if (state_->output) {
        std::fclose(state_->output);
    }
}

bool ChildProcess::Started() const {
    return state_->pid > 0 && state_->output != nullptr;
}

bool ChildProcess::ReadLine(std::string& line) {
    line.clear();
    if (!state_->output) {
        return false;
    }
    for (int c = std::fgetc(state_->output); c != EOF; c = std::fgetc(state_->output)) {
        if (c == '\n') {
            return true;
        }
        line += static_cast<char>(c);
    }
    // A last line without a line break still counts; the next call then returns false.
    return !line.empty();
}

void ChildProcess::Kill() {
    if (state_->pid > 0 && !state_->ended) {
        ::kill(state_->pid, SIGKILL);
        Wait();
    }
}

int ChildProcess::Wait() {
    if (state_->pid > 0 && !state_->ended) {
        int status = 0;
        while (::waitpid(state_->pid, &status, 0) < 0) {
        }
        state_->ended = true;
        // A child ended by a signal reports 128 plus its number, so SIGKILL (9) gives 137.
        state_->status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    return state_->status;
}

}  // namespace toks_test
