/*
 * Checks the step that adds glow, noise and colour balance to one pixel. ComputeBalanceFrameValues
 * turns the sliders into factors for the frame; ApplyGlowNoiseBalance applies them to the
 * composite colour, taking glow from a second colour, noise from the pixel's seed, and two flags
 * for band and damaged rows. The tests start from Quiet and raise only the sliders they examine.
 * Most work on mid grey, so subtracting 0.5 leaves just what was added.
 */
#include "render/glow_noise_balance.h"

#include <gtest/gtest.h>

namespace {

// The bottom noise and tape damage keep their defaults, as they act only when the matching flag is
// passed.
RenderParams Quiet() {
    RenderParams p;
    p.glow = 0;
    p.staticNoise = 0;
    p.colorNoise = 0;
    p.temperature = 0;
    p.tint = 0;
    return p;
}

constexpr Rgb kGrey = {0.5f, 0.5f, 0.5f};

}  // namespace

TEST(GlowNoiseBalance, QuietParametersPassTheCompositeThrough) {
    const RenderParams p = Quiet();  // band and damage sliders keep their defaults
    // Values below 0 and above 1 must come through unchanged, so this step may not clamp. The
    // white second colour would glow if the slider were not 0.
    const Rgb composite = {0.2f, -0.3f, 1.7f};
    for (std::uint32_t seed : {0u, 1u, 0xDEADBEEFu}) {
        const Rgb out = ApplyGlowNoiseBalance(composite, {1, 1, 1}, seed, false, false, ComputeBalanceFrameValues(p));
        EXPECT_EQ(out.r, composite.r);
        EXPECT_EQ(out.g, composite.g);
        EXPECT_EQ(out.b, composite.b);
    }
}

TEST(GlowNoiseBalance, GlowOnlyAboveTheLumaThreshold) {
    RenderParams p = Quiet();
    p.glow = 100;
    // 0.54 is just under the threshold of 0.55. The second colour has full red but a low luma, so
    // testing single channels would be wrong. The third shows that a luma far below the threshold
    // takes no light away.
    for (const Rgb& dim : {Rgb{0.54f, 0.54f, 0.54f}, Rgb{1.0f, 0.3f, 0.2f}, Rgb{-4, -4, -4}}) {
        const Rgb out = ApplyGlowNoiseBalance(kGrey, dim, 7, false, false, ComputeBalanceFrameValues(p));
        EXPECT_EQ(out.r, 0.5f);
        EXPECT_EQ(out.b, 0.5f);
    }
    const Rgb white = ApplyGlowNoiseBalance(kGrey, {1, 1, 1}, 7, false, false, ComputeBalanceFrameValues(p));
    // 0.45 * 1.5 = 0.675, so the result is about 1.175, again above 1 without a clamp.
    const float expected = (1.0f - 0.55f) * 100 * 0.015f;
    EXPECT_NEAR(white.r - 0.5f, expected, 1e-6);
    EXPECT_NEAR(white.b - 0.5f, expected, 1e-6);
}

TEST(GlowNoiseBalance, TemperatureAndTintOnMidGrey) {
    RenderParams p = Quiet();
    p.temperature = 100;
    const Rgb warm = ApplyGlowNoiseBalance(kGrey, kGrey, 7, false, false, ComputeBalanceFrameValues(p));
    // At 100, temperature moves red up and blue down by 0.1 and leaves green exact. Tint, tested
    // below from a fresh Quiet, raises red and blue by 0.05 and lowers green by 0.1.
    EXPECT_NEAR(warm.r, 0.6f, 1e-6);
    EXPECT_EQ(warm.g, 0.5f);
    EXPECT_NEAR(warm.b, 0.4f, 1e-6);
    p = Quiet();
    p.tint = 100;
    const Rgb magenta = ApplyGlowNoiseBalance(kGrey, kGrey, 7, false, false, ComputeBalanceFrameValues(p));
    EXPECT_NEAR(magenta.r, 0.55f, 1e-6);
    EXPECT_NEAR(magenta.g, 0.4f, 1e-6);
    EXPECT_NEAR(magenta.b, 0.55f, 1e-6);
}

TEST(GlowNoiseBalance, BandAndDamageNoiseOnlyOnTheirRows) {
    RenderParams p = Quiet();
    p.bottomNoise = 100;
    p.tapeDamage = 100;
    const std::uint32_t seed = 12345;
    // Both sliders are at 100, yet without the flags nothing may be added.
    const Rgb plain = ApplyGlowNoiseBalance(kGrey, kGrey, seed, false, false, ComputeBalanceFrameValues(p));
    EXPECT_EQ(plain.r, 0.5f);
    const Rgb band = ApplyGlowNoiseBalance(kGrey, kGrey, seed, true, false, ComputeBalanceFrameValues(p));
    const Rgb damage = ApplyGlowNoiseBalance(kGrey, kGrey, seed, false, true, ComputeBalanceFrameValues(p));
    const Rgb both = ApplyGlowNoiseBalance(kGrey, kGrey, seed, true, true, ComputeBalanceFrameValues(p));
    // Band and damage use different offsets, 13 and 19, so they draw separate noise. A row with
    // both flags gets the sum of the two.
    EXPECT_NEAR(band.r - 0.5f, PixelNoise(seed, 13) * 0.9f, 1e-6);
    EXPECT_NEAR(damage.r - 0.5f, PixelNoise(seed, 19) * 0.8f, 1e-6);
    EXPECT_NEAR(both.r - 0.5f, (band.r - 0.5f) + (damage.r - 0.5f), 1e-6);
    // Shared noise is the same in every channel.
    EXPECT_EQ(both.r, both.g);
    EXPECT_EQ(both.g, both.b);
}

TEST(GlowNoiseBalance, ColourNoiseDiffersPerChannelAndStaticNoiseDoesNot) {
    RenderParams p = Quiet();
    p.staticNoise = 100;
    const Rgb staticOnly = ApplyGlowNoiseBalance(kGrey, kGrey, 99, false, false, ComputeBalanceFrameValues(p));
    EXPECT_EQ(staticOnly.r, staticOnly.g);
    // 100 * 0.0025 = 0.25 is the largest shift static noise can give here, and all channels share
    // the one draw.
    EXPECT_NEAR(staticOnly.r - 0.5f, PixelNoise(99, 0) * 0.25f, 1e-6);
    p = Quiet();
    p.colorNoise = 100;
    const Rgb colour = ApplyGlowNoiseBalance(kGrey, kGrey, 99, false, false, ComputeBalanceFrameValues(p));
    EXPECT_NE(colour.r, colour.g);
    EXPECT_NE(colour.g, colour.b);
    // The same seed gives the same noise; the offsets wrap.
    const Rgb again = ApplyGlowNoiseBalance(kGrey, kGrey, 99, false, false, ComputeBalanceFrameValues(p));
    EXPECT_EQ(again.r, colour.r);
    // Red's offset of 1 wraps this seed round to 0, which gives the lowest noise value, -1, and so
    // -0.15. The negative result again shows that nothing is clamped.
    const Rgb wrapped = ApplyGlowNoiseBalance({0, 0, 0}, {0, 0, 0}, 0xFFFFFFFFu, false, false, ComputeBalanceFrameValues(p));
    EXPECT_EQ(wrapped.r, -1.0f * (100 * 0.0015f));  // HashU32(0) = 0 gives -1
}
