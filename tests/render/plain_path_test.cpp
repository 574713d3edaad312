// The render command, through the host's records and the driver, gives the
// plain path's bytes: the driver hands the kernel the slider values, time and
// frames the plain path is given here.
#include "render_fixture.h"
#include "render_on_path.h"

#include "render/frame_time.h"
#include "render/render_params_snapshot.h"

#include <gtest/gtest.h>

namespace {

// Each look is a named set of slider changes as index and value pairs. Sliders it leaves out keep
// their registered defaults, so the empty list is the default look.
struct Look {
    const char* name;
    std::vector<std::pair<int, double>> sliders;
};

const Look kLooks[] = {
    {"default", {}},
    {"damaged tape",
     {{STATIC_NOISE, 48}, {BOTTOM_NOISE, 80}, {BOTTOM_BAND_HEIGHT, 30}, {TAPE_DAMAGE, 100},
      {HORIZONTAL_JITTER, 40}, {TOP_WARP, 65}, {VERTICAL_JITTER, 20}}},
    {"strong screen",
     {{CURVATURE, 100}, {GLOW, 100}, {EXPOSURE_EV, 1.5}, {CHROMA_SHIFT, -100}, {COLOR_BLEED, 200},
      {SATURATION, 200}, {GHOST, 100}, {SCANLINES, 100}, {LINE_COUNT, 100}, {RGB_MASK, 100},
      {VIGNETTE, 100}, {FLICKER, 100}, {CONTRAST, 160}, {BRIGHTNESS, -20}, {TEMPERATURE, -70},
      {TINT, 60}, {AMOUNT, 55}}},
};

}  // namespace

TEST(PlainPath, TheRenderCommandGivesThePlainPathsBytes) {
    for (PixelFormatKind kind : kAllKinds) {
        for (const Look& look : kLooks) {
            // A fresh setup for each format and look keeps one look's sliders from carrying over
            // into the next.
            RenderSetup setup;
            for (const auto& [index, value] : look.sliders) setup.params.SetSlider(index, value);
            setup.session.SetTime(61, 2, 24);
            // 47 is odd, so a path that takes pixels in groups of 2, 4 or 8 has some left over at
            // the end of each row.
            host::FrameBuffer input(kind, 47, 29);
            input.FillPattern(17);
            host::FrameBuffer output(kind, 47, 29);
            ASSERT_EQ(setup.Render(kind, input, output), PF_Err_NONE);

            host::FrameBuffer expected(kind, 47, 29);
            // The plain side reads its parameters from the same host records. Its time and frame
            // index come straight from 61, step 2 and scale 24, so a driver that mixes up step and
            // scale gives other bytes.
            RenderPlain(input, expected, ReadRenderParams(setup.params.list()), ComputeTimeSeconds(61, 24),
                        ComputeFrameIndex(61, 2));
            EXPECT_EQ(output.PixelBytes(), expected.PixelBytes()) << KindName(kind) << ", " << look.name;
        }
    }
}
