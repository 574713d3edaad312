/*
 * Loops over read and write until the whole buffer is transferred, since a pipe may move fewer
 * bytes per call than asked.
 */
#include "tools/fd_io.h"

#include "tools/tool_error.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace vornel {

std::size_t ReadUpTo(int fd, void* data, std::size_t size, const std::string& what) {
    auto* bytes = static_cast<char*>(data);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::read(fd, bytes + done, size - done);
        // Zero is the end of the stream, so a count below `size` tells callers that no more data
        // follows.
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            throw ToolError("cannot read " + what + ": " + std::strerror(errno));
        }
        done += static_cast<std::size_t>(n);
    }
    return done;
}

void WriteAll(int fd, const void* data, std::size_t size, const std::string& what) {
    const auto* bytes = static_cast<const char*>(data);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, bytes + done, size - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            // Reached only where SIGPIPE is ignored or blocked; by default the signal ends the
            // process before write returns.
            if (errno == EPIPE) throw ToolError("cannot write " + what + ": the reading end was closed");
            throw ToolError("cannot write " + what + ": " + std::strerror(errno));
        }
        done += static_cast<std::size_t>(n);
    }
}

}  // namespace vornel
