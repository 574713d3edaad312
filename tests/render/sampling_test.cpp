/*
 * Checks the sampling stage alone: where an output pixel reads from, when it falls outside the
 * picture, and how its taps combine into colour. Small helpers build parameters, frame values and
 * row values by hand, so a test can move one input and leave the rest neutral. SamplePixel then
 * runs the stages in order, geometry first and colours at the position it gives. The float format
 * is used throughout, so expected values are not blurred by rounding to whole steps.
 */
#include "tests/hosts/frame_buffer.h"
#include "render/frame_access.h"
#include "render/sampling.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using Sampler = InputFrame<PixelFormatKind::BGRA32F>;

// One read, and one pixel's geometry and colours, each alone: what the plain
// path does for every pixel, without the row's caches.
template <class Sampler>
inline Rgb BilinearSample(const Sampler& sampler, float px, float py) {
    // A new cache for each read, so no result can depend on pixels fetched by an earlier one.
    TapQuadCache quad;
    return ToRgb(BilinearSample4(sampler, px, py, quad));
}

struct PixelSample {
    PixelGeometry geometry;
    Rgb composite;   // straight colour after blur, bleed, chroma, saturation, ghost
    Rgb glowSample;  // straight colour of the two glow taps
};

template <class Sampler>
inline PixelSample SamplePixel(const Sampler& sampler, const FrameValues& frame,
                               const RowValues& row, const RenderParams& params, std::int32_t x,
                               std::int32_t width, std::int32_t height) {
    // Worked out again for every pixel, which is slow but leaves nothing to share between calls.
    const SamplingFrameValues values = ComputeSamplingFrameValues(frame, params, width, height);
    PixelSample s;
    s.geometry = ComputePixelGeometry(values, row, x);
    PixelTapCaches caches;
    // Colours are sampled even when the geometry says outside; the caller has to look at that flag
    // itself.
    SampleColours(sampler, values, s.geometry.sx, s.geometry.sy, caches, s.composite, s.glowSample);
    return s;
}

// Sets the parameters that move or recolour samples so that they do nothing. Saturation is a
// percentage, so its neutral value is 100 and not 0. Other fields keep their defaults.
RenderParams Neutral() {
    RenderParams p;
    p.curvature = 0;
    p.verticalJitter = 0;
    p.horizontalBlur = 0;
    p.colorBleed = 0;
    p.chromaShift = 0;
    p.saturation = 100;
    p.ghost = 0;
    return p;
}

// The jitter draw is not zero on purpose: with the jitter parameter at 0 it must still move
// nothing.
FrameValues Frame() {
    FrameValues f{};
    f.mix = 1;
    f.verticalJitterDraw = 0.75f;
    return f;
}

// The row's position is taken at its centre: row 3 of 8 gives v 0.4375. Fields not set here are
// zero.
RowValues Row(int y, int height, float rowShift = 0) {
    RowValues r{};
    r.v = (static_cast<float>(y) + 0.5f) / static_cast<float>(height);
    r.rowShift = rowShift;
    return r;
}

// Opaque, straight colours in [0.1, 0.9].
void FillOpaque(host::FrameBuffer& frame) {
    // The three channels repeat with different periods, 11, 13 and 5, so a swapped channel or a
    // wrong neighbour shows up as a wrong value.
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x)
            frame.SetStored(x, y, {0.1 + 0.8 * ((x * 7 + y * 3) % 11) / 10.0,
                                   0.1 + 0.8 * ((x * 5 + y * 9) % 13) / 12.0,
                                   0.1 + 0.8 * ((x + y) % 5) / 4.0, 1});
}

}  // namespace

TEST(Sampling, NeutralParametersGiveTheInputBack) {
    host::FrameBuffer frame(PixelFormatKind::BGRA32F, 16, 12);
    FillOpaque(frame);
    const Sampler sampler(frame.layer(), 16, 12);
    const RenderParams p = Neutral();
    for (int y = 0; y < 12; ++y) {
        for (int x = 0; x < 16; ++x) {
            const PixelSample s = SamplePixel(sampler, Frame(), Row(y, 12), p, x, 16, 12);
            EXPECT_FALSE(s.geometry.outside);
            // A small tolerance is needed because the position goes to the -1 to 1 range and back
            // in floats.
            EXPECT_NEAR(s.geometry.sx, x, 1e-5);
            EXPECT_NEAR(s.geometry.sy, y, 1e-5);
            const auto in = frame.GetStored(x, y);
            EXPECT_NEAR(s.composite.r, in[0], 1e-6) << x << "," << y;
            EXPECT_NEAR(s.composite.g, in[1], 1e-6);
            EXPECT_NEAR(s.composite.b, in[2], 1e-6);
        }
    }
}

TEST(Sampling, SaturationScalesTheColourDifference) {
    host::FrameBuffer frame(PixelFormatKind::BGRA32F, 8, 8);
    FillOpaque(frame);
    const Sampler sampler(frame.layer(), 8, 8);
    RenderParams p = Neutral();
    p.horizontalBlur = 40;
    p.colorBleed = 120;
    // With no saturation the colour difference is multiplied by zero and only the luma is left, so
    // the channels must be exactly equal, even with blur and bleed on.
    p.saturation = 0;
    const PixelSample grey = SamplePixel(sampler, Frame(), Row(3, 8), p, 4, 8, 8);
    EXPECT_EQ(grey.composite.r, grey.composite.g);
    EXPECT_EQ(grey.composite.g, grey.composite.b);

    p = Neutral();
    const PixelSample normal = SamplePixel(sampler, Frame(), Row(3, 8), p, 4, 8, 8);
    p.saturation = 200;
    const PixelSample doubled = SamplePixel(sampler, Frame(), Row(3, 8), p, 4, 8, 8);
    // Saturation keeps the luma, so both results are measured from the same grey value.
    const float y = Luma(normal.composite);
    EXPECT_NEAR(doubled.composite.r - y, 2 * (normal.composite.r - y), 1e-6);
    EXPECT_NEAR(doubled.composite.b - y, 2 * (normal.composite.b - y), 1e-6);
}

TEST(Sampling, OutsideStartsJustBeyondHalfAPixelPastTheEdges) {
    // On a 4-pixel-wide frame without curvature, column 0 samples at 0 and
    // column 3 at 3, so the row shift alone moves them to the edges.
    const RenderParams p = Neutral();
    const float justBelow = std::nextafter(-0.5f, -1.0f);
    // Floats near 3.5 lie four times further apart than floats near 0.5. Taking the next float
    // after 3.5 and then subtracting 3 gives a shift that survives the addition; the next float
    // after 0.5 would round back to 3.5.
    const float justAbove = std::nextafter(3.5f, 4.0f) - 3.0f;
    struct Case {
        int x;
        float shift;
        bool outside;
    };
    // Exactly -0.5 and exactly 3.5 are still inside; one float further is outside.
    const Case cases[] = {{0, -0.25f, false}, {0, -0.5f, false}, {0, justBelow, true},
                          {3, 0.5f, false},   {3, justAbove, true}};
    for (const Case& c : cases) {
        const PixelGeometry g = ComputePixelGeometry(ComputeSamplingFrameValues(Frame(), p, 4, 4), Row(1, 4, c.shift), c.x);
        EXPECT_EQ(g.outside, c.outside) << c.x << " shift " << c.shift << " sx " << g.sx;
    }
}

TEST(Sampling, FullCurvatureBlacksOutTheCornersOnly) {
    RenderParams p = Neutral();
    p.curvature = 100;
    const int w = 1920;
    const int h = 1080;
    const SamplingFrameValues values = ComputeSamplingFrameValues(Frame(), p, w, h);
    auto outside = [&](int x, int y) {
        return ComputePixelGeometry(values, Row(y, h), x).outside;
    };
    EXPECT_TRUE(outside(0, 0));
    EXPECT_TRUE(outside(w - 1, 0));
    EXPECT_TRUE(outside(0, h - 1));
    EXPECT_TRUE(outside(w - 1, h - 1));
    // Along the middle row and column the other coordinate is almost zero, so the curve hardly
    // stretches them and even their end pixels stay inside.
    for (int x = 0; x < w; ++x) ASSERT_FALSE(outside(x, h / 2)) << x;
    for (int y = 0; y < h; ++y) ASSERT_FALSE(outside(w / 2, y)) << y;
}

TEST(Sampling, BilinearClampsAndInterpolatesStraightColour) {
    host::FrameBuffer frame(PixelFormatKind::BGRA32F, 3, 2);
    frame.SetStored(0, 0, {1, 1, 1, 1});
    frame.SetStored(1, 0, {0.4, 0.4, 0.4, 0});  // transparent: reads as black
    frame.SetStored(2, 0, {0.25, 0.5, 0.25, 0.5});  // premultiplied: straight 0.5, 1, 0.5
    frame.SetStored(0, 1, {0, 0, 0, 1});
    frame.SetStored(1, 1, {0, 0, 0, 1});
    frame.SetStored(2, 1, {0, 0, 0, 1});
    const Sampler sampler(frame.layer(), 3, 2);
    // Halfway between opaque 1 and the transparent pixel gives 0.5, so its stored 0.4 has no part
    // in the result.
    EXPECT_EQ(BilinearSample(sampler, 0.5f, 0).r, 0.5f);
    EXPECT_EQ(BilinearSample(sampler, 2, 0).g, 1.0f);
    // Both coordinates are held at the first pixel, which is 1.
    EXPECT_EQ(BilinearSample(sampler, -7, -3).r, 1.0f);
    // A quarter of the way from 1 down to the 0 below it leaves 0.75.
    EXPECT_EQ(BilinearSample(sampler, 0, 0.25f).r, 0.75f);
    // Beyond the last column the edge repeats; NaN goes to the far edge.
    EXPECT_EQ(BilinearSample(sampler, 1e9f, 0).r, 0.5f);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // NaN in both directions reads the last column of the last row, which is 0; with y at 0 the
    // last column gives its straight 0.5.
    EXPECT_EQ(BilinearSample(sampler, nan, nan).r, 0.0f);
    EXPECT_EQ(BilinearSample(sampler, nan, 0).r, 0.5f);
}

TEST(Sampling, SinglePixelWideFrameReadsOneColumn) {
    host::FrameBuffer frame(PixelFormatKind::BGRA32F, host::FrameShape{1, 6, 0, false, 0});
    for (int y = 0; y < 6; ++y) frame.SetStored(0, y, {y / 5.0, 0.5, 1 - y / 5.0, 1});
    const Sampler sampler(frame.layer(), 1, 6);
    RenderParams p;  // defaults: blur, bleed, chroma and ghost all read column 0
    p.curvature = 0;
    p.verticalJitter = 0;
    p.saturation = 100;
    for (int y = 0; y < 6; ++y) {
        // The shift of 3 pixels puts the sample far beyond the single column, yet the taps are
        // held at column 0 and return its colour.
        const PixelSample s = SamplePixel(sampler, Frame(), Row(y, 6, 3.0f), p, 0, 1, 6);
        // The centre of a one-pixel row is the middle of the frame, so nx is exactly 0.
        EXPECT_EQ(s.geometry.nx, 0.0f);
        const auto in = frame.GetStored(0, y);
        EXPECT_NEAR(s.composite.r, in[0], 1e-6);
        EXPECT_NEAR(s.composite.b, in[2], 1e-6);
    }
}
