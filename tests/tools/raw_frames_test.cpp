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

struct FormatCase {
    PixelFormatKind kind;
    const char* name;
};

void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.name; }

class RawFramesTest : public ToolTest, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(RawFramesTest, EqualTheRenderDriverForTheSameParametersAndTime) {
    const auto [kind, name] = GetParam();
    constexpr int kFrames = 3;
    WriteFile("in.raw", PatternFrames(kind, kFrames));
    const auto run = Vornel({"render", "in.raw", "--raw", "37x23", "--format", name, "--preset", "4", "--set",
                             "SEED=7", "--set", "amount=80", "--time", "5,2,24", "--jobs", "2", "-o", "out.raw"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto produced = ReadFile("out.raw");

    // The same frames straight through the driver, parameters set on the
    // registered records and the preset applied by the plug-in's own routine.
    host::HostSession session;
    PF_OutData out{};
    ASSERT_EQ(ParamsSetup(&session.in_data(), &out), PF_Err_NONE);
    host::ParameterRecords params(session.addedParams());
    params.SetPopup(4);
    ApplyPreset(params.list(), &out);
    params.SetSlider(SEED, 7);
    params.SetSlider(AMOUNT, 80);
    std::vector<std::uint8_t> expected;
    for (int n = 0; n < kFrames; ++n) {
        host::FrameBuffer input(kind, Tight());
        host::FrameBuffer output(kind, Tight());
        input.FillPattern(100 + static_cast<std::uint32_t>(n));
        params.SetInput(input.layer());
        session.SetTime(5 + 2 * n, 2, 24);
        ASSERT_EQ(RenderFrameOfKind(kind, &session.in_data(), params.list(), &output.layer()), PF_Err_NONE);
        const auto pixels = output.PixelBytes();
        expected.insert(expected.end(), pixels.begin(), pixels.end());
    }
    ASSERT_EQ(produced.size(), expected.size());
    EXPECT_TRUE(produced == expected) << "the tool's frames differ from the driver's";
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
