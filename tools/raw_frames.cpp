/*
 * Reads and writes frames as bare bytes, with no header, so kind and size must come from the
 * caller. The source checks a regular file's length up front and can then tell its frame count;
 * for a pipe, errors show only as Next reads. The sink writes straight to standard output, devices
 * and FIFOs, but sends a file through AtomicOutput, which Finish commits.
 */
#include "tools/raw_frames.h"

#include "tools/fd_io.h"
#include "tools/tool_error.h"

#include <bit>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vornel {

// The host layouts are little-endian in memory, and so is the raw stream.
static_assert(std::endian::native == std::endian::little, "raw frames are copied as they lie in memory");

RawFrameSource::RawFrameSource(const std::string& path, PixelFormatKind kind, std::int32_t width, std::int32_t height)
    : name_(path == "-" ? "standard input" : "'" + path + "'"), kind_(kind), width_(width), height_(height) {
    if (path == "-") {
        // ownsFd_ stays false, so the destructor leaves standard input open.
        fd_ = STDIN_FILENO;
    } else {
        fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd_ < 0) throw ToolError("cannot read " + name_ + ": " + std::strerror(errno));
        ownsFd_ = true;
    }
    const auto frameBytes = static_cast<std::int64_t>(FrameByteCount(kind, width, height));
    struct stat info {};
    // Other inputs have no usable length, so frameCount_ stays empty for them.
    if (::fstat(fd_, &info) == 0 && S_ISREG(info.st_mode)) {
        const std::int64_t size = info.st_size;
        if (size == 0) throw ToolError("raw input " + name_ + " is empty");
        if (size % frameBytes != 0) {
            throw ToolError("raw input " + name_ + " holds " + std::to_string(size) +
                            " bytes, not a whole number of " + std::to_string(width) + "x" + std::to_string(height) +
                            " " + std::string(FormatName(kind)) + " frames of " + std::to_string(frameBytes) +
                            " bytes");
        }
        frameCount_ = size / frameBytes;
    }
}

RawFrameSource::~RawFrameSource() {
    if (ownsFd_) ::close(fd_);
}

bool RawFrameSource::Next(Frame& frame) {
    frame.Reshape(kind_, width_, height_);
    const std::size_t got = ReadUpTo(fd_, frame.bytes.data(), frame.bytes.size(), "raw input " + name_);
    if (got == 0) {
        // A pipe without data is noticed only here, because the constructor's check covers regular
        // files.
        if (framesRead_ == 0) throw ToolError("raw input " + name_ + " is empty");
        return false;
    }
    if (got != frame.bytes.size()) {
        // framesRead_ counts complete frames, so it is also the zero-based number of the broken
        // one.
        throw ToolError("raw input " + name_ + " ends " + std::to_string(got) + " bytes into frame " +
                        std::to_string(framesRead_) + ", which needs " + std::to_string(frame.bytes.size()) +
                        " bytes: not a whole number of frames");
    }
    ++framesRead_;
    return true;
}

RawFrameSink::RawFrameSink(const std::string& path) : name_(path == "-" ? "standard output" : "'" + path + "'") {
    if (path == "-") {
        fd_ = STDOUT_FILENO;
        return;
    }
    // A device or FIFO takes the frames as they come; a file appears when complete.
    if (const OutputTarget target = ResolveOutput(path); target.inPlace) {
        fd_ = OpenInPlace(target, path);
        ownsFd_ = true;
        return;
    }
    file_ = std::make_unique<AtomicOutput>(path);
    ownsFd_ = true;
    // Without O_CREAT this relies on AtomicOutput having already created the temporary file.
    fd_ = ::open(file_->temporaryPath().c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd_ < 0) throw ToolError("cannot write " + name_ + ": " + std::strerror(errno));
}

// Closes without committing, so output abandoned before Finish is not put in place by this class.
RawFrameSink::~RawFrameSink() {
    if (ownsFd_ && fd_ >= 0) ::close(fd_);
}

void RawFrameSink::Write(const Frame& frame) { WriteAll(fd_, frame.bytes.data(), frame.bytes.size(), name_); }

void RawFrameSink::Finish() {
    if (!ownsFd_) return;
    const int fd = fd_;
    // Cleared before closing so that the destructor does not close the descriptor again, even when
    // the close below fails and throws.
    fd_ = -1;
    // Closing can report a write error that was delayed until now, so it must succeed before the
    // commit.
    if (::close(fd) != 0) throw ToolError("cannot write " + name_ + ": " + std::strerror(errno));
    if (file_) file_->Commit();
}

}  // namespace vornel
