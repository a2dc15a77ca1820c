/*
 * Runs a child program with CreateProcessW and reads its standard output through an anonymous
 * pipe. Arguments are quoted into a single command line, and the process handles and unread output
 * live in the shared state. ReadLine cuts lines from that buffer and refills it from the pipe;
 * Kill ends the process and leaves the waiting and the exit status to Wait.
 */
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include "child_process.h"

namespace toks_test {

struct ChildProcess::State {
    PROCESS_INFORMATION process{};
    HANDLE output = nullptr;
    bool ended = false;
    int status = -1;
    std::string buffered;
};

namespace {

// One argument of a command line as the C runtime splits it again.
std::wstring Quoted(const std::wstring& argument) {
    std::wstring quoted = L"\"";
    std::size_t backslashes = 0;
    for (wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes are special only before a quote: there they are doubled and one more escapes
        // the quote, so one backslash and a quote become three backslashes and a quote. Elsewhere
        // they are copied as they are.
        quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        quoted += c;
    }
    // Doubled so that an argument ending in a backslash does not escape the closing quote.
    quoted.append(backslashes * 2, L'\\');
    return quoted + L"\"";
}

}  // namespace

std::filesystem::path ProgramBeside(const std::string& name) {
    wchar_t self[MAX_PATH * 4];
    const DWORD length = ::GetModuleFileNameW(nullptr, self, sizeof self / sizeof self[0]);
    return std::filesystem::path(std::wstring(self, length)).parent_path() / (name + ".exe");
}

ChildProcess::ChildProcess(const std::filesystem::path& program,
                           const std::vector<std::string>& arguments)
    : state_(std::make_unique<State>()) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    // The child inherits this end. The parent closes its own copy once the child is started, or
    // ReadFile would never report the end of the output.
    HANDLE write = nullptr;
    if (!::CreatePipe(&state_->output, &write, &inherit, 0)) {
        state_->output = nullptr;
        return;
    }
    ::SetHandleInformation(state_->output, HANDLE_FLAG_INHERIT, 0);
    std::wstring command = Quoted(program.wstring());
    for (const std::string& argument : arguments) {
        command += L" " + Quoted(std::filesystem::path(argument).wstring());
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = write;
    startup.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
    startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
    // CreateProcessW may write to the command line, so it gets the string's own buffer, not a
    // constant.
    if (!::CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                          &startup, &state_->process)) {
        state_->process = {};
    }
    ::CloseHandle(write);
}

ChildProcess::~ChildProcess() {
    if (state_->process.hProcess) {
        Kill();
        ::CloseHandle(state_->process.hProcess);
        ::CloseHandle(state_->process.hThread);
    }
    if (state_->output) {
        ::CloseHandle(state_->output);
    }
}

bool ChildProcess::Started() const {
    return state_->process.hProcess != nullptr && state_->output != nullptr;
}

bool ChildProcess::ReadLine(std::string& line) {
    // One read may bring part of a line or several lines, so what follows the first line break
    // stays buffered for the next call.
    for (;;) {
        if (const std::size_t end = state_->buffered.find('\n'); end != std::string::npos) {
            line = state_->buffered.substr(0, end);
            if (!line.empty() && line.back() == '\r') {
                line.pop_back();
            }
            state_->buffered.erase(0, end + 1);
            return true;
        }
        char bytes[256];
        DWORD read = 0;
        if (!state_->output || !::ReadFile(state_->output, bytes, sizeof bytes, &read, nullptr) ||
            read == 0) {
            // At the end of the output, leftover text without a line break is handed out once as
            // the last line.
            line = state_->buffered;
            state_->buffered.clear();
            return !line.empty();
        }
        state_->buffered.append(bytes, read);
    }
}

void ChildProcess::Kill() {
    if (state_->process.hProcess && !state_->ended) {
        ::TerminateProcess(state_->process.hProcess, 137);
        Wait();
    }
}

int ChildProcess::Wait() {
    if (state_->process.hProcess && !state_->ended) {
        ::WaitForSingleObject(state_->process.hProcess, INFINITE);
        DWORD code = 0;
        ::GetExitCodeProcess(state_->process.hProcess, &code);
        state_->status = static_cast<int>(code);
        state_->ended = true;
    }
    return state_->status;
}

}  // namespace toks_test
