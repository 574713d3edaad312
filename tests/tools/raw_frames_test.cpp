// Raw frames through the tool equal what the render driver gives for the same
// parameters and host time, in every pixel format, and do not depend on how
// many frames are rendered at once or on whether they come through pipes.
#include "tool_test_fixture.h"

#include "plugin/apply_preset.h"
#include "plugin/params_setup.h"
#include "render/render_frame.h"
#include "tests/hosts/frame_buffer.h"
#include "tests/hosts/host_session.h"
#include "tools/host/parameter_records.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

namespace tool_test {
namespace {

constexpr std::int32_t kWidth = 37;  // odd sizes: no row padding hides here
constexpr std::int32_t kHeight = 23;

host::FrameShape Tight() { return {kWidth, kHeight, 0, false, 0}; }

std::vector<std::uint8_t> PatternFrames(PixelFormatKind kind, int frames) {
    std::vector<std::uint8_t> bytes;
    for (int n = 0; n < frames; ++n) {
        host::FrameBuffer frame(kind, Tight());
        frame.FillPattern(100 + static_cast<std::uint32_t>(n));
        const auto pixels = frame.PixelBytes();
        bytes.insert(bytes.end(), pixels.begin(), pixels.end());
    }
    return bytes;
}

// Frames of the given pixel bytes straight through the driver, each into a
// buffer of its own, with the parameters the tests give the tool (preset 4,
// SEED=7, amount=80, set on the registered records and the preset applied by
// the plug-in's own routine) and frame n at host time 5 + 2n in steps of 2/24.
std::vector<std::uint8_t> DriverFrames(PixelFormatKind kind, const std::vector<std::uint8_t>& inputs) {
    host::HostSession session;
    PF_OutData out{};
    EXPECT_EQ(ParamsSetup(&session.in_data(), &out), PF_Err_NONE);
    host::ParameterRecords params(session.addedParams());
    params.SetPopup(4);
    ApplyPreset(params.list(), &out);
    params.SetSlider(SEED, 7);
    params.SetSlider(AMOUNT, 80);
    const std::size_t rowBytes = static_cast<std::size_t>(kWidth) * static_cast<std::size_t>(BytesPerPixel(kind));
    const std::size_t frameBytes = rowBytes * kHeight;
    std::vector<std::uint8_t> expected;
    for (std::size_t n = 0; n * frameBytes < inputs.size(); ++n) {
        host::FrameBuffer input(kind, Tight());
        host::FrameBuffer output(kind, Tight());
        for (std::int32_t y = 0; y < kHeight; ++y) {
            std::copy_n(inputs.begin() + static_cast<std::ptrdiff_t>(n * frameBytes + static_cast<std::size_t>(y) * rowBytes),
                        rowBytes, input.PixelAddress(0, y));
        }
        params.SetInput(input.layer());
        session.SetTime(5 + 2 * static_cast<A_long>(n), 2, 24);
        EXPECT_EQ(RenderFrameOfKind(kind, &session.in_data(), params.list(), &output.layer()), PF_Err_NONE);
        const auto pixels = output.PixelBytes();
        expected.insert(expected.end(), pixels.begin(), pixels.end());
    }
    return expected;
}

const std::vector<std::string> kDriverParameters{"--preset", "4", "--set", "SEED=7", "--set", "amount=80",
                                                  "--time", "5,2,24"};

struct FormatCase {
    PixelFormatKind kind;
    const char* name;
};

void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.name; }

class RawFramesTest : public ToolTest, public ::testing::WithParamInterface<FormatCase> {
protected:
    RunResult RenderRaw(const std::string& jobs) const {
        std::vector<std::string> args{"render", "in.raw", "--raw", "37x23", "--format", GetParam().name,
                                      "--jobs", jobs, "-o", "out.raw"};
        args.insert(args.end(), kDriverParameters.begin(), kDriverParameters.end());
        return Vornel(args);
    }
};

TEST_P(RawFramesTest, EqualTheRenderDriverForTheSameParametersAndTime) {
    const PixelFormatKind kind = GetParam().kind;
    const auto inputs = PatternFrames(kind, 3);
    WriteFile("in.raw", inputs);
    const auto run = RenderRaw("2");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto produced = ReadFile("out.raw");
    const auto expected = DriverFrames(kind, inputs);
    ASSERT_EQ(produced.size(), expected.size());
    EXPECT_TRUE(produced == expected) << "the tool's frames differ from the driver's";
}

// The tool passes its frame buffers round instead of allocating one per
// frame. Frames that differ as much as they can (transparent, opaque white,
// varied, one lit pixel on transparent black) in an order that puts each kind
// into buffers that held the others, many more frames than one job holds at
// once: every frame must still equal its own render into fresh buffers.
TEST_P(RawFramesTest, ReusedBuffersCarryNothingFromFrameToFrame) {
    const PixelFormatKind kind = GetParam().kind;
    const PixelFormatInfo& format = FormatInfo(kind);
    const double full = format.channel == ChannelType::UInt8    ? 255.0
                        : format.channel == ChannelType::UInt16 ? 32768.0
                                                                : 1.0;
    enum class Content { Varied, Transparent, White, OneLitPixel };
    const Content order[] = {Content::Varied,      Content::Transparent, Content::White, Content::OneLitPixel,
                             Content::Transparent, Content::Varied,      Content::White, Content::Transparent,
                             Content::OneLitPixel, Content::Varied,      Content::White, Content::OneLitPixel};
    std::vector<std::uint8_t> inputs;
    std::uint32_t seed = 40;
    for (const Content content : order) {
        host::FrameBuffer frame(kind, Tight());
        frame.FillPixelBytes(0);
        switch (content) {
            case Content::Varied: frame.FillPattern(seed++); break;
            case Content::Transparent: break;
            case Content::White:
                for (std::int32_t y = 0; y < kHeight; ++y) {
                    for (std::int32_t x = 0; x < kWidth; ++x) frame.SetStored(x, y, {full, full, full, full});
                }
                break;
            case Content::OneLitPixel: frame.SetStored(kWidth / 2, kHeight / 2, {full, full, full, full}); break;
        }
        const auto pixels = frame.PixelBytes();
        inputs.insert(inputs.end(), pixels.begin(), pixels.end());
    }
    WriteFile("in.raw", inputs);
    const auto expected = DriverFrames(kind, inputs);
    const std::size_t frameBytes = expected.size() / std::size(order);
    for (const char* jobs : {"1", "3"}) {
        SCOPED_TRACE(std::string("--jobs ") + jobs);
        const auto run = RenderRaw(jobs);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const auto produced = ReadFile("out.raw");
        ASSERT_EQ(produced.size(), expected.size());
        for (std::size_t n = 0; n < std::size(order); ++n) {
            const auto at = static_cast<std::ptrdiff_t>(n * frameBytes);
            EXPECT_TRUE(std::equal(produced.begin() + at, produced.begin() + at + static_cast<std::ptrdiff_t>(frameBytes),
                                   expected.begin() + at))
                << "frame " << n << " differs from its render into fresh buffers";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EveryFormat, RawFramesTest,
                         ::testing::Values(FormatCase{PixelFormatKind::ARGB8, "argb8"},
                                           FormatCase{PixelFormatKind::ARGB16, "argb16"},
                                           FormatCase{PixelFormatKind::BGRA8, "bgra8"},
                                           FormatCase{PixelFormatKind::BGRA32F, "bgra32f"}),
                         [](const auto& test) { return std::string(test.param.name); });

using ClipTest = ToolTest;

TEST_F(ClipTest, JobsAndPipesDoNotChangeTheFrames) {
    // Eight copies of one picture: the frames differ only by their host time,
    // so any frame written out of order shows.
    constexpr int kFrames = 8;
    host::FrameBuffer picture(PixelFormatKind::BGRA8, Tight());
    picture.FillPattern(5);
    std::vector<std::uint8_t> clip;
    for (int n = 0; n < kFrames; ++n) {
        const auto pixels = picture.PixelBytes();
        clip.insert(clip.end(), pixels.begin(), pixels.end());
    }
    WriteFile("clip.raw", clip);
    const std::vector<std::string> common{"--raw", "37x23", "--format", "bgra8", "--time", "0,1001,30000"};
    auto args = [&](const std::string& in, const std::string& out, const std::string& jobs) {
        std::vector<std::string> a{"render", in, "-o", out, "--jobs", jobs};
        a.insert(a.end(), common.begin(), common.end());
        return a;
    };
    const auto one = Vornel(args("clip.raw", "one.raw", "1"));
    const auto four = Vornel(args("clip.raw", "four.raw", "4"));
    RunOptions piped;
    piped.input = clip;
    const auto pipe = Vornel(args("-", "-", "3"), piped);
    ASSERT_EQ(one.exitCode, 0) << one.err;
    ASSERT_EQ(four.exitCode, 0) << four.err;
    ASSERT_EQ(pipe.exitCode, 0) << pipe.err;

    const auto frames = ReadFile("one.raw");
    ASSERT_EQ(frames.size(), clip.size());
    EXPECT_TRUE(ReadFile("four.raw") == frames);
    EXPECT_TRUE(pipe.out == frames);
    const std::size_t frameBytes = clip.size() / kFrames;
    for (int n = 1; n < kFrames; ++n) {
        EXPECT_FALSE(std::equal(frames.begin() + (n - 1) * frameBytes, frames.begin() + n * frameBytes,
                                frames.begin() + n * frameBytes))
            << "frames " << n - 1 << " and " << n << " are alike: time does not reach the effect";
    }
}

}  // namespace
}  // namespace tool_test
