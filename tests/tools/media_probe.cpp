/*
 * Runs ffprobe and ffmpeg as child processes and turns their standard output into values a test
 * can compare. Streams and FrameTimes parse text split by Lines, while DecodedFrames hands back
 * the raw bytes. Only DecodedFrames looks at the exit code; after a failed probe the other two
 * return whatever was printed, often nothing.
 */
#include "media_probe.h"

#include "tool_runner.h"

namespace tool_test {

namespace {

std::vector<std::string> Lines(const std::vector<std::uint8_t>& bytes) {
    std::vector<std::string> lines;
    std::string text(bytes.begin(), bytes.end());
    std::size_t start = 0;
    while (start < text.size()) {
        auto end = text.find('\n', start);
        // A last line without a newline is still kept, and a final newline adds no empty line:
        // "a\n\nb\n" gives "a", "" and "b".
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

}  // namespace

std::vector<std::map<std::string, std::string>> Streams(const std::string& path) {
    const auto run = RunProgram({"ffprobe", "-v", "error", "-count_frames", "-show_entries",
                                 "stream=codec_type,codec_name,profile,width,height,pix_fmt,r_frame_rate,nb_read_frames,"
                                 "color_primaries,color_transfer,color_space,color_range,start_time,duration", "-of", "default",
                                 path});
    std::vector<std::map<std::string, std::string>> streams;
    for (const std::string& line : Lines(run.out)) {
        if (line == "[STREAM]") streams.emplace_back();
        else if (const auto eq = line.find('='); eq != std::string::npos && !streams.empty()) {
            streams.back()[line.substr(0, eq)] = line.substr(eq + 1);
        }
    }
    return streams;
}

std::vector<std::uint8_t> DecodedFrames(const std::string& path, const std::string& pixelFormat) {
    // Passed through as decoded: a clip whose frames do not follow one rate
    // would otherwise gain repeated frames.
    const auto run = RunProgram({"ffmpeg", "-v", "error", "-nostdin", "-i", path, "-map", "0:v:0", "-fps_mode",
                                 "passthrough", "-f", "rawvideo", "-pix_fmt", pixelFormat, "pipe:1"});
    return run.exitCode == 0 ? run.out : std::vector<std::uint8_t>{};
}

std::vector<std::string> FrameTimes(const std::string& path) {
    const auto run = RunProgram({"ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
                                 "frame=pts_time", "-of", "csv=p=0", path});
    std::vector<std::string> times;
    for (const std::string& line : Lines(run.out)) {
        // Drops further csv fields; without a comma, find gives npos and the whole line is kept.
        const std::string time = line.substr(0, line.find(','));
        if (!time.empty()) times.push_back(time);
    }
    return times;
}

}  // namespace tool_test
