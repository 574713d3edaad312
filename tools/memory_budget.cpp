#include "tools/memory_budget.h"

#include "tools/tool_error.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <limits>
#include <sstream>
#include <sys/resource.h>

namespace vornel {

namespace {

constexpr std::uint64_t kUnlimited = std::numeric_limits<std::uint64_t>::max();

// The value of "Key: N kB" in a /proc file, in bytes; none when absent.
std::uint64_t ProcKilobytes(const char* file, const std::string& key) {
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.starts_with(key + ":")) continue;
        std::istringstream fields(line.substr(key.size() + 1));
        std::uint64_t kilobytes = 0;
        if (fields >> kilobytes) return kilobytes * 1024;
    }
    return kUnlimited;
}

std::uint64_t ReadNumber(const std::string& file) {
    std::ifstream in(file);
    std::string text;
    if (!(in >> text) || text == "max") return kUnlimited;
    try {
        return std::stoull(text);
    } catch (const std::exception&) {
        return kUnlimited;
    }
}

// What the cgroup v2 memory limit of this process leaves, walking up to the root.
std::uint64_t ControlGroupLeft() {
    std::ifstream in("/proc/self/cgroup");
    std::string line, group;
    while (std::getline(in, line)) {
        if (line.starts_with("0::")) group = line.substr(3);
    }
    if (group.empty()) return kUnlimited;
    std::uint64_t left = kUnlimited;
    while (true) {
        const std::string dir = "/sys/fs/cgroup" + (group == "/" ? std::string() : group);
        const std::uint64_t limit = ReadNumber(dir + "/memory.max");
        if (limit != kUnlimited) {
            const std::uint64_t used = ReadNumber(dir + "/memory.current");
            left = std::min(left, used == kUnlimited ? limit : (limit > used ? limit - used : 0));
        }
        if (group == "/" || group.empty()) break;
        const auto slash = group.find_last_of('/');
        group = slash == 0 || slash == std::string::npos ? "/" : group.substr(0, slash);
    }
    return left;
}

std::uint64_t AddressSpaceLeft() {
    rlimit limit {};
    if (::getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return kUnlimited;
    const std::uint64_t used = ProcKilobytes("/proc/self/status", "VmSize");
    if (used == kUnlimited) return kUnlimited;
    return limit.rlim_cur > used ? limit.rlim_cur - used : 0;
}

}  // namespace

std::uint64_t AvailableMemory() {
    return std::min({ProcKilobytes("/proc/meminfo", "MemAvailable"), AddressSpaceLeft(), ControlGroupLeft()});
}

int JobsWithinMemory(int requested, const MemoryNeed& need, std::uint64_t available, const std::string& what) {
    const std::uint64_t perJob = std::max<std::uint64_t>(need.perJob, 1);
    if (need.fixed > available || available - need.fixed < perJob) {
        const std::uint64_t one = need.fixed + perJob;
        throw ToolError(what + " needs " + FormatGiB(one) + ", " + FormatGiB(available) + " available");
    }
    const std::uint64_t fitting = (available - need.fixed) / perJob;
    return static_cast<int>(std::min<std::uint64_t>(fitting, static_cast<std::uint64_t>(std::max(requested, 1))));
}

std::string FormatGiB(std::uint64_t bytes) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f GiB", static_cast<double>(bytes) / static_cast<double>(1ull << 30));
    return text;
}

}  // namespace vornel
