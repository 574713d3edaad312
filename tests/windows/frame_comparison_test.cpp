// The Windows build must render the same pictures as the native build. Each
// test host ran the same commands on the same test frame against both (under
// Wine against VornelPlugin.aex, directly against the linked effect); here
// their frames are compared channel by channel, for the default look and the
// "Cinta danada" preset in all four pixel layouts.
//
// The arithmetic is the same single-precision code in both builds, but sine,
// cosine and the exponentials come from different math libraries (glibc here,
// the MinGW-w64 runtime and msvcrt on Windows), which may differ in the last
// bit. Such a difference can move a row's shift, and with it the sampling
// positions of that row, by one float step: 2^-15 of a pixel for positions up
// to 512. Between neighbouring pixels that differ by at most full scale, the
// rendered value moves by at most as much, 2^-15 of full scale. That is the
// tolerance: one stored step in the integer layouts (where it shows only when
// a value lies next to a rounding boundary) and 2^-15 in 32-bit float. Any
// real disagreement, such as a different constant, order of operations or
// rounding, moves values by more or in far more places, so at most 0.1 % of the
// channels may differ at all.
#include "tests/hosts/checks/effect_commands.h"
#include "tests/hosts/checks/frame_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Tolerance {
    double largest;       // largest difference of one channel, in stored units
    double channelShare;  // largest share of channels that may differ at all
};

constexpr double kLargestNormalisedDifference = 1.0 / 32768.0;  // 2^-15 of full scale
constexpr double kDifferingChannelShare = 0.001;

Tolerance ToleranceFor(PixelFormatKind kind) {
    switch (kind) {
        case PixelFormatKind::ARGB8:
        case PixelFormatKind::BGRA8: return {1.0, kDifferingChannelShare};   // one step of 1/255
        case PixelFormatKind::ARGB16: return {1.0, kDifferingChannelShare};  // one step of 1/32768
        case PixelFormatKind::BGRA32F: return {kLargestNormalisedDifference, kDifferingChannelShare};
    }
    return {0.0, 0.0};
}

double Channel(const host_checks::FrameFile& frame, std::size_t channel) {
    const std::uint8_t* p = frame.pixels.data();
    switch (frame.kind) {
        case PixelFormatKind::ARGB8:
        case PixelFormatKind::BGRA8: return p[channel];
        case PixelFormatKind::ARGB16: return p[2 * channel] | (p[2 * channel + 1] << 8);
        case PixelFormatKind::BGRA32F: {
            float value;
            std::memcpy(&value, p + 4 * channel, sizeof value);
            return value;
        }
    }
    return 0.0;
}

// Which test host rendered the frames: each writes its own directory, the
// Windows run under "<host>windows" and the native run under "<host>native".
struct FrameCase {
    const char* host;  // "" for the command-sequence host, "raw-" for the raw layout host
    const char* look;
    PixelFormatKind kind;
};

std::string CaseName(const testing::TestParamInfo<FrameCase>& info) {
    std::string name = std::string(info.param.host[0] ? "raw_layout_" : "") + info.param.look + "_" +
                       host_checks::KindName(info.param.kind);
    for (char& c : name) {
        if (c == '-') c = '_';
    }
    return name;
}

class WindowsAndNativeFrames : public testing::TestWithParam<FrameCase> {};

TEST_P(WindowsAndNativeFrames, AgreeWithinTheMathLibraryTolerance) {
    const FrameCase& frameCase = GetParam();
    const std::string name = host_checks::FrameFileName(frameCase.look, host_checks::KindName(frameCase.kind));
    std::string error;
    const std::string frames = std::string(VORNEL_FRAMES) + "/" + frameCase.host;
    const auto windows = host_checks::ReadFrameFile(frames + "windows/" + name, error);
    ASSERT_TRUE(windows) << error;
    const auto native = host_checks::ReadFrameFile(frames + "native/" + name, error);
    ASSERT_TRUE(native) << error;
    ASSERT_EQ(windows->kind, frameCase.kind);
    ASSERT_EQ(native->kind, frameCase.kind);
    ASSERT_EQ(windows->width, native->width);
    ASSERT_EQ(windows->height, native->height);
    ASSERT_EQ(windows->pixels.size(), native->pixels.size());

    const std::size_t channels = static_cast<std::size_t>(native->width) * native->height * 4;
    std::size_t differing = 0;
    double largest = 0.0;
    std::size_t firstDiffering = channels;
    for (std::size_t c = 0; c < channels; ++c) {
        const double a = Channel(*windows, c);
        const double b = Channel(*native, c);
        if (a == b) continue;
        ++differing;
        if (firstDiffering == channels) firstDiffering = c;
        // A NaN on either side counts as an unbounded difference.
        const double difference = std::isnan(a) || std::isnan(b) ? INFINITY : std::fabs(a - b);
        if (difference > largest) largest = difference;
    }

    const Tolerance tolerance = ToleranceFor(frameCase.kind);
    std::printf("%s: %zu of %zu channels differ, the largest by %.9g (tolerance %.9g, at most %.3g%% of channels)\n",
                name.c_str(), differing, channels, largest, tolerance.largest, tolerance.channelShare * 100);
    RecordProperty("differing_channels", std::to_string(differing));
    RecordProperty("largest_difference", std::to_string(largest));
    EXPECT_LE(largest, tolerance.largest) << name << ": first differing channel " << firstDiffering << " (pixel "
                                          << firstDiffering / 4 << ")";
    EXPECT_LE(static_cast<double>(differing), tolerance.channelShare * static_cast<double>(channels)) << name;
}

std::vector<FrameCase> AllCases() {
    std::vector<FrameCase> cases;
    for (const char* hostPrefix : {"", "raw-"}) {
        for (const char* look : {host_checks::kDefaultLookName, host_checks::kCintaDanadaLookName}) {
            for (const PixelFormatKind kind : {PixelFormatKind::ARGB8, PixelFormatKind::ARGB16, PixelFormatKind::BGRA8,
                                               PixelFormatKind::BGRA32F}) {
                cases.push_back(FrameCase{hostPrefix, look, kind});
            }
        }
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(BothHostsAndLooks, WindowsAndNativeFrames, testing::ValuesIn(AllCases()), CaseName);

}  // namespace
