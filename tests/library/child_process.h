// A program the test starts, reads line by line and may kill outright, as
// a crash or a power switch would end it. One source file per system.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace toks_test {

// A program built into the same folder as the test program ("library_writer"
// names library_writer.exe on Windows).
std::filesystem::path ProgramBeside(const std::string& name);

class ChildProcess {
public:
    // Starts the program with the arguments, its output to a pipe the test
    // reads.
    ChildProcess(const std::filesystem::path& program, const std::vector<std::string>& arguments);
    // Kills it if it still runs.
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool Started() const;
    // The next line it wrote, without its line break; false at the end of
    // its output.
    bool ReadLine(std::string& line);
    // Ends it at once, with no chance to finish what it was doing (SIGKILL,
    // TerminateProcess), and waits for it to be gone.
    void Kill();
    // Waits for it to end; its exit status.
    int Wait();

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace toks_test
