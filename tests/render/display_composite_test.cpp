/*
 * Checks how one balanced colour becomes an output colour and alpha, through scanlines, RGB mask,
 * vignette, grading, clamping and the mix with the source. Show runs the chain in its required
 * order: values for the whole frame from the parameters and height, then the scan factor of one
 * row, then the composite. The tests start from Plain, where these effects are neutral, and change
 * only what they examine. Pixels are built by hand, so no image is needed.
 */
#include "render/display_composite.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Neutral is 100 for contrast but 0 for the others. Fields not set here, such as lineCount, keep
// their defaults.
RenderParams Plain() {
    RenderParams p;
    p.scanlines = 0;
    p.vignette = 0;
    p.rgbMask = 0;
    p.contrast = 100;
    p.brightness = 0;
    return p;
}

// Mix 1 shows only the processed colour and gain 1 leaves it alone. The braces zero the remaining
// fields.
FrameValues Frame(float mix = 1, float gain = 1) {
    FrameValues f{};
    f.mix = mix;
    f.gain = gain;
    return f;
}

// The two zeros put the pixel at the centre of the picture, where the vignette has no effect.
DisplayPixel Opaque(Rgb src = {0.3f, 0.3f, 0.3f}, int x = 0) {
    return {x, 0.0f, 0.0f, false, src, 1.0f};
}

// The height acts through d and v through the scan factor alone, so tests without scanlines can
// leave both at their defaults.
CompositeColour Show(const Rgb& balanced, const DisplayPixel& pixel, const RenderParams& p,
                     const FrameValues& f = Frame(), int height = 100, float v = 0.5f) {
    const DisplayFrameValues d = ComputeDisplayFrameValues(p, height);
    return ApplyDisplayAndComposite(balanced, pixel, ComputeScanFactor(d, p, v), d, f, p);
}

}  // namespace

TEST(DisplayComposite, NeutralGradeReturnsTheColour) {
    const RenderParams p = Plain();
    for (float c : {0.0f, 0.1f, 0.5f, 0.73f, 1.0f}) {
        const CompositeColour out = Show({c, c, c}, Opaque(), p);
        EXPECT_NEAR(out.outColour.r, c, 1e-6);
        EXPECT_EQ(out.outAlpha, 1.0f);
    }
}

// Contrast 0 multiplies the distance from 0.5 by 0, so even -3 ends at 0.5; brightness 20 then
// adds 0.2.
TEST(DisplayComposite, ContrastZeroLeavesMidGreyPlusBrightness) {
    RenderParams p = Plain();
    p.contrast = 0;
    p.brightness = 20;
    const CompositeColour out = Show({0.9f, 0.1f, -3.0f}, Opaque(), p);
    EXPECT_NEAR(out.outColour.r, 0.7f, 1e-6);
    EXPECT_NEAR(out.outColour.b, 0.7f, 1e-6);
}

TEST(DisplayComposite, ScanlineStrengthFollowsRowsPerLine) {
    RenderParams p = Plain();
    p.scanlines = 100;
    p.lineCount = 720;
    // The fade is rows per line minus 1, held to 0..1: 1080 / 720 = 1.5 gives 0.5, 1440 / 720 = 2
    // gives 1, and 3000 / 720 is capped at 1.
    EXPECT_EQ(ComputeDisplayFrameValues(p, 1080).lineFade, 0.5f);
    EXPECT_EQ(ComputeDisplayFrameValues(p, 1440).lineFade, 1.0f);
    EXPECT_EQ(ComputeDisplayFrameValues(p, 3000).lineFade, 1.0f);
    // With one row per line or fewer the fade is 0, so the factor must be exactly 1 on each row
    // even with the slider at 100.
    for (int height : {720, 500, 100}) {
        const DisplayFrameValues d = ComputeDisplayFrameValues(p, height);
        for (int y = 0; y < height; ++y) {
            const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(height);
            ASSERT_EQ(ComputeScanFactor(d, p, v), 1.0f) << height << " " << y;
        }
    }
    // At full strength the rows on a line are halved, those between lines kept.
    p.lineCount = 100;
    const DisplayFrameValues d = ComputeDisplayFrameValues(p, 250);
    EXPECT_EQ(d.lineFade, 1.0f);
    // 0.25 * 100 lines = 25, right on a line, while 0.255 gives 25.5, halfway to the next. With
    // the slider at 40 the loss of 0.5 shrinks to 0.2, hence 0.8 below.
    EXPECT_NEAR(ComputeScanFactor(d, p, 0.25f), 0.5f, 1e-4);
    EXPECT_NEAR(ComputeScanFactor(d, p, 0.255f), 1.0f, 1e-4);
    p.scanlines = 40;
    EXPECT_NEAR(ComputeScanFactor(d, p, 0.25f), 0.8f, 1e-4);
}

TEST(DisplayComposite, MaskKeepsOneChannelPerColumn) {
    RenderParams p = Plain();
    p.rgbMask = 100;
    const Rgb white = {1, 1, 1};
    // 1 - 0.4 = 0.6 for the two channels a column does not keep. The kept channel goes red, green,
    // blue with x, and x = 3 starts again at red.
    const float dim = 1.0f - 100 * 0.004f;
    const Rgb expected[] = {{1, dim, dim}, {dim, 1, dim}, {dim, dim, 1}, {1, dim, dim}};
    for (int x = 0; x < 4; ++x) {
        const CompositeColour out = Show(white, Opaque({1, 1, 1}, x), p);
        EXPECT_NEAR(out.outColour.r, expected[x].r, 1e-6) << x;
        EXPECT_NEAR(out.outColour.g, expected[x].g, 1e-6) << x;
        EXPECT_NEAR(out.outColour.b, expected[x].b, 1e-6) << x;
    }
}

TEST(DisplayComposite, VignetteDarkensTowardsTheCorners) {
    RenderParams p = Plain();
    p.vignette = 100;
    DisplayPixel centre = Opaque();
    DisplayPixel corner = Opaque();
    corner.nx = corner.ny = 0.999f;
    EXPECT_NEAR(Show({1, 1, 1}, centre, p).outColour.r, 1.0f, 1e-6);
    // The tolerance is wide because 0.999 stops just short of the corner.
    EXPECT_NEAR(Show({1, 1, 1}, corner, p).outColour.r, 0.2f, 0.01f);
    p.vignette = 0;
    EXPECT_NEAR(Show({1, 1, 1}, corner, p).outColour.r, 1.0f, 1e-6);
}

// Comparisons with NaN are false, so the result depends on how the clamp orders its tests. This
// pins it to 1; swapping the operands could give 0 or let the NaN through.
TEST(DisplayComposite, ClampsNotANumberToFullIntensity) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const CompositeColour out = Show({nan, 2.0f, -1.0f}, Opaque(), Plain());
    EXPECT_EQ(out.outColour.r, 1.0f);
    EXPECT_EQ(out.outColour.g, 1.0f);
    EXPECT_EQ(out.outColour.b, 0.0f);
}

// Only the colour goes black. Alpha still comes from the pixel, so the area outside stays opaque.
TEST(DisplayComposite, OutsideIsBlackButKeepsAlpha) {
    DisplayPixel pixel = Opaque({0.8f, 0.8f, 0.8f});
    pixel.outside = true;
    const CompositeColour out = Show({0.9f, 0.9f, 0.9f}, pixel, Plain());
    EXPECT_EQ(out.outColour.r, 0.0f);
    EXPECT_EQ(out.outAlpha, 1.0f);
}

TEST(DisplayComposite, MixesPremultipliedColourWithTheSource) {
    const RenderParams p = Plain();
    // Transparent stays transparent at every mix.
    for (float mix : {0.0f, 0.5f, 1.0f}) {
        const DisplayPixel clear = {0, 0, 0, false, {0, 0, 0}, 0.0f};
        const CompositeColour out = Show({0.9f, 0.4f, 0.1f}, clear, p, Frame(mix));
        EXPECT_EQ(out.outColour.r, 0.0f);
        EXPECT_EQ(out.outAlpha, 0.0f);
    }
    // Half alpha: the processed colour is premultiplied, then averaged.
    const DisplayPixel half = {0, 0, 0, false, {0.1f, 0.1f, 0.1f}, 0.5f};
    // The source counts as premultiplied already, so only the processed colour is multiplied by
    // alpha: 0.8 * 0.5 = 0.4, and the average with 0.1 is 0.25.
    const CompositeColour mixed = Show({0.8f, 0.8f, 0.8f}, half, p, Frame(0.5f));
    EXPECT_NEAR(mixed.outColour.r, (0.8f * 0.5f + 0.1f) / 2, 1e-6);
    EXPECT_EQ(mixed.outAlpha, 0.5f);
    // An alpha above 1 is cut to 1 on output.
    const DisplayPixel overfull = {0, 0, 0, false, {0.1f, 0.1f, 0.1f}, 1.5f};
    EXPECT_EQ(Show({0.5f, 0.5f, 0.5f}, overfull, p).outAlpha, 1.0f);
}

TEST(DisplayComposite, GainActsBeforeTheContrastPivot) {
    RenderParams p = Plain();
    p.contrast = 200;
    const CompositeColour out = Show({0.3f, 0.3f, 0.3f}, Opaque(), p, Frame(1, 2));
    // (0.3 * 2 - 0.5) * 2 + 0.5
    EXPECT_NEAR(out.outColour.r, 0.7f, 1e-6);
}
