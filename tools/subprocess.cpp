#include "tools/subprocess.h"

#include "tools/signal_cleanup.h"
#include "tools/tool_error.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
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

// Spawn attributes and file actions, released on every path.
struct SpawnSetup {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    SpawnSetup() {
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attributes);
    }
    ~SpawnSetup() {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
    }
};

}  // namespace

Subprocess::Subprocess(const std::vector<std::string>& argv, bool pipeStdin, bool pipeStdout)
    : program_(argv.at(0)) {
    int inPipe[2] = {-1, -1};
    int outPipe[2] = {-1, -1};
    auto cleanup = [&] {
        for (int* fd : {&inPipe[0], &inPipe[1], &outPipe[0], &outPipe[1]}) CloseFd(*fd);
        CloseFd(stderrFile_);
    };
    if ((pipeStdin && ::pipe2(inPipe, O_CLOEXEC) != 0) || (pipeStdout && ::pipe2(outPipe, O_CLOEXEC) != 0)) {
        const int error = errno;
        cleanup();
        throw ToolError("cannot start " + program_ + ": " + std::strerror(error));
    }
    stderrFile_ = AnonymousTemporaryFile();

    SpawnSetup setup;
    if (pipeStdin) {
        posix_spawn_file_actions_adddup2(&setup.actions, inPipe[0], STDIN_FILENO);
    } else {
        posix_spawn_file_actions_addopen(&setup.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    }
    if (pipeStdout) posix_spawn_file_actions_adddup2(&setup.actions, outPipe[1], STDOUT_FILENO);
    if (stderrFile_ >= 0) posix_spawn_file_actions_adddup2(&setup.actions, stderrFile_, STDERR_FILENO);
    // The child starts with default signal handling, whatever this process ignores.
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGTERM);
    posix_spawnattr_setsigdefault(&setup.attributes, &defaults);
    posix_spawnattr_setflags(&setup.attributes, POSIX_SPAWN_SETSIGDEF);

    std::vector<char*> args;
    for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);

    const int error = ::posix_spawnp(&pid_, program_.c_str(), &setup.actions, &setup.attributes, args.data(), environ);
    CloseFd(inPipe[0]);
    CloseFd(outPipe[1]);
    if (error != 0) {
        pid_ = -1;
        cleanup();
        if (error == ENOENT) {
            throw ToolError("cannot run " + program_ + ": it is not installed or not on PATH");
        }
        throw ToolError("cannot run " + program_ + ": " + std::strerror(error));
    }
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

std::string Subprocess::LastErrorLine() const {
    if (stderrFile_ < 0) return {};
    const off_t size = ::lseek(stderrFile_, 0, SEEK_END);
    if (size <= 0) return {};
    // The end of the file holds the last line; 4 KiB is plenty.
    const off_t start = size > 4096 ? size - 4096 : 0;
    std::string text(static_cast<std::size_t>(size - start), '\0');
    const ssize_t n = ::pread(stderrFile_, text.data(), text.size(), start);
    if (n <= 0) return {};
    text.resize(static_cast<std::size_t>(n));
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
    const auto newline = text.find_last_of("\r\n");
    return newline == std::string::npos ? text : text.substr(newline + 1);
}

}  // namespace vornel
