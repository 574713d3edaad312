// What ffprobe reports about a file the tool wrote: its streams and the time
// of every video frame, as ffprobe prints them.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace tool_test {

// key=value for each stream, in stream order: codec_type, width, height,
// pix_fmt, r_frame_rate and nb_read_frames (frames counted by decoding).
std::vector<std::map<std::string, std::string>> Streams(const std::string& path);

// The presentation time of each frame of the first video stream, in seconds
// as ffprobe prints them ("0.033367").
std::vector<std::string> FrameTimes(const std::string& path);

}  // namespace tool_test
