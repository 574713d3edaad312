/*
 * Runs a program in a forked child over four pipes: three for its standard streams and one that
 * tells whether it could be started. RunProgram prepares arguments and environment before the
 * fork, StartChild sets up the child and executes the program, and the parent waits for the start
 * report before it feeds input and collects output. Finished runs go into a list shared under a
 * mutex, which a GoogleTest listener prints when a test fails and empties between tests.
 */
#include "tool_runner.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sched.h>
#include <stdexcept>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace tool_test {

std::string VornelPath() { return VORNEL_TOOL_PATH; }

std::vector<std::string> WithLibraryLeaksSuppressed() {
    return {"ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:fast_unwind_on_malloc=0",
            std::string("LSAN_OPTIONS=print_suppressions=0:suppressions=") + VORNEL_LIBRARY_LEAKS};
}

namespace {

// Every program a test runs, with how it ended and what it wrote to standard
// error, printed when the test fails: an assertion on an exit code alone
// would otherwise hide the reason (a sanitizer's report, for one).
struct RunRecord {
    std::string command;
    int exitCode = 0;
    std::string err;
};

std::mutex gRunsMutex;
std::vector<RunRecord> gRuns;

// A report keeps the end of a long error output, where a sanitizer puts its summary.
constexpr std::size_t kReportedErrorBytes = 24 * 1024;

class RunReport : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override {
        const std::lock_guard lock(gRunsMutex);
        gRuns.clear();
    }
    void OnTestEnd(const ::testing::TestInfo& info) override {
        const std::lock_guard lock(gRunsMutex);
        if (info.result() && info.result()->Failed()) {
            for (const RunRecord& run : gRuns) {
                std::printf("--- ran %s\n--- exit %d%s\n", run.command.c_str(), run.exitCode,
                            run.err.empty() ? ", nothing on standard error" : "; standard error:");
                // An output of 30000 bytes loses its first 5424 and is printed from there, with
                // [...] marking the cut.
                if (run.err.size() > kReportedErrorBytes) {
                    std::printf("[...]%s", run.err.substr(run.err.size() - kReportedErrorBytes).c_str());
                } else {
                    std::printf("%s", run.err.c_str());
                }
                if (!run.err.empty() && run.err.back() != '\n') std::printf("\n");
            }
            std::fflush(stdout);
        }
        gRuns.clear();
    }
};

// Initialising this constant installs the listener before main runs the tests. GoogleTest's
// listener list owns the object and deletes it.
[[maybe_unused]] const bool gRunReportInstalled = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new RunReport);
    return true;
}();

// Arguments are joined with plain spaces and no quoting, so the line is for reading, not for
// pasting into a shell.
void Record(const std::vector<std::string>& argv, const RunResult& result) {
    RunRecord record;
    for (const std::string& arg : argv) record.command += (record.command.empty() ? "" : " ") + arg;
    record.exitCode = result.exitCode;
    record.err = result.err;
    const std::lock_guard lock(gRunsMutex);
    gRuns.push_back(std::move(record));
}

// In the child between fork and exec: plain system calls only. A failed step
// sends its errno on `report` and ends the child.
[[noreturn]] void StartChild(const RunOptions& options, char* const* args, char* const* env, int in, int out, int err,
                             int report) {
    const auto fail = [report] {
        // Saved first, because the write below may change errno.
        const int error = errno;
        [[maybe_unused]] const ssize_t n = write(report, &error, sizeof error);
        // _exit skips the exit handlers and stdio buffers inherited from the test process, which
        // would otherwise run or print twice.
        _exit(127);
    };
    // Mounting needs root, so it comes before the change of user.
    if (!options.mounts.empty()) {
        if (unshare(CLONE_NEWNS) != 0) fail();
        // Nothing mounted here reaches the rest of the system.
        if (mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) fail();
        for (const PrivateMount& m : options.mounts) {
            const bool bind = m.type.empty();
            if (mount(m.source.c_str(), m.target.c_str(), bind ? nullptr : m.type.c_str(), bind ? MS_BIND : 0,
                      m.data.empty() ? nullptr : m.data.c_str()) != 0) {
                fail();
            }
        }
    }
    if (!options.workingDirectory.empty() && chdir(options.workingDirectory.c_str()) != 0) fail();
    if (options.user) {
        // The user goes last: once root is given up, the groups can no longer be changed.
        if (setgroups(0, nullptr) != 0 || setgid(*options.user) != 0 || setuid(*options.user) != 0) fail();
    }
    // After the change of user: a process limit set before it would already count.
    for (const auto& [resource, value] : options.limits) {
        const rlimit limit{value, value};
        if (setrlimit(static_cast<__rlimit_resource_t>(resource), &limit) != 0) fail();
    }
    // The copies made by dup2 do not inherit close-on-exec, so 0, 1 and 2 stay open in the program
    // while the original pipe ends close.
    if (dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) fail();
    // RunProgram ignores SIGPIPE, and an ignored signal stays ignored across exec, so the default
    // is put back for the program.
    signal(SIGPIPE, SIG_DFL);
    execvpe(args[0], args, env);
    fail();
    // Not reached, but the compiler cannot tell that the lambda does not return, and this function
    // promises not to.
    _exit(127);
}

}  // namespace

// Throws only when the program cannot be started or a pipe cannot be made; a program that starts
// and then fails is an ordinary result with its exit code.
RunResult RunProgram(const std::vector<std::string>& argv, const RunOptions& options) {
    // A program that stops reading its input must not take the test down with it.
    std::signal(SIGPIPE, SIG_IGN);
    int in[2], out[2], err[2], report[2];
    // Close-on-exec is what makes the report pipe work: a successful exec closes the child's end,
    // and the parent reads end of file.
    if (pipe2(in, O_CLOEXEC) || pipe2(out, O_CLOEXEC) || pipe2(err, O_CLOEXEC) || pipe2(report, O_CLOEXEC)) {
        throw std::runtime_error("pipe");
    }
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    std::vector<std::string> variables = options.environment;
    if (variables.empty()) {
        for (char** e = environ; *e; ++e) variables.emplace_back(*e);
    }
    for (const std::string& extra : options.extraEnvironment) {
        // The name keeps its equals sign, so "PATH=" does not also remove "PATH_INFO=...".
        const std::string name = extra.substr(0, extra.find('=') + 1);
        std::erase_if(variables, [&](const std::string& v) { return v.starts_with(name); });
        variables.push_back(extra);
    }
    // Pointers are taken only now that the list is complete; adding another variable could move
    // the strings.
    std::vector<char*> env;
    for (const auto& e : variables) env.push_back(const_cast<char*>(e.c_str()));
    env.push_back(nullptr);

    const pid_t pid = fork();
    if (pid == 0) {
        StartChild(options, args.data(), env.data(), in[0], out[1], err[1], report[1]);
    }
    // The parent must drop its copies of the child's ends, or the reads below would wait for an
    // end of file that cannot come.
    close(in[0]);
    close(out[1]);
    close(err[1]);
    close(report[1]);
    int childError = 0;
    // Blocks until the child has executed the program (0 bytes) or sent the errno of the step that
    // failed.
    const bool started = pid > 0 && read(report[0], &childError, sizeof childError) == 0;
    close(report[0]);
    if (!started) {
        close(in[1]);
        close(out[0]);
        close(err[0]);
        if (pid > 0) waitpid(pid, nullptr, 0);
        throw std::runtime_error("cannot start " + argv[0] + ": " + std::strerror(childError));
    }

    // Feed standard input and drain both outputs together, so no pipe fills up.
    RunResult result;
    std::size_t written = 0;
    int inFd = in[1];
    // With nothing to send, the program sees end of file at once.
    if (options.input.empty()) {
        close(inFd);
        inFd = -1;
    } else {
        // A blocking write of a large input could wait for the program while the program waits for
        // its output to be read.
        fcntl(inFd, F_SETFL, O_NONBLOCK);
    }
    bool outOpen = true, errOpen = true;
    while (outOpen || errOpen) {
        pollfd fds[3] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}, {inFd, POLLOUT, 0}};
        if (poll(fds, inFd >= 0 ? 3 : 2, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        char buffer[65536];
        if (outOpen && (fds[0].revents & (POLLIN | POLLHUP))) {
            const ssize_t n = read(out[0], buffer, sizeof buffer);
            if (n <= 0) outOpen = false;
            else result.out.insert(result.out.end(), buffer, buffer + n);
        }
        if (errOpen && (fds[1].revents & (POLLIN | POLLHUP))) {
            const ssize_t n = read(err[0], buffer, sizeof buffer);
            if (n <= 0) errOpen = false;
            else result.err.append(buffer, static_cast<std::size_t>(n));
        }
        // When the program has closed its input the write fails, and the rest of the input is
        // dropped without an error.
        if (inFd >= 0 && (fds[2].revents & (POLLOUT | POLLERR | POLLHUP))) {
            const ssize_t n = write(inFd, options.input.data() + written, options.input.size() - written);
            if (n > 0) written += static_cast<std::size_t>(n);
            if (n < 0 || written == options.input.size()) {
                close(inFd);
                inFd = -1;
            }
        }
    }
    if (inFd >= 0) close(inFd);
    close(out[0]);
    close(err[0]);
    int status = 0;
    rusage usage{};
    while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    // A program killed by SIGKILL, signal 9, gives 137, as in a shell.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.maxResidentKiB = usage.ru_maxrss;
    Record(argv, result);
    return result;
}

std::string ToolMessage(const std::string& err) {
    if (!kAddressSanitizer || err.starts_with("vornel: ")) return err;
    // The newline in the search pins the match to the start of a line; own + 1 then steps over it.
    // Without such a line the whole text is returned.
    const auto own = err.find("\nvornel: ");
    return own == std::string::npos ? err : err.substr(own + 1);
}

bool PrivateMountsAvailable() {
    if (geteuid() != 0) return false;
    // Tried in a child, since a successful unshare would move the test process itself into the new
    // namespace.
    const pid_t pid = fork();
    if (pid == 0) _exit(unshare(CLONE_NEWNS) == 0 && mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 ? 0 : 1);
    int status = 0;
    return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace tool_test
