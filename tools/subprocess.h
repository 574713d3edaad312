// A child program started from an argument vector (fork and exec, no shell),
// with optional pipes to its standard input and from its standard output. Its
// standard error (and its standard output, when not piped) goes to a private
// temporary file, so a failure can be reported with the program's own last
// words without risking a full pipe.
// A child dies with this process, even when it is killed outright (a
// parent-death signal); it must be started from a thread that lives as long.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace vornel {

class Subprocess {
public:
    // argv[0] is looked up in PATH. Throws ToolError if it cannot be started.
    Subprocess(const std::vector<std::string>& argv, bool pipeStdin, bool pipeStdout);
    ~Subprocess();  // a child still running is terminated and reaped
    Subprocess(const Subprocess&) = delete;
    Subprocess& operator=(const Subprocess&) = delete;

    int stdinFd() const { return stdin_; }
    int stdoutFd() const { return stdout_; }
    void CloseStdin();
    void CloseStdout();

    // Waits for the child to end: its exit status, or 128 + signal number.
    int Wait();
    void Terminate();

    // The last non-empty line the child wrote to its standard error that says
    // what went wrong: past ffmpeg's closing lines that only say that it
    // failed, without its "[muxer @ 0x...]" prefix.
    std::string LastErrorLine() const;
    // Why a child that has ended failed: its last line, else how it ended
    // ("stopped by signal: File size limit exceeded", "exit status 3").
    std::string FailureReason() const;
    const std::string& program() const { return program_; }

private:
    std::string program_;
    pid_t pid_ = -1;
    int stdin_ = -1;
    int stdout_ = -1;
    int stderrFile_ = -1;
    int status_ = -1;
};

}  // namespace vornel
