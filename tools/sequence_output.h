// Image sequences written frame by frame: out_%04d.exr becomes out_0100.exr,
// out_0101.exr, ... Each frame is written whole beside its final name and
// then moved into place, so no file of the sequence is ever half written;
// frames that exist already are replaced only when the user asks.
#pragma once

#include "tools/frame_stream.h"
#include "tools/image_io.h"

#include <cstdint>
#include <optional>
#include <string>

namespace vornel {

// A printf-style frame number (%d, %04d) in an output name; "%%" is a
// percent sign. Throws UsageError for a pattern with more than one number.
class SequencePattern {
public:
    static std::optional<SequencePattern> Parse(const std::string& path);
    std::string NameOf(std::int64_t number) const;
    const std::string& pattern() const { return pattern_; }
    // The folder the frames are in ("seq/", or empty for the working folder),
    // and the number that the name of a file in it stands for, if it is the
    // name of one of the frames.
    std::string Folder() const;
    std::optional<std::int64_t> NumberOf(const std::string& fileName) const;

private:
    std::string pattern_;
    std::string before_;
    std::string after_;
    int width_ = 0;  // zero-padded to this many digits
};

class SequenceSink : public FrameSink {
public:
    // Frames numbered from `firstNumber`; `expectedFrames`, when known, are
    // checked for existing files before anything is written.
    SequenceSink(SequencePattern pattern, std::int64_t firstNumber, std::optional<std::int64_t> expectedFrames,
                 bool overwrite, const StillWriteOptions& options);
    void Write(const Frame& frame) override;
    void Finish() override;

private:
    void RefuseExisting(std::int64_t number, std::int64_t count) const;

    SequencePattern pattern_;
    std::int64_t next_;
    bool overwrite_;
    StillWriteOptions options_;
    std::int64_t written_ = 0;
};

}  // namespace vornel
