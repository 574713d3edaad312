// The exact integer steps between file samples and host frames.
#include "tools/frame.h"
#include "tools/pixel_conversion.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace vornel;

// Full scale is 65535 in a file and 32768 in a host frame. The file's steps are about twice as
// fine, so host to file and back can be exact, which the loop checks for every host value.
TEST(SixteenBitMapping, EveryHostWordSurvivesAFileTrip) {
    EXPECT_EQ(FileWordToStored16(65535), 32768u);
    EXPECT_EQ(StoredToFileWord16(32768), 65535u);
    EXPECT_EQ(StoredToFileWord16(65535), 65535u);  // above full scale clamps
    for (std::uint32_t w = 0; w <= 32768; ++w) {
        ASSERT_EQ(FileWordToStored16(StoredToFileWord16(w)), w) << w;
    }
}

TEST(StraightAlpha, PremultipliedEightBitPixelsSurviveAStraightFile) {
    // Alpha starts at 1 because the colour is divided by it, and p stops at a because a
    // premultiplied colour does not exceed its alpha. For p = 1, a = 2 the straight value is about
    // 128, and 128 * 2 / 255 rounds back to 1.
    for (std::uint32_t a = 1; a <= 255; ++a) {
        for (std::uint32_t p = 0; p <= a; ++p) {
            ASSERT_EQ(Premultiply8(Unpremultiply8(p, a), a), p) << p << " of " << a;
        }
    }
    EXPECT_EQ(Unpremultiply8(0, 0), 0u);
    for (std::uint32_t c = 0; c <= 255; ++c) ASSERT_EQ(Premultiply8(c, 255), c);
}

TEST(StraightAlpha, PremultipliedSixteenBitPixelsSurviveAStraightFile) {
    // All pairs would be some 537 million, so both loops stride; p's step grows with alpha,
    // keeping each row to about 400 values at most.
    for (std::uint32_t a = 1; a <= 32768; a += 97) {
        const std::uint32_t fileAlpha = StoredToFileWord16(a);
        for (std::uint32_t p = 0; p <= a; p += 1 + a / 400) {
            ASSERT_EQ(PremultiplyFileWords16(UnpremultiplyToFileWord16(p, a), fileAlpha), p) << p << " of " << a;
        }
    }
}

TEST(Samples, LandInEachLayoutsPlaces) {
    // Samples come in as red, green, blue, alpha, whatever the frame's layout.
    const std::uint8_t straight[4] = {200, 100, 50, 255};
    Frame argb(PixelFormatKind::ARGB8, 1, 1);
    StoreSamples(straight, AlphaMode::Straight, argb);
    EXPECT_EQ(argb.bytes, (std::vector<std::uint8_t>{255, 200, 100, 50}));
    Frame bgra(PixelFormatKind::BGRA8, 1, 1);
    StoreSamples(straight, AlphaMode::Straight, bgra);
    EXPECT_EQ(bgra.bytes, (std::vector<std::uint8_t>{50, 100, 200, 255}));

    // Half transparent: colour premultiplied on the way in, divided on the way out.
    const std::uint16_t words[4] = {65535, 0, 32768, 32768};
    Frame deep(PixelFormatKind::ARGB16, 1, 1);
    StoreSamples(words, AlphaMode::Straight, deep);
    // Little-endian words in the order alpha, red, green, blue: half alpha is 16384 (0x4000), full
    // red times half the same, and half blue times half 8192 (0x2000).
    EXPECT_EQ(deep.bytes, (std::vector<std::uint8_t>{0x00, 0x40, 0x00, 0x40, 0, 0, 0x00, 0x20}));
    std::uint16_t back[4];
    LoadSamples(deep, AlphaMode::Straight, back);
    EXPECT_EQ(back[0], 65535);
    EXPECT_EQ(back[1], 0);
    EXPECT_EQ(back[3], 32768);

    // Powers of two, so the products are exact and can be compared with EXPECT_EQ.
    const float colour[4] = {0.5f, 0.25f, 1.0f, 0.5f};
    Frame floats(PixelFormatKind::BGRA32F, 1, 1);
    StoreSamples(colour, AlphaMode::Straight, floats);
    float stored[4];
    std::memcpy(stored, floats.bytes.data(), sizeof stored);
    EXPECT_EQ(stored[0], 0.5f);   // blue
    EXPECT_EQ(stored[1], 0.125f); // green
    EXPECT_EQ(stored[2], 0.25f);  // red
    EXPECT_EQ(stored[3], 0.5f);
}

}  // namespace
