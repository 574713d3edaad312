#include "tools/memory_budget.h"

#include "tools/tool_error.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <limits>
#include <sstream>
#include <sys/resource.h>
#include <vector>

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

// The value of "key N" in a control group's memory.stat; 0 when absent.
std::uint64_t StatValue(const std::string& file, const std::string& key) {
    std::ifstream in(file);
    std::string name;
    std::uint64_t value = 0;
    while (in >> name >> value) {
        if (name == key) return value;
    }
    return 0;
}

// What the memory limits of this process's control group and of the groups
// above it leave. The page cache of files counts as free, the active part as
// well as the inactive: a group at its limit drops both before it fails an
// allocation, and right after a large build the split says little (a kernel
// with the multi-generational LRU may report none of it inactive). Version 2 (unified, at /sys/fs/cgroup or beside version 1 at
// /sys/fs/cgroup/unified) and version 1's memory controller are both read;
// inside a container the group's own path may not exist, its root then
// standing for it.
std::uint64_t ControlGroupLeft() {
    struct Hierarchy {
        std::string mount, group, limit, usage, activeFile, inactiveFile;
    };
    std::vector<Hierarchy> hierarchies;
    std::ifstream in("/proc/self/cgroup");
    std::string line;
    while (std::getline(in, line)) {
        const auto first = line.find(':'), second = line.find(':', first + 1);
        if (first == std::string::npos || second == std::string::npos) continue;
        const std::string controllers = line.substr(first + 1, second - first - 1);
        const std::string group = line.substr(second + 1);
        if (controllers.empty()) {
            for (const char* mount : {"/sys/fs/cgroup", "/sys/fs/cgroup/unified"}) {
                hierarchies.push_back({mount, group, "memory.max", "memory.current", "active_file", "inactive_file"});
            }
        } else if (("," + controllers + ",").find(",memory,") != std::string::npos) {
            hierarchies.push_back({"/sys/fs/cgroup/memory", group, "memory.limit_in_bytes", "memory.usage_in_bytes",
                                   "total_active_file", "total_inactive_file"});
        }
    }
    std::uint64_t left = kUnlimited;
    for (const Hierarchy& h : hierarchies) {
        std::string group = h.group.empty() ? "/" : h.group;
        while (true) {
            const std::string dir = h.mount + (group == "/" ? std::string() : group);
            const std::uint64_t limit = ReadNumber(dir + "/" + h.limit);
            // Version 1 writes "no limit" as a huge number.
            if (limit != kUnlimited && limit < (std::uint64_t{1} << 62)) {
                const std::uint64_t used = ReadNumber(dir + "/" + h.usage);
                const std::uint64_t droppable =
                    StatValue(dir + "/memory.stat", h.activeFile) + StatValue(dir + "/memory.stat", h.inactiveFile);
                const std::uint64_t taken = used == kUnlimited ? 0 : used - std::min(used, droppable);
                left = std::min(left, limit > taken ? limit - taken : 0);
            }
            if (group == "/") break;
            const auto slash = group.find_last_of('/');
            group = slash == 0 || slash == std::string::npos ? "/" : group.substr(0, slash);
        }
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
