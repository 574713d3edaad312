// Strict readers for the values given on the command line: the whole text must
// be the value, numbers must fit their type, and each failure names the text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vornel {

struct FrameSize {
    std::int32_t width = 0;
    std::int32_t height = 0;
    bool operator==(const FrameSize&) const = default;
};

// Host time of the first frame and the length of one frame, in 1/scale seconds.
struct HostTime {
    std::int32_t current = 0;
    std::int32_t step = 1;
    std::uint32_t scale = 24;
    bool operator==(const HostTime&) const = default;
};

// A frame rate as a fraction: frames per second = numerator / denominator.
struct FrameRate {
    std::uint32_t numerator = 24;
    std::uint32_t denominator = 1;
    bool operator==(const FrameRate&) const = default;
};

// A point in a clip as an editor gives it: a frame number, a time in
// seconds ("12.5s") or a timecode HH:MM:SS:FF at the clip's nominal rate.
struct TimePoint {
    enum class Kind { Frame, Seconds, Timecode };
    Kind kind = Kind::Frame;
    std::int64_t frame = 0;  // Frame
    double seconds = 0;      // Seconds
    std::int64_t hours = 0, minutes = 0, secondsPart = 0, frames = 0;  // Timecode
    bool operator==(const TimePoint&) const = default;
};

// The largest side accepted for a frame, generous for any real footage.
inline constexpr std::int32_t kMaxFrameSide = 32768;

// `what` names the value in error messages, e.g. "--size".
std::int64_t ParseInteger(std::string_view text, std::int64_t minimum, std::int64_t maximum,
                          const std::string& what);
double ParseNumber(std::string_view text, const std::string& what);
FrameSize ParseFrameSize(std::string_view text, const std::string& what);
HostTime ParseHostTime(std::string_view text, const std::string& what);
// "25", "30000/1001", "29.97" (the usual NTSC decimals mean their /1001 rates).
FrameRate ParseFrameRate(std::string_view text, const std::string& what);
// "100", "4.5s", "00:01:02:12".
TimePoint ParseTimePoint(std::string_view text, const std::string& what);

// Shortest text that reads back as the same double: 65, -12.5, 1e-07.
std::string FormatNumber(double value);

}  // namespace vornel
