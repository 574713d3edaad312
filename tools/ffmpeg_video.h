// Video through the ffmpeg programs: ffprobe describes the input, one ffmpeg
// decodes it to raw frames over a pipe, another encodes the rendered frames
// (the containers and codecs of delivery.h) and keeps the input's audio. A clip whose frames do not follow one rate is encoded
// the same way, then mkvmerge gives every frame its own time back and ffmpeg
// copies the result into the container asked for.
#pragma once

#include "tools/atomic_output.h"
#include "tools/delivery.h"
#include "tools/frame_stream.h"
#include "tools/frame_timing.h"
#include "tools/subprocess.h"
#include "tools/value_parsing.h"

#include <memory>
#include <string>
#include <vector>

namespace vornel {

struct VideoInfo {
    std::int32_t width = 0;
    std::int32_t height = 0;
    FrameRate rate;
    bool hasOwnRate = false;  // image sequences have none
    std::optional<std::int64_t> frameCount;
    bool frameCountExact = false;  // counted by the container or the sequence's files, not estimated
    std::string gap;  // of a sequence whose files after `frameCount` frames have a gap: why a render cannot pass it
    bool deep = false;      // more than 8 bits per component
    bool floating = false;  // floating-point components
    bool hasAlpha = false;
    bool hasAudio = false;
    std::string audioCodec;
    ColourTags colour;      // as the stream is tagged
    bool yuv = false;       // stored as luma and chroma, not RGB
    TimeBase timeBase;                // of the video stream's timestamps
    std::optional<double> startTime;  // of the file, in seconds
};

// A printf-style frame number (%04d) marks an image sequence, unless a file
// has that very name: it is then that file.
bool IsSequencePattern(const std::string& path);

// Whether the PNG file `path` is an animated one (APNG), as ffprobe tells.
bool IsAnimatedPng(const std::string& path);

// Whether `output` names one of the files of the image sequence `pattern`
// (in the same folder, whatever the spelling), present or not.
bool NamesAFrameOf(const std::string& output, const std::string& pattern);

VideoInfo ProbeVideo(const std::string& path, bool sequence, std::int64_t startNumber);

// The timestamp of each frame of the first video stream as decoded, in ticks
// of its time base, up to `maxFrames`; empty when some frame has none or they
// do not increase (the clip is then timed by its rate).
std::vector<std::int64_t> ProbeFrameTimestamps(const std::string& path, std::optional<std::int64_t> maxFrames);

struct VideoDecodeOptions {
    std::string path;
    PixelFormatKind kind = PixelFormatKind::ARGB8;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::optional<std::int64_t> frameCount;
    bool frameCountExact = false;  // counted by the container or the sequence's files, not estimated
    std::optional<std::int64_t> maxFrames;
    bool sequence = false;         // `path` is an image-sequence pattern
    std::int64_t startNumber = 0;  // first file of an image sequence
    // Frames of a clip skipped before the first one given out (a sequence
    // starts at its file instead).
    std::int64_t skipFrames = 0;
    std::string firstFrameName;  // "frame 100", for the message when the clip ends before it
};

class VideoSource : public FrameSource {
public:
    explicit VideoSource(const VideoDecodeOptions& options);
    bool Next(Frame& frame) override;
    std::optional<std::int64_t> FrameCount() const override { return options_.frameCount; }
    void Finish() override;

private:
    VideoDecodeOptions options_;
    std::unique_ptr<Subprocess> ffmpeg_;
    std::vector<std::uint8_t> samples8_;    // rgba from 8-bit streams
    std::vector<std::uint16_t> samples16_;  // rgba64le from deeper ones
    std::int64_t framesRead_ = 0;
};

struct VideoEncodeOptions {
    std::string target;
    EncoderChoice encoder;
    FrameRate rate;  // of the encoded stream
    // Frames that do not follow one rate: the time each is shown at. Null
    // when every frame is one frame length after the last.
    std::shared_ptr<const FrameTiming> ownTimes;
    std::string audioFrom;  // a file whose audio is kept, or empty
    std::string audioCodec;
    // A range that starts after the first frame: the audio from this time
    // of the input on, and the frames' times from its first frame.
    double audioStartSeconds = 0;
    std::optional<double> audioSeconds;  // the range's length, when it ends before the input
    std::int64_t firstFrame = 0;  // of the range in `ownTimes`
};

// Whether a clip of `target`'s format can keep frames that do not follow one
// rate (MP4, MOV and MKV can).
bool KeepsFrameTimes(const std::string& target);

class VideoSink : public FrameSink {
public:
    VideoSink(const VideoEncodeOptions& options, PixelFormatKind kind, std::int32_t width, std::int32_t height);
    ~VideoSink() override;
    void Write(const Frame& frame) override;
    void Finish() override;

private:
    [[noreturn]] void EncoderFailed();
    void ApplyFrameTimes();

    VideoEncodeOptions options_;
    std::string extension_;
    AtomicOutput file_;  // declared before the encoder, so the encoder ends first
    std::unique_ptr<TemporaryFile> frames_;  // the encoded frames before they get their times
    std::unique_ptr<Subprocess> ffmpeg_;
    std::int64_t written_ = 0;
    bool overBlack_ = false;  // the codec drops alpha: send the picture over black
    bool deep_ = false;
    std::vector<std::uint8_t> samples8_;
    std::vector<std::uint16_t> samples16_;
};

}  // namespace vornel
