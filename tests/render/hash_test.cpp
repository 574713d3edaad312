/*
 * Pins the integer hash, the seeds built from it and the mapping to signed floats to exact values,
 * so a change to any constant or mixing step fails a comparison. Seeds chain: the integer part of
 * a float seed is hashed, mixed with the frame number's low 32 bits and hashed again, and a
 * pixel's hashed index is then XORed onto that result.
 */
#include "render/hash.h"

#include <gtest/gtest.h>

#include <limits>

TEST(HashU32, MatchesReferenceValues) {
    EXPECT_EQ(HashU32(0), 0u);
    EXPECT_EQ(HashU32(1), 0x688990C0u);
    EXPECT_EQ(HashU32(42), 0x172733C2u);
}

TEST(HashToSigned, SpansMinusOneToOneExactly) {
    EXPECT_EQ(HashToSigned(0), -1.0f);
    EXPECT_EQ(HashToSigned(0xFFFFFFu), 1.0f);
    // Only the low 24 bits count.
    EXPECT_EQ(HashToSigned(0xFF000000u), -1.0f);
    EXPECT_NEAR(HashToSigned(HashU32(1)), 0.07473004f, 1e-7f);
    EXPECT_EQ(RandomSigned(0), -1.0f);
}

TEST(FrameSeed, MatchesReferenceValues) {
    EXPECT_EQ(FrameSeed(42.0f, 0), 0x601BFB49u);
    EXPECT_EQ(FrameSeed(42.0f, 1), 0x900C994Bu);
}

TEST(FrameSeed, SeedIsTruncatedToItsIntegerPart) {
    EXPECT_EQ(FrameSeed(42.9f, 0), FrameSeed(42.0f, 0));
    EXPECT_NE(FrameSeed(43.0f, 0), FrameSeed(42.0f, 0));
}

TEST(FrameSeed, NegativeFrameUsesLowBitsOfTwosComplement) {
    EXPECT_EQ(FrameSeed(42.0f, -1), HashU32(HashU32(42) ^ 0xFFFFFFFFu));
    // 2^32 has 32 zero low bits, so it gives the seed of frame 0.
    EXPECT_EQ(FrameSeed(42.0f, std::int64_t{1} << 32), FrameSeed(42.0f, 0));
}

TEST(FloatToKey, TruncatesTowardZeroAndKeepsLow32Bits) {
    EXPECT_EQ(FloatToKey(42.9f), 42u);
    EXPECT_EQ(FloatToKey(-1.5f), 0xFFFFFFFFu);
    EXPECT_EQ(FloatToKey(4294967296.0f * 3.0f + 0.0f), 0u);
    // Out-of-range and NaN inputs are defined, never undefined behaviour.
    EXPECT_EQ(FloatToKey(std::numeric_limits<float>::quiet_NaN()), 0u);
    EXPECT_EQ(FloatToKey(std::numeric_limits<float>::infinity()), 0u);
    EXPECT_EQ(FloatToKey(1e30f), 0u);
}

TEST(PixelSeed, TopLeftPixelHasTheFrameSeedAndIndexWraps) {
    const std::uint32_t frameSeed = FrameSeed(42.0f, 0);
    // Index 0 hashes to 0, so the XOR leaves the frame seed unchanged.
    EXPECT_EQ(PixelSeed(frameSeed, 0, 0, 1920), frameSeed);
    EXPECT_EQ(PixelSeed(frameSeed, 5, 2, 1920), HashU32(2 * 1920 + 5) ^ frameSeed);
    // y * width + x in 32-bit wrapping arithmetic.
    EXPECT_EQ(PixelSeed(frameSeed, 1, 65536, 65536), HashU32(1) ^ frameSeed);
}
