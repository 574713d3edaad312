// Where frames come from and where they go: still images, raw frames, video
// through ffmpeg and the built-in test card all meet the renderer here.
#pragma once

#include "tools/frame.h"

#include <cstdint>
#include <optional>

namespace vornel {

class FrameSource {
public:
    virtual ~FrameSource() = default;
    // The next frame, in the source's pixel format; false after the last one.
    virtual bool Next(Frame& frame) = 0;
    // The number of frames, when it is known in advance.
    virtual std::optional<std::int64_t> FrameCount() const = 0;
    // Called after the last frame: reports a source that ended badly.
    virtual void Finish() {}
};

class FrameSink {
public:
    virtual ~FrameSink() = default;  // without Finish: discards everything written
    virtual void Write(const Frame& frame) = 0;
    // Completes the output and puts it in place; throws if that fails.
    virtual void Finish() = 0;
};

}  // namespace vornel
