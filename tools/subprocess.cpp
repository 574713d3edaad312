#include "tools/subprocess.h"

#include "tools/signal_cleanup.h"
#include "tools/tool_error.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <pthread.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace vornel {

namespace {

void CloseFd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

// An unnamed temporary file: created and unlinked at once.
int AnonymousTemporaryFile() {
    const char* dir = std::getenv("TMPDIR");
    std::string pattern = std::string(dir && *dir ? dir : "/tmp") + "/vornel-stderr-XXXXXX";
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd >= 0) ::unlink(pattern.c_str());
    return fd;
}

// The file `name` runs, looked up in PATH as a shell would; empty when none.
std::string FindProgram(const std::string& name) {
    if (name.find('/') != std::string::npos) return name;
    const char* path = std::getenv("PATH");
    std::string dirs = path && *path ? path : "/usr/local/bin:/usr/bin:/bin";
    std::size_t start = 0;
    while (start <= dirs.size()) {
        std::size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        const std::string dir = end > start ? dirs.substr(start, end - start) : std::string(".");
        start = end + 1;
        const std::string candidate = dir + "/" + name;
        struct stat info {};
        if (::stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
    }
    return {};
}

// In the child between fork and exec: only async-signal-safe calls. Reports
// the errno of a failed step on `report` and ends the child.
[[noreturn]] void RunChild(pid_t parent, const char* file, char* const* args, int in, int out, int err, int report) {
    // Die with this process, even when it is killed outright and cannot
    // clean up. The signal follows the thread that forked, so children are
    // started from the main thread. A parent that died before the call would
    // already have made this process an orphan: checked just after.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent) ::_exit(127);
    const auto fail = [report] {
        const int error = errno;
        [[maybe_unused]] const ssize_t n = ::write(report, &error, sizeof error);
        ::_exit(127);
    };
    if (::dup2(in, STDIN_FILENO) < 0) fail();
    // Without a pipe, what the child prints joins its error output: this
    // process's own standard output may be carrying frames.
    if (const int output = out >= 0 ? out : err; output >= 0 && ::dup2(output, STDOUT_FILENO) < 0) fail();
    if (err >= 0 && ::dup2(err, STDERR_FILENO) < 0) fail();
    // Default signal handling, whatever this process ignores or blocks.
    struct sigaction defaults {};
    defaults.sa_handler = SIG_DFL;
    for (const int signal : {SIGPIPE, SIGINT, SIGTERM, SIGHUP, SIGXFSZ}) ::sigaction(signal, &defaults, nullptr);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::execve(file, args, environ);
    fail();
    ::_exit(127);
}

}  // namespace

Subprocess::Subprocess(const std::vector<std::string>& argv, bool pipeStdin, bool pipeStdout)
    : program_(argv.at(0)) {
    int inPipe[2] = {-1, -1};
    int outPipe[2] = {-1, -1};
    int report[2] = {-1, -1};
    int nullInput = -1;
    auto cleanup = [&] {
        for (int* fd : {&inPipe[0], &inPipe[1], &outPipe[0], &outPipe[1], &report[0], &report[1], &nullInput}) {
            CloseFd(*fd);
        }
        CloseFd(stderrFile_);
    };
    const std::string file = FindProgram(program_);
    if (file.empty()) throw ToolError("cannot run " + program_ + ": it is not installed or not on PATH");
    if ((pipeStdin && ::pipe2(inPipe, O_CLOEXEC) != 0) || (pipeStdout && ::pipe2(outPipe, O_CLOEXEC) != 0) ||
        ::pipe2(report, O_CLOEXEC) != 0 ||
        (!pipeStdin && (nullInput = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) < 0)) {
        const int error = errno;
        cleanup();
        throw ToolError("cannot start " + program_ + ": " + std::strerror(error));
    }
    stderrFile_ = AnonymousTemporaryFile();

    std::vector<char*> args;
    for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);

    // Signals wait until the child has its own handling: this process's
    // cleanup handler must never run in the child.
    sigset_t all, previous;
    sigfillset(&all);
    ::pthread_sigmask(SIG_SETMASK, &all, &previous);
    const pid_t parent = ::getpid();
    pid_ = ::fork();
    if (pid_ == 0) {
        RunChild(parent, file.c_str(), args.data(), pipeStdin ? inPipe[0] : nullInput, pipeStdout ? outPipe[1] : -1,
                 stderrFile_, report[1]);
    }
    const int forkError = errno;
    ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    CloseFd(inPipe[0]);
    CloseFd(outPipe[1]);
    CloseFd(report[1]);
    CloseFd(nullInput);
    if (pid_ < 0) {
        cleanup();
        throw ToolError("cannot run " + program_ + ": " + std::strerror(forkError));
    }
    // The report pipe closes on a successful exec; an errno on it is a failure.
    int childError = 0;
    ssize_t got;
    do {
        got = ::read(report[0], &childError, sizeof childError);
    } while (got < 0 && errno == EINTR);
    if (got == static_cast<ssize_t>(sizeof childError)) {
        while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
        }
        pid_ = -1;
        cleanup();
        throw ToolError("cannot run " + program_ + ": " + std::strerror(childError));
    }
    CloseFd(report[0]);
    RegisterChild(pid_);
    stdin_ = inPipe[1];
    stdout_ = outPipe[0];
}

Subprocess::~Subprocess() {
    CloseStdin();
    CloseStdout();
    if (pid_ > 0 && status_ < 0) {
        Terminate();
        Wait();
    }
    CloseFd(stderrFile_);
}

void Subprocess::CloseStdin() { CloseFd(stdin_); }
void Subprocess::CloseStdout() { CloseFd(stdout_); }

void Subprocess::Terminate() {
    if (pid_ > 0 && status_ < 0) ::kill(pid_, SIGTERM);
}

int Subprocess::Wait() {
    if (pid_ <= 0) return status_;
    if (status_ >= 0) return status_;
    int raw = 0;
    while (::waitpid(pid_, &raw, 0) < 0) {
        if (errno != EINTR) {
            status_ = 255;
            UnregisterChild(pid_);
            return status_;
        }
    }
    status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : WIFSIGNALED(raw) ? 128 + WTERMSIG(raw) : 255;
    UnregisterChild(pid_);
    return status_;
}

namespace {

// ffmpeg ends a failure with lines that only say that a stream, the header or
// the whole conversion failed; the cause is in a line before them.
bool SaysOnlyThatItFailed(const std::string& line) {
    for (const char* start : {"Error initializing output stream", "Conversion failed", "Could not write header",
                              "Error while opening encoder", "av_interleaved_write_frame", "Error writing trailer",
                              "Error closing file"}) {
        if (line.starts_with(start)) return true;
    }
    return false;
}

// "[mxf @ 0x55d0c0a8] Unsupported frame rate" -> "Unsupported frame rate".
std::string WithoutContext(const std::string& line) {
    if (line.starts_with("[")) {
        const auto end = line.find("] ");
        if (end != std::string::npos && line.find(" @ 0x") < end) return line.substr(end + 2);
    }
    return line;
}

}  // namespace

std::string Subprocess::LastErrorLine() const {
    if (stderrFile_ < 0) return {};
    const off_t size = ::lseek(stderrFile_, 0, SEEK_END);
    if (size <= 0) return {};
    // The end of the file holds the last lines; 4 KiB is plenty.
    const off_t start = size > 4096 ? size - 4096 : 0;
    std::string text(static_cast<std::size_t>(size - start), '\0');
    const ssize_t n = ::pread(stderrFile_, text.data(), text.size(), start);
    if (n <= 0) return {};
    text.resize(static_cast<std::size_t>(n));
    std::string last;
    while (!text.empty()) {
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
        const auto newline = text.find_last_of("\r\n");
        const std::string line = newline == std::string::npos ? text : text.substr(newline + 1);
        text.resize(newline == std::string::npos ? 0 : newline);
        if (line.empty()) continue;
        if (last.empty()) last = line;
        if (!SaysOnlyThatItFailed(line)) return WithoutContext(line);
    }
    return last;
}

std::string Subprocess::FailureReason() const {
    std::string why = LastErrorLine();
    if (!why.empty()) return why;
    if (status_ > 128 && status_ < 255) return std::string("stopped by signal: ") + ::strsignal(status_ - 128);
    return "exit status " + std::to_string(status_);
}

}  // namespace vornel
