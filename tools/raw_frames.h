// Raw frames: W x H pixels in one of the host layouts, rows top to bottom,
// tightly packed, little-endian, one frame after another, from a file or a
// pipe and to a file or a pipe ("-" is standard input or output).
#pragma once

#include "tools/atomic_output.h"
#include "tools/frame_stream.h"

#include <memory>
#include <string>

namespace vornel {

class RawFrameSource : public FrameSource {
public:
    // Checks at once that a regular file holds a whole number of frames.
    RawFrameSource(const std::string& path, PixelFormatKind kind, std::int32_t width, std::int32_t height);
    ~RawFrameSource() override;

    bool Next(Frame& frame) override;
    std::optional<std::int64_t> FrameCount() const override { return frameCount_; }

private:
    std::string name_;
    PixelFormatKind kind_;
    std::int32_t width_;
    std::int32_t height_;
    int fd_ = -1;
    bool ownsFd_ = false;
    std::int64_t framesRead_ = 0;
    std::optional<std::int64_t> frameCount_;
};

class RawFrameSink : public FrameSink {
public:
    explicit RawFrameSink(const std::string& path);
    ~RawFrameSink() override;

    void Write(const Frame& frame) override;
    void Finish() override;

private:
    std::string name_;
    std::unique_ptr<AtomicOutput> file_;  // none when writing to standard output or in place
    int fd_ = -1;
    bool ownsFd_ = false;
};

}  // namespace vornel
