#include "tools/test_card.h"

#include "tools/pixel_conversion.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace vornel {

namespace {

using Rgba = std::array<float, 4>;

// 75 % bars: white, yellow, cyan, green, magenta, red, blue.
constexpr std::array<Rgba, 7> kBars{{{0.75f, 0.75f, 0.75f, 1},
                                     {0.75f, 0.75f, 0, 1},
                                     {0, 0.75f, 0.75f, 1},
                                     {0, 0.75f, 0, 1},
                                     {0.75f, 0, 0.75f, 1},
                                     {0.75f, 0, 0, 1},
                                     {0, 0, 0.75f, 1}}};

float SmoothStep(float edge0, float edge1, float x) {
    const float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

// Frames a box needs to cross the card once.
constexpr std::int64_t kCrossingFrames = 48;

}  // namespace

std::vector<float> DrawTestCard(std::int32_t width, std::int32_t height, std::int64_t number) {
    std::vector<float> rgba(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    const std::int32_t barsEnd = height * 6 / 10;
    const std::int32_t rampEnd = height * 7 / 10;
    const std::int32_t linesEnd = height * 85 / 100;

    // The travelling box: a white square on the bars, one crossing every 48 frames.
    const std::int32_t box = std::max(1, height / 10);
    // Frame 0 shows the box a quarter of the way across.
    const std::int64_t phase = (((number + kCrossingFrames / 4) % kCrossingFrames) + kCrossingFrames) % kCrossingFrames;
    const auto boxLeft = static_cast<std::int32_t>((width + box) * phase / kCrossingFrames) - box;
    const std::int32_t boxTop = std::max(0, barsEnd / 2 - box / 2);

    // The transparent window in the bottom band: alpha falls to 0 inside it
    // over a soft edge a few percent of the height wide.
    const float windowLeft = static_cast<float>(width) * 0.35f;
    const float windowRight = static_cast<float>(width) * 0.65f;
    const float bandTop = static_cast<float>(linesEnd);
    const float bandBottom = static_cast<float>(height);
    const float softness = std::max(1.0f, static_cast<float>(height) * 0.03f);

    for (std::int32_t y = 0; y < height; ++y) {
        for (std::int32_t x = 0; x < width; ++x) {
            Rgba c;
            if (y < barsEnd) {
                c = kBars[static_cast<std::size_t>(std::min<std::int64_t>(6, static_cast<std::int64_t>(x) * 7 / width))];
                if (x >= boxLeft && x < boxLeft + box && y >= boxTop && y < boxTop + box) c = {1, 1, 1, 1};
            } else if (y < rampEnd) {
                const float grey = width > 1 ? static_cast<float>(x) / static_cast<float>(width - 1) : 0.5f;
                c = {grey, grey, grey, 1};
            } else if (y < linesEnd) {
                // One-pixel vertical lines, one-pixel horizontal lines, a two-pixel checker.
                bool on;
                if (x < width / 3) on = x % 2 == 0;
                else if (x < width * 2 / 3) on = y % 2 == 0;
                else on = ((x / 2) + (y / 2)) % 2 == 0;
                const float v = on ? 1.0f : 0.0f;
                c = {v, v, v, 1};
            } else {
                const float fx = static_cast<float>(x) + 0.5f;
                const float fy = static_cast<float>(y) + 0.5f;
                // Distance inside the window from its nearest edge.
                const float inside = std::min({fx - windowLeft, windowRight - fx, fy - bandTop, bandBottom - fy});
                const float alpha = 1.0f - SmoothStep(0.0f, softness, inside);
                c = {0.2f, 0.35f, 0.6f, alpha};
            }
            std::copy(c.begin(), c.end(), rgba.begin() + (static_cast<std::ptrdiff_t>(y) * width + x) * 4);
        }
    }
    return rgba;
}

TestCardSource::TestCardSource(PixelFormatKind kind, std::int32_t width, std::int32_t height, std::int64_t frames,
                               std::int64_t firstNumber)
    : kind_(kind), width_(width), height_(height), frames_(frames), firstNumber_(firstNumber) {}

bool TestCardSource::Next(Frame& frame) {
    if (next_ >= frames_) return false;
    const std::vector<float> rgba = DrawTestCard(width_, height_, firstNumber_ + next_);
    frame = Frame(kind_, width_, height_);
    StoreSamples(rgba.data(), AlphaMode::Straight, frame);
    ++next_;
    return true;
}

}  // namespace vornel
