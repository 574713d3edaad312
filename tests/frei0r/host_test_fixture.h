// A private folder per test with the programs the frei0r tests compare:
// ffmpeg and melt loading the built vornel.so through FREI0R_PATH, and the
// vornel tool rendering the same frames from image files.
#pragma once

#include "tool_test_fixture.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace frei0r_test {

using Bytes = std::vector<std::uint8_t>;

// A straight-alpha RGBA frame: colour ramps and a pattern, alpha from 0 at
// the left edge to 255 at the right, so transparent, partly covered and
// opaque pixels all occur. `variant` shifts the pattern.
Bytes StraightTestFrame(int width, int height, int variant);

// The host time `vornel render --time` gives frame k.
using FrameTime = std::function<std::string(int k)>;

class HostTest : public tool_test::ToolTest {
protected:
    // ffmpeg without a shell, quiet but for errors and the filter's own words.
    tool_test::RunResult Ffmpeg(const std::vector<std::string>& args) const;
    tool_test::RunResult Melt(const std::vector<std::string>& args) const;
    // melt stopped by timeout(1) after `seconds`, which then exits kTimedOut.
    tool_test::RunResult MeltWithin(int seconds, const std::vector<std::string>& args) const;
    static constexpr int kTimedOut = 124;
    // gst-launch-1.0 with a registry of the test's own, so the build tree's
    // filter is found and no cache outside the folder is touched.
    tool_test::RunResult GstLaunch(const std::vector<std::string>& pipeline) const;

    // One image file, losslessly, from straight RGBA.
    void WritePng(const std::string& name, const Bytes& rgba, int width, int height) const;
    // Straight RGBA of an image file, a pattern of them (in_%03d.png) or a clip, decoded by ffmpeg.
    Bytes DecodeToRgba(const std::string& name) const;

    // `vornel render` of in_001.png ... in_<count>.png, frame k at time(k),
    // each with `settings` (--preset, --set), as straight RGBA one after another.
    Bytes VornelFrames(int count, const FrameTime& time, const std::vector<std::string>& settings) const;

    // Environment with FREI0R_PATH naming the folder of the built filter.
    std::vector<std::string> HostEnvironment() const;
    tool_test::RunResult RunHost(std::vector<std::string> argv, const std::vector<std::string>& args,
                                 const std::vector<std::string>& extra = {}) const;
};

}  // namespace frei0r_test
