/*
 * Checks the values computed ahead of the pixels, in two stages. ComputeFrameValues turns the
 * parameters, a time in seconds and a frame index into the mix, gain, phases and seed that a whole
 * frame shares. ComputeRowValues takes that result with a row number and the frame size, and gives
 * the row's shift, noise, band and damage state. Many checks use exact equality, because the rule
 * tested holds to the last bit; tolerances or ranges appear where rounding or chance plays a part.
 */
#include "render/frame_values.h"
#include "render/row_values.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Turns off the sources of row shift. The bottom noise keeps its default, which is harmless while
// the band height is 0 and no row lies in the band.
RenderParams Still() {
    RenderParams p;
    p.topWarp = 0;
    p.wave = 0;
    p.horizontalJitter = 0;
    p.bottomBandHeight = 0;
    return p;
}

}  // namespace

TEST(FrameValues, MixIsTheClampedAmountFraction) {
    const struct {
        float amount;
        float mix;
    } cases[] = {{0, 0}, {100, 1}, {50, 0.5f}, {250, 1}, {-5, 0},
                 {std::numeric_limits<float>::quiet_NaN(), 1}};
    // Amounts outside 0..100 are clamped, and NaN counts as full amount, not as none.
    for (const auto& c : cases) {
        RenderParams p;
        p.amount = c.amount;
        EXPECT_EQ(ComputeFrameValues(p, 0, 0).mix, c.mix) << c.amount;
    }
}

TEST(FrameValues, GainIsExactlyTheExposureWithoutFlicker) {
    RenderParams p;
    p.flicker = 0;
    p.exposureEv = 0;
    EXPECT_EQ(ComputeFrameValues(p, 0, 0).gain, 1.0f);
    p.exposureEv = 2;
    // Without flicker the frame index must not matter: each frame gets 2^2 = 4.
    for (std::int64_t frame : {0, 1, 99}) {
        EXPECT_EQ(ComputeFrameValues(p, 0, frame).gain, std::exp2(2.0f));
    }
    // With flicker the gain moves from frame to frame, within +-0.15 %/unit.
    p.exposureEv = 0;
    p.flicker = 100;
    // Both calls use time 0, so the difference can only come from the frame index. The bound below
    // is 100 * 0.0015 = 0.15.
    const float g0 = ComputeFrameValues(p, 0, 0).gain;
    const float g1 = ComputeFrameValues(p, 0, 1).gain;
    EXPECT_NE(g0, g1);
    EXPECT_LE(std::fabs(g0 - 1.0f), 0.15f);
}

// 3600.5 s wraps to 0.5 s. Both are exact in binary, so the phases must match bit for bit. A
// negative time keeps its sign: -0.5 stays -0.5 and does not become 3599.5. The seed depends on
// the frame index, with 42 as the default seed, and not on the time.
TEST(FrameValues, TimeWrapsEveryHourAndKeepsItsSign) {
    const RenderParams p;
    const FrameValues half = ComputeFrameValues(p, 0.5, 0);
    const FrameValues later = ComputeFrameValues(p, 3600.5, 0);
    EXPECT_EQ(later.timeWrapped, half.timeWrapped);
    EXPECT_EQ(later.warpPhase, half.warpPhase);
    EXPECT_EQ(later.bandPhase, half.bandPhase);
    EXPECT_EQ(ComputeFrameValues(p, -0.5, 0).timeWrapped, -0.5f);
    EXPECT_EQ(ComputeFrameValues(p, 0.5, 0).frameSeed, FrameSeed(42, 0));
}

TEST(RowValues, NoDistortionGivesNoShift) {
    const RenderParams p = Still();
    for (std::int64_t frame : {0, 7}) {
        const FrameValues f = ComputeFrameValues(p, 1.25, frame);
        for (int y = 0; y < 48; ++y) {
            const RowValues r = ComputeRowValues(f, p, y, 64, 48);
            EXPECT_EQ(r.rowShift, 0.0f) << y;
            EXPECT_FALSE(r.inBand);
        }
    }
}

// Doubling a float only changes its exponent, so the wide shift can be compared exactly with twice
// the narrow one.
TEST(RowValues, ShiftIsProportionalToWidth) {
    RenderParams p;
    p.topWarp = 100;
    p.wave = 100;
    p.horizontalJitter = 100;
    p.bottomBandHeight = 30;
    p.bottomNoise = 100;
    const FrameValues f = ComputeFrameValues(p, 0.4, 3);
    bool sawBand = false;
    for (int y = 0; y < 1080; y += 7) {
        const RowValues narrow = ComputeRowValues(f, p, y, 1920, 1080);
        const RowValues wide = ComputeRowValues(f, p, y, 3840, 1080);
        EXPECT_EQ(wide.rowShift, 2.0f * narrow.rowShift) << y;
        sawBand = sawBand || narrow.inBand;
    }
    // Makes sure the sampled rows reached the band; otherwise the band's own shake would go
    // untested.
    EXPECT_TRUE(sawBand);
}

// A row's key is its centre (y + 0.5) / height times 1080, cut to a whole number. With 540 rows
// that is 2y + 1, so row 2 has key 5. This ties the noise to a position in the picture instead of
// to the resolution.
TEST(RowValues, RowsAreKeyedByTheirPositionOnA1080LineRaster) {
    const RenderParams p;
    const FrameValues f = ComputeFrameValues(p, 0, 0);
    // v * 1080 is rounded in single precision: row 3 lands just below 7.
    const std::uint32_t expected[] = {1, 3, 5, 6, 9, 11};
    for (int y = 0; y < 6; ++y) {
        EXPECT_EQ(ComputeRowValues(f, p, y, 16, 540).rowNoise,
                  RandomSigned(HashU32(expected[y]) ^ f.frameSeed))
            << y;
    }
    // With 2160 rows, rows 2k and 2k + 1 land at k + 0.25 and k + 0.75, so both get key k.
    for (int k = 0; k < 1080; k += 97) {
        EXPECT_EQ(ComputeRowValues(f, p, 2 * k, 16, 2160).rowNoise,
                  ComputeRowValues(f, p, 2 * k + 1, 16, 2160).rowNoise);
    }
    // With 1080 rows the centre is y + 0.5, so the key is y itself.
    for (int y = 0; y < 1080; y += 131) {
        EXPECT_EQ(ComputeRowValues(f, p, y, 16, 1080).rowNoise,
                  RandomSigned(HashU32(static_cast<std::uint32_t>(y)) ^ f.frameSeed));
    }
}

// At slider 0 no row may be damaged in any of the 20 frames. At 100 the share is random but
// repeatable, so it is only held to a range.
TEST(RowValues, DamageFollowsTheSliderAndPairsOfRows) {
    RenderParams p;
    p.tapeDamage = 0;
    for (std::int64_t frame = 0; frame < 20; ++frame) {
        const FrameValues f = ComputeFrameValues(p, 0, frame);
        for (int y = 0; y < 1080; ++y) ASSERT_FALSE(ComputeRowValues(f, p, y, 16, 1080).damaged);
    }
    p.tapeDamage = 100;
    int damaged = 0;
    int rows = 0;
    for (std::int64_t frame = 0; frame < 20; ++frame) {
        const FrameValues f = ComputeFrameValues(p, 0, frame);
        for (int y = 0; y < 1080; y += 2) {
            const bool d = ComputeRowValues(f, p, y, 16, 1080).damaged;
            // Rows 2k and 2k + 1 share one damage draw.
            EXPECT_EQ(ComputeRowValues(f, p, y + 1, 16, 1080).damaged, d);
            damaged += d;
            ++rows;
        }
    }
    // About 4 % of the draws exceed the threshold of 0.92.
    EXPECT_GT(damaged, rows / 50);
    EXPECT_LT(damaged, rows / 15);
}

TEST(RowValues, BandCoversTheBottomOfThePicture) {
    RenderParams p = Still();
    p.bottomBandHeight = 30;
    // At time 0 the band's top edge sits at 1 - 0.75 * 0.3 = 0.775.
    const FrameValues f = ComputeFrameValues(p, 0, 0);
    // Rows within 0.001 of the edge are not judged here; the exact edge has its own test below.
    for (int y = 0; y < 1000; ++y) {
        const RowValues r = ComputeRowValues(f, p, y, 16, 1000);
        if (r.v < 0.774f) { EXPECT_FALSE(r.inBand) << y; }
        if (r.v > 0.776f) { EXPECT_TRUE(r.inBand) << y; }
    }
    // Band rows are shaken by the bottom noise; other rows are not.
    p.bottomNoise = 100;
    const RowValues bottom = ComputeRowValues(f, p, 999, 16, 1000);
    const RowValues top = ComputeRowValues(f, p, 0, 16, 1000);
    // Still turns off the other sources of shift, so this one can only come from the band.
    EXPECT_NE(bottom.rowShift, 0.0f);
    EXPECT_EQ(top.rowShift, 0.0f);
}

TEST(RowValues, ARowExactlyOnTheBandEdgeIsOutsideTheBand) {
    // Search a frame height whose row centre lands exactly on the band's top
    // edge at time 0, where the edge is 1 - 0.75 * bandH.
    RenderParams p = Still();
    p.bottomBandHeight = 20;
    // About 0.85. The comparison below is exact, so this has to round just as the band edge does;
    // rearranging the arithmetic could leave the search without a hit.
    const float bandTop = 1.0f - 0.75f * (p.bottomBandHeight * 0.01f);
    const FrameValues f = ComputeFrameValues(p, 0, 0);
    int found = 0;
    for (int height = 2; height < 4000 && found < 3; ++height) {
        // Stops one row early so that row y + 1 exists for the check just below the edge.
        for (int y = 0; y + 1 < height; ++y) {
            const RowValues r = ComputeRowValues(f, p, y, 4, height);
            if (r.v == bandTop) {
                EXPECT_FALSE(r.inBand) << height << " " << y;
                EXPECT_TRUE(ComputeRowValues(f, p, y + 1, 4, height).inBand);
                ++found;
            }
        }
    }
    // Without a hit the loop would check nothing and still pass.
    EXPECT_GT(found, 0);
}
