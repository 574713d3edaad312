// Whole-buffer reads and writes on file descriptors (pipes, standard streams,
// files), retrying interrupted and partial transfers.
#pragma once

#include <cstddef>
#include <string>

namespace vornel {

// Reads until `size` bytes or the end of the stream; returns the count read.
// Throws ToolError naming `what` on a read error.
std::size_t ReadUpTo(int fd, void* data, std::size_t size, const std::string& what);

// Writes every byte; throws ToolError naming `what` if the reader went away or
// the write fails (a full disk, for instance).
void WriteAll(int fd, const void* data, std::size_t size, const std::string& what);

}  // namespace vornel
