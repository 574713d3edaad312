#include "tools/atomic_output.h"

#include "tools/tool_error.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace vornel {

namespace {

// Paths the signal handler must remove. Fixed storage, because a handler may
// only use async-signal-safe calls: it reads the slots and calls unlink.
constexpr std::size_t kSlots = 8;
constexpr std::size_t kPathCapacity = 4096;
std::array<std::array<char, kPathCapacity>, kSlots> gPendingPaths{};
std::array<std::atomic<bool>, kSlots> gSlotInUse{};
std::mutex gSlotsMutex;

int ClaimSlot(const std::string& path) {
    if (path.size() >= kPathCapacity) return -1;
    std::lock_guard lock(gSlotsMutex);
    for (std::size_t i = 0; i < kSlots; ++i) {
        if (!gSlotInUse[i].load()) {
            std::memcpy(gPendingPaths[i].data(), path.c_str(), path.size() + 1);
            gSlotInUse[i].store(true);
            return static_cast<int>(i);
        }
    }
    return -1;
}

void ReleaseSlot(const std::string& path) {
    std::lock_guard lock(gSlotsMutex);
    for (std::size_t i = 0; i < kSlots; ++i) {
        if (gSlotInUse[i].load() && path == gPendingPaths[i].data()) gSlotInUse[i].store(false);
    }
}

void RemovePendingAndReraise(int signal) {
    for (std::size_t i = 0; i < kSlots; ++i) {
        if (gSlotInUse[i].load()) ::unlink(gPendingPaths[i].data());
    }
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

// "dir/name.ext" -> ("dir/", "name", ".ext"); a leading dot is part of the name.
void SplitPath(const std::string& path, std::string& dir, std::string& stem, std::string& extension) {
    const auto slash = path.find_last_of('/');
    dir = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const auto dot = name.find_last_of('.');
    if (dot == std::string::npos || dot == 0) {
        stem = name;
        extension.clear();
    } else {
        stem = name.substr(0, dot);
        extension = name.substr(dot);
    }
}

}  // namespace

AtomicOutput::AtomicOutput(const std::string& target) : target_(target) {
    std::string dir, stem, extension;
    SplitPath(target, dir, stem, extension);
    if (stem.empty()) throw ToolError("'" + target + "' is not a file name");
    std::string pattern = dir + "." + stem + ".partial-XXXXXX" + extension;
    const int fd = ::mkstemps(pattern.data(), static_cast<int>(extension.size()));
    if (fd < 0) {
        throw ToolError("cannot create an output file in '" + (dir.empty() ? std::string(".") : dir) +
                        "': " + std::strerror(errno));
    }
    // mkstemps makes the file private; give it the permissions of a new file.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
    ::close(fd);
    temporary_ = pattern;
    ClaimSlot(temporary_);
}

AtomicOutput::~AtomicOutput() {
    if (!committed_) ::unlink(temporary_.c_str());
    ReleaseSlot(temporary_);
}

void AtomicOutput::Commit() {
    if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
        throw ToolError("cannot move the output into place as '" + target_ + "': " + std::strerror(errno));
    }
    committed_ = true;
    ReleaseSlot(temporary_);
}

void InstallOutputCleanupOnSignals() {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction action {};
        action.sa_handler = &RemovePendingAndReraise;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESETHAND;
        ::sigaction(signal, &action, nullptr);
    }
    // A closed pipe shows up as a write error (EPIPE) that can be reported and
    // cleaned up after, rather than as a silent death.
    std::signal(SIGPIPE, SIG_IGN);
}

}  // namespace vornel
