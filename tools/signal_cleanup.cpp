#include "tools/signal_cleanup.h"

#include <array>
#include <atomic>
#include <csignal>
#include <cstring>
#include <mutex>
#include <sys/wait.h>
#include <unistd.h>

namespace vornel {

namespace {

// Fixed storage, because a signal handler may only read memory and make
// async-signal-safe calls (kill, waitpid, unlink).
constexpr std::size_t kSlots = 16;
constexpr std::size_t kPathCapacity = 4096;

std::mutex gMutex;
std::array<std::array<char, kPathCapacity>, kSlots> gPaths{};
std::array<std::atomic<bool>, kSlots> gPathInUse{};
std::array<std::atomic<pid_t>, kSlots> gChildren{};

void CleanUpAndReraise(int signal) {
    for (auto& child : gChildren) {
        const pid_t pid = child.load();
        if (pid > 0) ::kill(pid, SIGKILL);  // its output is being thrown away
    }
    for (auto& child : gChildren) {
        const pid_t pid = child.load();
        if (pid > 0) ::waitpid(pid, nullptr, 0);  // so it cannot write again
    }
    for (std::size_t i = 0; i < kSlots; ++i) {
        if (gPathInUse[i].load()) ::unlink(gPaths[i].data());
    }
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

}  // namespace

void InstallCleanupOnSignals() {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction action {};
        action.sa_handler = &CleanUpAndReraise;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESETHAND;
        ::sigaction(signal, &action, nullptr);
    }
    // A closed pipe shows up as a write error (EPIPE), and a file grown past
    // the size limit as one too (EFBIG), each reported and cleaned up after,
    // rather than as a silent death.
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
}

void RegisterPendingFile(const std::string& path) {
    if (path.size() >= kPathCapacity) return;
    std::lock_guard lock(gMutex);
    for (std::size_t i = 0; i < kSlots; ++i) {
        if (!gPathInUse[i].load()) {
            std::memcpy(gPaths[i].data(), path.c_str(), path.size() + 1);
            gPathInUse[i].store(true);
            return;
        }
    }
}

void UnregisterPendingFile(const std::string& path) {
    std::lock_guard lock(gMutex);
    for (std::size_t i = 0; i < kSlots; ++i) {
        if (gPathInUse[i].load() && path == gPaths[i].data()) gPathInUse[i].store(false);
    }
}

void RegisterChild(pid_t pid) {
    std::lock_guard lock(gMutex);
    for (auto& child : gChildren) {
        if (child.load() == 0) {
            child.store(pid);
            return;
        }
    }
}

void UnregisterChild(pid_t pid) {
    std::lock_guard lock(gMutex);
    for (auto& child : gChildren) {
        if (child.load() == pid) child.store(0);
    }
}

}  // namespace vornel
