// What a clip is delivered as: the containers and codecs `vornel render`
// writes through ffmpeg, the default codec of each container, the quality of
// the codecs that have one, and the colour tags written with the picture.
//
//   container     codecs (the default first)
//   .mp4          h264, h265
//   .m4v          h264
//   .mov          h264 (prores4444 when the input has alpha), h265, prores,
//                 prores4444, dnxhr
//   .mkv          h264, h265, ffv1
//   .mxf          dnxhr
//
// prores4444 and ffv1 keep alpha; the others get the picture over black.
// ffv1 is lossless (RGB, 8 or 16 bits), prores is ProRes 422 HQ, dnxhr is
// DNxHR HQ (HQX, 10 bits, for deeper input).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vornel {

enum class VideoCodec { H264, H265, ProRes, ProRes4444, DNxHR, FFV1 };

// --crf N or --bitrate RATE (bits a second), for H.264 and H.265.
struct VideoQuality {
    std::optional<int> crf;
    std::optional<std::string> bitrate;  // as ffmpeg takes it: 8M, 2500k
};

// Colour tags as ffmpeg names them (bt709, smpte170m, tv, pc, ...); empty
// for a tag the input does not set.
struct ColourTags {
    std::string primaries;
    std::string transfer;
    std::string matrix;
    std::string range;
    bool operator==(const ColourTags&) const = default;
};

// The container of a video output path ("mov" for "out.MOV"), or empty when
// its extension is none of them.
std::string VideoContainerOf(const std::string& path);

// "h264", "prores4444", ...; the names --codec takes.
const char* CodecName(VideoCodec codec);

// The codec for `container`: the one asked for (by name), else the
// container's default. Throws UsageError naming what is supported.
VideoCodec ChooseCodec(const std::string& container, const std::optional<std::string>& requested, bool inputHasAlpha);

// Throws UsageError when `quality` is set for a codec that has none, or is
// out of range.
void CheckQuality(VideoCodec codec, const VideoQuality& quality);

bool KeepsAlpha(VideoCodec codec);

// Throws ToolError for a frame size the codec cannot take.
void CheckFrameSize(VideoCodec codec, int width, int height, const std::string& target);

// The memory the encoding ffmpeg typically takes for frames of this size, by
// codec: its frame threads, look-ahead and reference frames, as measured on
// a machine of 15 cores (H.264 at 1920x1080 takes about 0.9 GiB). A machine
// of more cores starts more threads, so this is a floor, not a ceiling.
std::uint64_t EncoderMemory(VideoCodec codec, int width, int height);

struct EncoderChoice {
    VideoCodec codec = VideoCodec::H264;
    VideoQuality quality;
    bool deep = false;    // more than 8 bits per component in the rendered frames
    ColourTags tags;      // of the input, as far as it has them
    bool tagsFromRgb = false;  // the input is RGB (stills, the test card): tagged as BT.709 video
};

// ffmpeg's output arguments for the video stream: codec, pixel format, the
// conversion from RGB and the colour tags. The frames come in as RGBA.
std::vector<std::string> EncoderArguments(const EncoderChoice& choice, int width, int height);

// The list for messages: "the containers are .mp4 and .m4v (h264, h265), ...".
std::string SupportedVideoText();

}  // namespace vornel
