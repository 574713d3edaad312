// How much memory a render may take, checked before any frame is allocated:
// sizes read from a file's header are believed only once they fit.
#pragma once

#include <cstdint>
#include <string>

namespace vornel {

struct MemoryNeed {
    std::uint64_t fixed = 0;   // bytes taken once: staging buffers for reading and writing
    std::uint64_t perJob = 0;  // bytes for each frame rendered at once
};

// Bytes this process may still take: the least of the system's available
// memory, what the address-space limit leaves and what the control group's
// memory limit leaves.
std::uint64_t AvailableMemory();

// The most jobs, up to `requested`, whose need fits in `available`. Throws
// ToolError "<what> needs N GiB, M GiB available" when not even one fits.
int JobsWithinMemory(int requested, const MemoryNeed& need, std::uint64_t available, const std::string& what);

// 1.5 GiB as "1.5 GiB".
std::string FormatGiB(std::uint64_t bytes);

}  // namespace vornel
