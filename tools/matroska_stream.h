// Raw RGBA frames with a timestamp each, as a Matroska stream on a pipe: how
// the encoding ffmpeg learns every frame's time, so a variable frame rate
// survives. One track of uncompressed video; the segment's size is left
// open, as in live streams; every frame is a cluster of its own, timed in
// nanoseconds.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vornel {

class MatroskaFrameWriter {
public:
    // `deep`: 16-bit little-endian samples (rgba64le), else 8-bit (rgba).
    MatroskaFrameWriter(int fd, std::string what, std::int32_t width, std::int32_t height, bool deep);

    // Throws ToolError naming `what` if the pipe fails.
    void WriteFrame(const void* data, std::size_t size, std::int64_t nanoseconds);

private:
    int fd_;
    std::string what_;
    std::vector<std::uint8_t> header_;  // written before the first frame
};

}  // namespace vornel
