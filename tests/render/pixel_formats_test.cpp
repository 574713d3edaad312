/*
 * Checks the conversion between stored pixels and float RGBA in four pixel formats, from both
 * sides. Values written through OutputFrame are inspected as the raw numbers or bytes in a
 * host::FrameBuffer, and raw numbers placed there are read back through InputFrame, either plainly
 * or divided by alpha. The layouts are also held against the format table, so that offsets and
 * full scales cannot drift from the code that loads and stores. Most comparisons are exact, since
 * rounding and the order of divisions are part of what is tested.
 */
#include "tests/hosts/frame_buffer.h"
#include "render/frame_access.h"
#include "render/pixel_format_info.h"
#include "render/pixel_layouts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Returns the channels in R, G, B, A order whatever the memory order, and in the format's own
// units: 0.5 comes back as 128 from ARGB8, as 16384 from ARGB16 and as 0.5 from BGRA32F.
template <PixelFormatKind Kind>
std::array<double, 4> WriteAndRead(float r, float g, float b, float a) {
    host::FrameBuffer frame(Kind, 1, 1);
    OutputFrame<Kind>(frame.layer()).WritePixel(0, 0, r, g, b, a);
    return frame.GetStored(0, 0);
}

// Passes the frame's own size as the limits that positions are clamped to, and returns colour
// already divided by alpha.
template <PixelFormatKind Kind>
Rgba Sample(host::FrameBuffer& frame, int x, int y) {
    return InputFrame<Kind>(frame.layer(), frame.width(), frame.height()).SampleUnpremultiplied(x, y);
}

}  // namespace

TEST(PixelFormats, EightBitValuesSurviveAReadAndWrite) {
    for (int k = 0; k < 256; ++k) {
        // k / 255 is rounded as a float, so scaling it back may miss k by a hair; rounding to the
        // nearest integer on writing has to absorb that.
        const float v = static_cast<float>(k) / 255.0f;
        const auto argb = WriteAndRead<PixelFormatKind::ARGB8>(v, v, v, v);
        const auto bgra = WriteAndRead<PixelFormatKind::BGRA8>(v, v, v, v);
        ASSERT_EQ(argb[0], k);
        ASSERT_EQ(bgra[3], k);
    }
}

TEST(PixelFormats, SixteenBitValuesSurviveUpToFullScale) {
    host::FrameBuffer frame(PixelFormatKind::ARGB16, 1, 1);
    // Full scale is 32768, not 65535, so the loop includes 32768 itself. Dividing by this power of
    // two is exact in a float, and each word must return unchanged.
    for (int k = 0; k <= 32768; ++k) {
        frame.SetStored(0, 0, {double(k), double(k), double(k), double(k)});
        const Rgba p = InputFrame<PixelFormatKind::ARGB16>(frame.layer(), 1, 1).ReadPixel(0, 0);
        const auto back = WriteAndRead<PixelFormatKind::ARGB16>(p.r, p.g, p.b, p.a);
        ASSERT_EQ(back[1], k);
    }
    // Words above full scale read as values above 1.
    frame.SetStored(0, 0, {65535, 40000, 32769, 32768});
    const Rgba p = InputFrame<PixelFormatKind::ARGB16>(frame.layer(), 1, 1).ReadPixel(0, 0);
    // Reading does not clamp: 65535 becomes about 1.99997, and 32769, one step above full scale,
    // is still distinguishable from 1.
    EXPECT_EQ(p.r, 65535.0f / 32768.0f);
    EXPECT_GT(p.b, 1.0f);
    EXPECT_EQ(p.a, 1.0f);
}

TEST(PixelFormats, WritesRoundHalfUpAndLandInTheirPlaces) {
    using K = PixelFormatKind;
    // 0.5 * 255 = 127.5 goes up to 128 and 0.25 * 255 = 63.75 to 64. The 16-bit and float cases
    // below are exact and need no rounding.
    EXPECT_EQ(WriteAndRead<K::ARGB8>(0.5f, 1.0f, 0.0f, 0.25f), (std::array<double, 4>{128, 255, 0, 64}));
    EXPECT_EQ(WriteAndRead<K::BGRA8>(0.5f, 1.0f, 0.0f, 0.25f), (std::array<double, 4>{128, 255, 0, 64}));
    EXPECT_EQ(WriteAndRead<K::ARGB16>(0.5f, 1.0f, 0.0f, 0.25f), (std::array<double, 4>{16384, 32768, 0, 8192}));
    EXPECT_EQ(WriteAndRead<K::BGRA32F>(0.5f, 1.0f, 0.0f, 0.25f), (std::array<double, 4>{0.5, 1, 0, 0.25}));

    // Byte order in memory: ARGB8 is A R G B, BGRA8 is B G R A.
    host::FrameBuffer argb(K::ARGB8, 1, 1);
    // Each channel gets a different small integer, R 1, G 2, B 3 and A 4, so the bytes themselves
    // show which channel landed where.
    OutputFrame<K::ARGB8>(argb.layer()).WritePixel(0, 0, 1.0f / 255, 2.0f / 255, 3.0f / 255, 4.0f / 255);
    EXPECT_EQ(argb.PixelBytes(), (std::vector<std::uint8_t>{4, 1, 2, 3}));
    host::FrameBuffer bgra(K::BGRA8, 1, 1);
    OutputFrame<K::BGRA8>(bgra.layer()).WritePixel(0, 0, 1.0f / 255, 2.0f / 255, 3.0f / 255, 4.0f / 255);
    EXPECT_EQ(bgra.PixelBytes(), (std::vector<std::uint8_t>{3, 2, 1, 4}));
}

template <PixelFormatKind Kind>
void ExpectChannelsWhereTheTableSays() {
    // Distinct channel values; each must turn up at the table's offset.
    std::uint8_t pixel[16] = {};
    // The 16 bytes hold the largest pixel, four 32-bit floats; smaller formats fill only the
    // front.
    PixelLayout<Kind>::Store(pixel, 0.25f, 0.5f, 0.75f, 1.0f);
    const PixelFormatInfo& info = FormatInfo(Kind);
    const float expected[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    for (int c = 0; c < 4; ++c) {
        const std::uint8_t* at = pixel + info.channelOffsets[static_cast<std::size_t>(c)];
        float stored = 0;
        if (info.channel == ChannelType::UInt8) stored = at[0];
        // Puts the word together low byte first, the order in which a little-endian processor
        // stores it.
        if (info.channel == ChannelType::UInt16) stored = static_cast<float>(at[0] | (at[1] << 8));
        if (info.channel == ChannelType::Float32) std::memcpy(&stored, at, sizeof stored);
        // The tolerance lies between half an 8-bit step (about 0.002) and a whole one (about
        // 0.0039), so rounding passes but a value off by a full step does not. 0.25 is stored as
        // 64, which reads as 0.251.
        EXPECT_NEAR(stored / info.fullScale, expected[c], 0.003f) << info.name << " channel " << c;
        // Full intensity is stored as the table's full scale.
        if (c == 3) {
            EXPECT_EQ(stored, info.fullScale) << info.name;
        }
    }
    // Loading the same bytes must undo the store, so a channel order that is wrong in only one
    // direction shows up here.
    const Rgba back = pixel_layout_detail::ToRgba(PixelLayout<Kind>::LoadLanes(pixel));
    EXPECT_NEAR(back.r, 0.25f, 0.003f) << info.name;
    EXPECT_NEAR(back.a, 1.0f, 0.003f) << info.name;
}

TEST(PixelFormats, LayoutsAgreeWithTheFormatTable) {
    ExpectChannelsWhereTheTableSays<PixelFormatKind::ARGB8>();
    ExpectChannelsWhereTheTableSays<PixelFormatKind::ARGB16>();
    ExpectChannelsWhereTheTableSays<PixelFormatKind::BGRA8>();
    ExpectChannelsWhereTheTableSays<PixelFormatKind::BGRA32F>();
}

TEST(PixelFormats, SamplingClampsPositionsIntoTheFrame) {
    host::FrameBuffer frame(PixelFormatKind::BGRA32F, 4, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) frame.SetStored(x, y, {x * 0.1, y * 0.1, 0, 1});
    // Red encodes the column and green the row, so the pair tells which pixel was sampled. Alpha
    // is 1, so the division leaves both as stored.
    auto at = [&](int x, int y) {
        const Rgba s = Sample<PixelFormatKind::BGRA32F>(frame, x, y);
        return std::pair{s.r, s.g};
    };
    EXPECT_EQ(at(-3, 2), at(0, 2));
    EXPECT_EQ(at(4 + 5, 3 + 5), at(3, 2));
    // The extreme integers must clamp like any other position, to column 0 and row 2; arithmetic
    // on them before clamping could overflow.
    EXPECT_EQ(at(std::numeric_limits<int>::min(), std::numeric_limits<int>::max()), at(0, 2));

    host::FrameBuffer column(PixelFormatKind::BGRA32F, 1, 2);
    column.SetStored(0, 0, {0.5, 0.25, 0.125, 1});
    // With a single column, the first and last column coincide and every x must land on it.
    for (int x : {-1, 0, 1, 100}) EXPECT_EQ(Sample<PixelFormatKind::BGRA32F>(column, x, 0).r, 0.5f);
}

TEST(PixelFormats, SamplingDividesColourByAlpha) {
    host::FrameBuffer frame(PixelFormatKind::BGRA8, 1, 1);
    frame.SetStored(0, 0, {60, 40, 20, 120});  // stored as B 20, G 40, R 60, A 120
    const Rgba s = Sample<PixelFormatKind::BGRA8>(frame, 0, 0);
    const float a = 120.0f / 255.0f;
    // The expected value repeats the two divisions in order, about 0.235 / 0.471 = 0.5 for red.
    // Comparison is exact, so multiplying by a rounded reciprocal of alpha instead could fail in
    // the last bit.
    EXPECT_EQ(s.r, (60.0f / 255.0f) / a);
    EXPECT_EQ(s.g, (40.0f / 255.0f) / a);
    EXPECT_EQ(s.b, (20.0f / 255.0f) / a);
    EXPECT_EQ(s.a, a);
}

// Colour is divided only where alpha is greater than 1e-6; otherwise it becomes 0, which avoids
// huge or infinite colours. NaN compares false with everything, so it must fall on the black side,
// as must negative alphas.
TEST(PixelFormats, AlphaAtOrBelowTheThresholdSamplesAsBlack) {
    struct Case {
        PixelFormatKind kind;
        std::array<double, 4> stored;
        bool divided;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {PixelFormatKind::ARGB8, {0, 0, 0, 0}, false},
        {PixelFormatKind::ARGB8, {1, 1, 1, 1}, true},           // 1/255 lies above 1e-6
        {PixelFormatKind::ARGB16, {1, 1, 1, 1}, true},          // 1/32768 too
        {PixelFormatKind::BGRA32F, {0.5, 0.5, 0.5, 5e-7}, false},
        {PixelFormatKind::BGRA32F, {0.5, 0.5, 0.5, -0.25}, false},
        {PixelFormatKind::BGRA32F, {0.5, 0.5, 0.5, nan}, false},
        {PixelFormatKind::BGRA32F, {2.5, 0.5, 0.5, 1}, true},   // not clamped
    };
    for (const Case& c : cases) {
        host::FrameBuffer frame(c.kind, 1, 1);
        frame.SetStored(0, 0, c.stored);
        Rgba s{};
        // The format is a template argument of Sample, so a kind known only at run time needs one
        // call per format.
        switch (c.kind) {
            case PixelFormatKind::ARGB8: s = Sample<PixelFormatKind::ARGB8>(frame, 0, 0); break;
            case PixelFormatKind::ARGB16: s = Sample<PixelFormatKind::ARGB16>(frame, 0, 0); break;
            case PixelFormatKind::BGRA8: s = Sample<PixelFormatKind::BGRA8>(frame, 0, 0); break;
            case PixelFormatKind::BGRA32F: s = Sample<PixelFormatKind::BGRA32F>(frame, 0, 0); break;
        }
        if (c.divided) {
            EXPECT_GT(s.r, 0.0f) << c.stored[3];
        } else {
            EXPECT_EQ(s.r, 0.0f) << c.stored[3];
            EXPECT_EQ(s.g, 0.0f);
            EXPECT_EQ(s.b, 0.0f);
        }
        // The alpha comes back as stored, whatever it is.
        const float expectedAlpha = c.kind == PixelFormatKind::BGRA32F ? static_cast<float>(c.stored[3])
                                    : c.kind == PixelFormatKind::ARGB16 ? static_cast<float>(c.stored[3]) / 32768.0f
                                                                        : static_cast<float>(c.stored[3]) / 255.0f;
        // NaN is unequal even to itself, so an equality check would fail on a correct result.
        if (std::isnan(expectedAlpha)) {
            EXPECT_TRUE(std::isnan(s.a));
        } else {
            EXPECT_EQ(s.a, expectedAlpha);
        }
    }
    host::FrameBuffer bright(PixelFormatKind::BGRA32F, 1, 1);
    bright.SetStored(0, 0, {2.5, 0.5, 0.5, 1});
    // With alpha 1 the sampled and the plainly read colour must agree, and neither may cut 2.5
    // down to 1.
    EXPECT_EQ(Sample<PixelFormatKind::BGRA32F>(bright, 0, 0).r, 2.5f);
    EXPECT_EQ(InputFrame<PixelFormatKind::BGRA32F>(bright.layer(), 1, 1).ReadPixel(0, 0).r, 2.5f);
}
