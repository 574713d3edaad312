/*
 * Computes a picture from pixel coordinates alone. TestPixel returns straight colour and alpha
 * between 0 and 1; DrawTestFrame premultiplies, scales to the layout's full value and stores
 * through the FrameBuffer.
 */
#include "tests/hosts/checks/test_frame.h"

#include "render/pixel_format_info.h"

#include <array>
#include <cmath>

namespace host_checks {

namespace {

struct Straight {
    double r, g, b, a;
};

Straight TestPixel(int x, int y, int width, int height) {
    static constexpr std::array<std::array<double, 3>, 7> kBars{{
        {0.75, 0.75, 0.75}, {0.75, 0.75, 0.0}, {0.0, 0.75, 0.75}, {0.0, 0.75, 0.0},
        {0.75, 0.0, 0.75},  {0.75, 0.0, 0.0},  {0.0, 0.0, 0.75},
    }};
    // Integer percentages split the height: with 240 rows the bars take rows 0 to 131, the ramp
    // 132 to 179 and the checkerboard the rest.
    if (y < height * 55 / 100) {
        const auto& bar = kBars[static_cast<std::size_t>(x * 7 / width)];
        return {bar[0], bar[1], bar[2], 1.0};
    }
    if (y < height * 75 / 100) {
        if (x % 16 == 8) return {1.0, 1.0, 1.0, 1.0};
        // Dividing by width - 1 lets the last column reach exactly 1.0, so the width must be at
        // least 2.
        const double grey = static_cast<double>(x) / (width - 1);
        return {grey, grey, grey, 1.0};
    }
    const double alpha = static_cast<double>(x) / (width - 1);
    if (((x / 16) + (y / 16)) % 2 == 0) return {1.0, 0.5, 0.1, alpha};
    return {0.05, 0.1, 0.4, alpha};
}

}  // namespace

void DrawTestFrame(host::FrameBuffer& frame) {
    const double full = FormatInfo(frame.kind()).fullScale;
    const bool integral = FormatInfo(frame.kind()).channel != ChannelType::Float32;
    // Rounded to the nearest stored step in integer layouts; exact in float.
    auto store = [&](double v) { return integral ? std::floor(v * full + 0.5) : v; };
    for (int y = 0; y < frame.height(); ++y) {
        for (int x = 0; x < frame.width(); ++x) {
            const Straight p = TestPixel(x, y, frame.width(), frame.height());
            // Premultiplying happens before scaling and rounding, so a stored colour cannot exceed
            // the stored alpha.
            frame.SetStored(x, y, {store(p.r * p.a), store(p.g * p.a), store(p.b * p.a), store(p.a)});
        }
    }
}

}  // namespace host_checks
