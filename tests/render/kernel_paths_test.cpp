// Every kernel path this processor can run renders the same bytes as the
// plain path (render/plain_kernel.h): widths that are no multiple of the step,
// padded and upward rows, transparent pixels, random looks, and in BGRA32F
// values no camera produces. The kernel must also leave every byte beside the
// output pixels alone, and read no byte outside the input's pixels.
//
// Each test runs once per path; a path this processor lacks is reported as
// skipped, with the reason, so a run without AVX-512 cannot pass as if it had
// tested it.
#include "guarded_frame.h"
#include "render_fixture.h"
#include "render_on_path.h"

#include "render/kernel_path.h"
#include "render/wide_row.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

namespace {

// The tests of one kernel path; skipped where the processor lacks it.
class KernelPathTest : public ::testing::TestWithParam<KernelPath> {
protected:
    void SetUp() override {
        if (!KernelPathSupported(GetParam())) {
            GTEST_SKIP() << "the " << KernelPathName(GetParam())
                         << " path is not tested: this processor or its operating system lacks it";
        }
    }

    // Renders with this path and with the plain rendering, and compares the
    // bytes of the whole buffers, guard and padding bytes included.
    void ExpectPathMatchesPlainRendering(const host::FrameBuffer& input, const host::FrameShape& shape,
                                         const RenderParams& params, double timeSeconds, std::int64_t frameIndex,
                                         const std::string& what) {
        const KernelPath path = GetParam();
        host::FrameBuffer expected(input.kind(), shape);
        RenderPlain(input, expected, params, timeSeconds, frameIndex);
        host::FrameBuffer output(input.kind(), shape);
        RenderOnPath(path, input, output, params, timeSeconds, frameIndex);
        EXPECT_EQ(output.PixelBytes(), expected.PixelBytes())
            << KernelPathName(path) << ", " << KindName(input.kind()) << ", " << what;
        EXPECT_TRUE(output.OutsidePixelsUntouched())
            << KernelPathName(path) << ", " << KindName(input.kind()) << ", " << what;
    }
};

// A small deterministic generator, so a failure can be replayed.
class Draws {
public:
    explicit Draws(std::uint32_t seed) : state_(seed) {}
    double Uniform(double low, double high) {
        state_ = state_ * 1664525u + 1013904223u;
        return low + (high - low) * (static_cast<double>(state_ >> 8) / 16777216.0);
    }

private:
    std::uint32_t state_;
};

// Every slider somewhere in its range.
RenderParams RandomLook(Draws& d) {
    RenderParams p;
    p.amount = static_cast<float>(d.Uniform(0, 100));
    p.colorBleed = static_cast<float>(d.Uniform(0, 200));
    p.horizontalBlur = static_cast<float>(d.Uniform(0, 100));
    p.glow = static_cast<float>(d.Uniform(0, 100));
    p.saturation = static_cast<float>(d.Uniform(0, 200));
    p.temperature = static_cast<float>(d.Uniform(-100, 100));
    p.tint = static_cast<float>(d.Uniform(-100, 100));
    p.staticNoise = static_cast<float>(d.Uniform(0, 100));
    p.colorNoise = static_cast<float>(d.Uniform(0, 100));
    p.bottomNoise = static_cast<float>(d.Uniform(0, 100));
    p.bottomBandHeight = static_cast<float>(d.Uniform(0, 30));
    p.tapeDamage = static_cast<float>(d.Uniform(0, 100));
    p.seed = static_cast<float>(d.Uniform(0, 10000));
    p.horizontalJitter = static_cast<float>(d.Uniform(0, 100));
    p.wave = static_cast<float>(d.Uniform(0, 100));
    p.topWarp = static_cast<float>(d.Uniform(0, 100));
    p.verticalJitter = static_cast<float>(d.Uniform(0, 100));
    p.ghost = static_cast<float>(d.Uniform(0, 100));
    p.chromaShift = static_cast<float>(d.Uniform(-100, 100));
    p.curvature = static_cast<float>(d.Uniform(0, 100));
    p.scanlines = static_cast<float>(d.Uniform(0, 100));
    p.lineCount = static_cast<float>(d.Uniform(100, 1080));
    p.rgbMask = static_cast<float>(d.Uniform(0, 100));
    p.vignette = static_cast<float>(d.Uniform(0, 100));
    p.flicker = static_cast<float>(d.Uniform(0, 100));
    p.exposureEv = static_cast<float>(d.Uniform(-4, 4));
    p.contrast = static_cast<float>(d.Uniform(0, 200));
    p.brightness = static_cast<float>(d.Uniform(-100, 100));
    return p;
}

// Three looks: the defaults, tape damage everywhere, and every screen slider
// at its top with the amount at 55 %.
std::vector<RenderParams> FixedLooks() {
    RenderParams damaged;
    damaged.staticNoise = 48;
    damaged.bottomNoise = 80;
    damaged.bottomBandHeight = 30;
    damaged.tapeDamage = 100;
    damaged.horizontalJitter = 40;
    damaged.topWarp = 65;
    damaged.verticalJitter = 20;
    RenderParams screen;
    screen.curvature = 100;
    screen.glow = 100;
    screen.exposureEv = 1.5f;
    screen.chromaShift = -100;
    screen.colorBleed = 200;
    screen.saturation = 200;
    screen.ghost = 100;
    screen.scanlines = 100;
    screen.lineCount = 100;
    screen.rgbMask = 100;
    screen.vignette = 100;
    screen.flicker = 100;
    screen.contrast = 160;
    screen.brightness = -20;
    screen.temperature = -70;
    screen.tint = 60;
    screen.amount = 55;
    return {RenderParams{}, damaged, screen};
}

}  // namespace

TEST(KernelPaths, TheBaselinePathIsAlwaysThereAndEachPathImpliesTheNarrowerOnes) {
    EXPECT_TRUE(KernelPathSupported(KernelPath::SSE2));
    EXPECT_TRUE(KernelPathSupported(DetectKernelPath()));
    bool supported = true;
    std::string report;
    for (KernelPath path : kAllKernelPaths) {
        // Once a path is missing, every wider one is.
        if (!KernelPathSupported(path)) supported = false;
        EXPECT_EQ(KernelPathSupported(path), supported) << KernelPathName(path);
        report += std::string(" ") + KernelPathName(path) + (supported ? " runs" : " skipped (no hardware)");
    }
    std::printf("kernel paths on this processor:%s; chosen: %s\n", report.c_str(), KernelPathName(DetectKernelPath()));
}

TEST_P(KernelPathTest, EveryLookAndWidthGivesThePlainRenderingsBytes) {
    const std::vector<RenderParams> looks = FixedLooks();
    for (PixelFormatKind kind : kAllKinds) {
        for (std::int32_t width : {1, 2, 3, 4, 5, 6, 7, 9, 12, 17, 47}) {
            for (std::int32_t height : {1, 3, 29}) {
                host::FrameShape shape{width, height};
                host::FrameBuffer input(kind, shape);
                input.FillPattern(static_cast<std::uint32_t>(width * 31 + height));
                for (std::size_t i = 0; i < looks.size(); ++i) {
                    ExpectPathMatchesPlainRendering(input, shape, looks[i], 2.5, 61,
                                                   "look " + std::to_string(i) + ", " + std::to_string(width) +
                                                       "x" + std::to_string(height));
                }
            }
        }
    }
}

// Opaque footage, the common case: whole steps of opaque pixels skip the
// division by alpha, and rows wider than a step read their pixels with plain
// loads (straight, curved and shifted rows), which must change nothing.
TEST_P(KernelPathTest, OpaqueWideFramesGiveThePlainRenderingsBytes) {
    const std::vector<RenderParams> looks = FixedLooks();
    for (PixelFormatKind kind : kAllKinds) {
        const double full = FormatInfo(kind).fullScale;
        for (const host::FrameShape& shape : {host::FrameShape{64, 17, 0, false}, host::FrameShape{129, 9, 12, true}}) {
            host::FrameBuffer input(kind, shape);
            input.FillPattern(static_cast<std::uint32_t>(shape.width));
            for (std::int32_t y = 0; y < shape.height; ++y) {
                for (std::int32_t x = 0; x < shape.width; ++x) {
                    std::array<double, 4> rgba = input.GetStored(x, y);
                    rgba[3] = full;
                    input.SetStored(x, y, rgba);
                }
            }
            for (std::size_t i = 0; i < looks.size(); ++i) {
                ExpectPathMatchesPlainRendering(input, shape, looks[i], 3.0, 90,
                                               "opaque, look " + std::to_string(i) + ", width " +
                                                   std::to_string(shape.width));
            }
        }
    }
}

// Frames wider than a chunk of a row, frames whose chunks read more rows or
// columns than are converted at once (strong curvature on a narrow, tall
// frame; wide reads on a wide frame), so the reads change between converted
// rows and stored pixels within a row.
TEST_P(KernelPathTest, ChunksOfAnySpanGiveThePlainRenderingsBytes) {
    const std::vector<RenderParams> looks = FixedLooks();
    RenderParams wideReads;
    wideReads.horizontalBlur = 100;
    wideReads.colorBleed = 200;
    wideReads.chromaShift = 100;
    wideReads.curvature = 100;
    for (PixelFormatKind kind : kAllKinds) {
        for (const host::FrameShape& shape :
             {host::FrameShape{203, 13, 0, false}, host::FrameShape{90, 160, 0, false}, host::FrameShape{3001, 3, 0, true}}) {
            host::FrameBuffer input(kind, shape);
            input.FillPattern(static_cast<std::uint32_t>(shape.height));
            for (const RenderParams& look : {looks[0], looks[2], wideReads}) {
                ExpectPathMatchesPlainRendering(input, shape, look, 4.0, 7,
                                               std::to_string(shape.width) + "x" + std::to_string(shape.height));
            }
        }
    }
}

// The kernel turns bytes and hashes into fractions without dividing, and
// must get the division's float for every value it can meet: n / (2^24 - 1)
// for every 24-bit n (a byte k is k * 0x010101 of them).
TEST(KernelPaths, FractionsWithoutDivisionEqualTheDivisionsForEveryValue) {
    using Lanes = wide_row::IntLanes<wide_row::Sse2Lanes>;
    const float divisor = 16777215.0f;
    std::uint32_t mismatches = 0;
    for (std::int32_t n = 0; n < (1 << 24); n += 4) {
        const Lanes lanes = {n, n + 1, n + 2, n + 3};
        const auto q = wide_row::Over2To24Minus1<wide_row::Sse2Lanes>(lanes);
        for (int i = 0; i < 4; ++i) {
            const float expected = static_cast<float>(lanes[i]) / divisor;
            if (std::memcmp(&q[i], &expected, sizeof expected) != 0) ++mismatches;
        }
    }
    EXPECT_EQ(mismatches, 0u);
}

TEST_P(KernelPathTest, RandomLooksTimesAndRowLayoutsGiveThePlainRenderingsBytes) {
    Draws draws(20261223);
    const host::FrameShape layouts[] = {
        {37, 23, 0, false},
        {37, 23, 20, false},  // padded rows
        {37, 23, 0, true},    // negative rowbytes
        {21, 11, 12, true},
    };
    for (int round = 0; round < 12; ++round) {
        const RenderParams look = RandomLook(draws);
        const double time = draws.Uniform(-100, 8000);
        const auto frameIndex = static_cast<std::int64_t>(draws.Uniform(-1000, 1e6));
        for (PixelFormatKind kind : kAllKinds) {
            for (const host::FrameShape& layout : layouts) {
                host::FrameShape inputLayout = layout;
                inputLayout.rowPadding = layout.rowPadding + 4 * round;  // input and output rowbytes differ
                host::FrameBuffer input(kind, inputLayout);
                input.FillPattern(static_cast<std::uint32_t>(round));
                ExpectPathMatchesPlainRendering(input, layout, look, time, frameIndex,
                                               "round " + std::to_string(round));
            }
        }
    }
}

TEST_P(KernelPathTest, AZeroOrNegativeAmountWritesTheClampedSource) {
    for (PixelFormatKind kind : kAllKinds) {
        host::FrameShape shape{13, 5, 8, true};
        host::FrameBuffer input(kind, shape);
        input.FillPattern(3);
        for (float amount : {0.0f, -5.0f}) {
            RenderParams look;
            look.amount = amount;
            ExpectPathMatchesPlainRendering(input, shape, look, 0.0, 0, "amount " + std::to_string(amount));
        }
    }
}

TEST_P(KernelPathTest, FloatFramesWithValuesOutsideTheUnitRangeGiveThePlainRenderingsBytes) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const float specials[] = {nan, inf, -inf, -1.0f, 2.5f, 1e30f, -0.0f, 5e-7f, 1e-6f, 0.5f, 1.0f, 0.0f};
    constexpr int kCount = static_cast<int>(sizeof specials / sizeof specials[0]);
    const host::FrameShape shape{19, 9, 16, false};
    host::FrameBuffer input(PixelFormatKind::BGRA32F, shape);
    input.FillPattern(9);
    int n = 0;
    for (std::int32_t y = 0; y < shape.height; ++y) {
        for (std::int32_t x = 0; x < shape.width; ++x, ++n) {
            if (n % 3 == 0) continue;  // keep some ordinary pixels in between
            // Colour and alpha drawn from the list independently, so NaN and
            // infinite alphas, negative alphas and tiny ones all occur.
            const double alpha = specials[(n * 7) % kCount];
            input.SetStored(x, y, {specials[n % kCount], specials[(n / 2) % kCount], specials[(n * 5) % kCount], alpha});
        }
    }
    const std::vector<RenderParams> looks = FixedLooks();
    for (std::size_t i = 0; i < looks.size(); ++i) {
        ExpectPathMatchesPlainRendering(input, shape, looks[i], 1.0, 24, "look " + std::to_string(i));
    }
}

// Frames whose memory ends at an inaccessible page, or, with rows addressed
// upwards, starts at one: a read or write past the pixels faults. Every width
// from 1 to 70 (steps of every length, with and without a full step at the
// end, around the 16- and 32-pixel windows), tight rows and rows of an odd
// number of bytes, looks whose reads reach the frame's edges.
TEST_P(KernelPathTest, FramesAgainstAGuardPageAreReadAndWrittenInsideTheirPixelsOnly) {
    const KernelPath path = GetParam();
    RenderParams edges;  // strong curvature and wide reads, clamped at the edges
    edges.curvature = 100;
    edges.horizontalBlur = 100;
    edges.colorBleed = 200;
    edges.chromaShift = 100;
    edges.glow = 100;
    edges.ghost = 100;
    edges.amount = 70;
    const RenderParams looks[] = {RenderParams{}, edges};
    constexpr std::int32_t kHeight = 3;
    for (PixelFormatKind kind : kAllKinds) {
        const std::int64_t bpp = FormatInfo(kind).bytesPerPixel;
        for (std::int32_t width = 1; width <= 70; ++width) {
            host::FrameBuffer source(kind, width, kHeight);
            source.FillPattern(static_cast<std::uint32_t>(width));
            for (std::size_t l = 0; l < std::size(looks); ++l) {
                host::FrameBuffer expected(kind, width, kHeight);
                RenderPlain(source, expected, looks[l], 1.5, 36);
                const std::vector<std::uint8_t> expectedBytes = expected.PixelBytes();
                for (std::int64_t padding : {std::int64_t{0}, std::int64_t{3}}) {
                    for (std::int64_t sign : {1, -1}) {
                        const std::int64_t rowbytes = sign * (width * bpp + padding);
                        // Upward rows start at the guard before them as well as end at the one after.
                        for (guarded::Against against : {guarded::Against::End, guarded::Against::Start}) {
                            guarded::GuardedFrame input(kind, width, kHeight, rowbytes, against);
                            input.CopyPixelsFrom(source);
                            guarded::GuardedFrame output(kind, width, kHeight, rowbytes, against);
                            RenderLayersOnPath(path, kind, input.layer(), output.layer(), looks[l], 1.5, 36);
                            EXPECT_EQ(output.PixelBytes(), expectedBytes)
                                << KernelPathName(path) << ", " << KindName(kind) << ", width " << width
                                << ", rowbytes " << rowbytes << ", look " << l
                                << (against == guarded::Against::End ? ", ending at the guard" : ", starting at the guard");
                        }
                    }
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(KernelPaths, KernelPathTest, ::testing::ValuesIn(kAllKernelPaths),
                         [](const ::testing::TestParamInfo<KernelPath>& param) {
                             return std::string(KernelPathName(param.param));
                         });
