// What ffprobe reports about a file the tool wrote: its streams and the time
// of every video frame, as ffprobe prints them.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace tool_test {

// key=value for each stream, in stream order: codec_type, codec_name,
// profile, width, height, pix_fmt, r_frame_rate, nb_read_frames (frames
// counted by decoding), the colour tags color_primaries, color_transfer,
// color_space and color_range, start_time and duration.
std::vector<std::map<std::string, std::string>> Streams(const std::string& path);

// Every video frame of `path` decoded by ffmpeg into `pixelFormat` ("rgba",
// "rgba64le"), one after another; empty when ffmpeg fails.
std::vector<std::uint8_t> DecodedFrames(const std::string& path, const std::string& pixelFormat);

// The presentation time of each frame of the first video stream, in seconds
// as ffprobe prints them ("0.033367").
std::vector<std::string> FrameTimes(const std::string& path);

}  // namespace tool_test
