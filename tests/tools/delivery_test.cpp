// What a clip is delivered as: each container with each of its codecs, the
// default codec of each container, alpha kept where the codec holds it, the
// colour tags of the input carried over, and the quality asked for.
#include "media_probe.h"
#include "tool_test_fixture.h"

#include <cstdlib>

namespace tool_test {
namespace {

// Renders short clips with the command-line tool and judges the files it writes by probing or
// decoding them. DeliveryTest runs once for each row of kCases: it renders three frames, from the
// tool's test card or from an opaque clip made with ffmpeg, and compares the output's only stream
// with the row. The tests after it use no table and compare decoded pixels, carried-over colour
// tags and file sizes. The tool gets bare file names while ffmpeg and the probes get PathOf, so
// both must lead to the same folder.
struct DeliveryCase {
    const char* name;
    bool alphaInput;  // the test card has a transparent window; the clip is opaque
    const char* output;
    std::vector<std::string> args;
    const char* codec;    // as ffprobe names it
    const char* profile;  // "" when the codec has none
    const char* pixelFormat;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// DeliveryCase. Without it a failing case would be shown as raw bytes.
void PrintTo(const DeliveryCase& c, std::ostream* os) { *os << c.name; }

class DeliveryTest : public ToolTest, public ::testing::WithParamInterface<DeliveryCase> {};

TEST_P(DeliveryTest, WritesTheCodecAskedForOrTheContainersDefault) {
    const DeliveryCase& c = GetParam();
    // DNxHR takes nothing smaller than 256x120.
    std::vector<std::string> args{"render", "-o", c.output, "-q", "--frames", "3"};
    if (c.alphaInput) {
        args.insert(args.end(), {"--size", "256x144"});
    } else {
        // FFV1 is lossless and bgr0 has no alpha, so the tool gets opaque RGB pictures. The colour
        // expectations below then hold for both kinds of input.
        const auto made = RunProgram({"ffmpeg", "-v", "error", "-f", "lavfi", "-i", "testsrc2=size=256x144:rate=25",
                                      "-frames:v", "3", "-c:v", "ffv1", "-pix_fmt", "bgr0", PathOf("opaque.mkv")});
        ASSERT_EQ(made.exitCode, 0) << made.err;
        // Goes in right after the subcommand, giving "render opaque.mkv -o out.mp4 -q --frames 3".
        // No --size is needed, as the clip is already 256x144.
        args.insert(args.begin() + 1, "opaque.mkv");
    }
    args.insert(args.end(), c.args.begin(), c.args.end());
    const auto run = Vornel(args);
    ASSERT_EQ(run.exitCode, 0) << run.err;

    const auto streams = Streams(PathOf(c.output));
    // Stops the test here if there is no stream, since streams[0] would then be out of bounds.
    ASSERT_EQ(streams.size(), 1u);
    const auto& video = streams[0];
    EXPECT_EQ(video.at("codec_name"), c.codec);
    if (*c.profile) {
        EXPECT_EQ(video.at("profile"), c.profile);
    }
    EXPECT_EQ(video.at("pix_fmt"), c.pixelFormat);
    EXPECT_EQ(video.at("width"), "256");
    EXPECT_EQ(video.at("nb_read_frames"), "3");
    // RGB pictures are delivered as BT.709 video; RGB codecs say they hold RGB.
    EXPECT_EQ(video.at("color_primaries"), "bt709");
    EXPECT_EQ(video.at("color_transfer"), "bt709");
    // FFV1 is the only codec in kCases that stores RGB. A row with another RGB codec has to be
    // added to this condition, or it will be held to the BT.709 tags.
    const bool rgb = std::string(c.codec) == "ffv1";
    EXPECT_EQ(video.at("color_space"), rgb ? "gbr" : "bt709");
    EXPECT_EQ(video.at("color_range"), rgb ? "pc" : "tv");
}

// The default for .mov depends on the input: with the same output name and no options, the opaque
// clip gives h264 and the card with alpha gives ProRes 4444. In .mkv the default is h264 even with
// alpha. The Deep rows ask for a deeper working format and expect a deeper codec format, as argb16
// with h265 gives Main 10 in yuv420p10le. MkvFFV1Deep also spells the codec in capitals, so names
// must be accepted in either case.
const DeliveryCase kCases[] = {
    {"Mp4DefaultsToH264", false, "out.mp4", {}, "h264", "High", "yuv420p"},
    {"Mp4H265", false, "out.mp4", {"--codec", "h265"}, "hevc", "Main", "yuv420p"},
    {"Mp4H265Deep", true, "out.mp4", {"--codec", "h265", "--format", "argb16"}, "hevc", "Main 10", "yuv420p10le"},
    {"M4vDefaultsToH264", false, "out.m4v", {}, "h264", "High", "yuv420p"},
    {"MovDefaultsToH264WithoutAlpha", false, "out.mov", {}, "h264", "High", "yuv420p"},
    {"MovDefaultsToProRes4444WithAlpha", true, "out.mov", {}, "prores", "4444", "yuva444p12le"},
    {"MovH264AskedForWithAlpha", true, "out.mov", {"--codec", "h264"}, "h264", "High", "yuv420p"},
    {"MovProRes422HQ", false, "out.mov", {"--codec", "prores"}, "prores", "HQ", "yuv422p10le"},
    {"MovProRes4444", false, "out.mov", {"--codec", "prores4444"}, "prores", "4444", "yuva444p12le"},
    {"MovDNxHR", false, "out.mov", {"--codec", "dnxhr"}, "dnxhd", "DNXHR HQ", "yuv422p"},
    {"MkvDefaultsToH264", true, "out.mkv", {}, "h264", "High", "yuv420p"},
    {"MkvFFV1KeepsAlpha", true, "out.mkv", {"--codec", "ffv1"}, "ffv1", "", "bgra"},
    {"MkvFFV1Deep", true, "out.mkv", {"--codec", "FFV1", "--format", "argb16"}, "ffv1", "", "gbrap16le"},
    {"MxfDefaultsToDNxHR", false, "out.mxf", {}, "dnxhd", "DNXHR HQ", "yuv422p"},
    {"MxfDNxHRDeepIsHQX", true, "out.mxf", {"--format", "bgra32f"}, "dnxhd", "DNXHR HQX", "yuv422p10le"},
};

INSTANTIATE_TEST_SUITE_P(Cases, DeliveryTest, ::testing::ValuesIn(kCases),
                         [](const auto& test) { return std::string(test.param.name); });

using AlphaDeliveryTest = ToolTest;

TEST_F(AlphaDeliveryTest, FFV1HoldsThePixelsOfTheStillAndProRes4444ItsAlpha) {
    // The first entry spells out its type so that the loop can deduce it for the plain brace lists
    // after it. The .mov names no codec and relies on the default for pictures with alpha.
    for (const std::vector<std::string>& extra : {std::vector<std::string>{"-o", "card.png"},
                                                 {"-o", "card.mkv", "--codec", "ffv1"},
                                                 {"-o", "card.mov"}}) {
        std::vector<std::string> args{"render", "--size", "64x48", "--preset", "3", "-q"};
        args.insert(args.end(), extra.begin(), extra.end());
        const auto run = Vornel(args);
        ASSERT_EQ(run.exitCode, 0) << run.err;
    }

    const auto expected = DecodedFrames(PathOf("card.png"), "rgba");
    // One frame of 64x48 RGBA is 12288 bytes. As the comparison with the .mkv covers the whole
    // buffer, that clip must hold exactly one frame too.
    ASSERT_EQ(expected.size(), 64u * 48u * 4u);
    EXPECT_EQ(DecodedFrames(PathOf("card.mkv"), "rgba"), expected);

    const auto fromProRes = DecodedFrames(PathOf("card.mov"), "rgba");
    // The loop below indexes both buffers by the size of one, so a shorter one must end the test
    // here.
    ASSERT_EQ(fromProRes.size(), expected.size());
    int transparent = 0;
    // Byte 3 of each four is the alpha: i = 3 is pixel 0, i = 7 is pixel 1. Colour is left out
    // because ProRes is lossy.
    for (std::size_t i = 3; i < expected.size(); i += 4) {
        EXPECT_LE(std::abs(int{fromProRes[i]} - int{expected[i]}), 1) << "alpha of pixel " << i / 4;
        if (expected[i] < 255) ++transparent;
    }
    // Were the card fully opaque, alpha lost and filled with 255 would pass the loop above, so
    // this keeps the comparison meaningful.
    EXPECT_GT(transparent, 0) << "the card should have a transparent window";
}

using ColourTagTest = ToolTest;

TEST_F(ColourTagTest, TheInputsTagsAreCarriedOver) {
    // None of these tags is the BT.709 or "tv" that RGB input is delivered with, so falling back
    // to those values cannot pass for carrying the tags over.
    const auto made = RunProgram({"ffmpeg", "-v", "error", "-f", "lavfi", "-i", "testsrc2=size=64x48:rate=25", "-frames:v",
                                  "2", "-c:v", "libx264", "-pix_fmt", "yuv420p", "-color_primaries", "bt470bg",
                                  "-color_trc", "smpte170m", "-colorspace", "smpte170m", "-color_range", "pc",
                                  PathOf("pal.mp4")});
    ASSERT_EQ(made.exitCode, 0) << made.err;
    const auto h264 = Vornel({"render", "pal.mp4", "-o", "out.mp4", "-q"});
    ASSERT_EQ(h264.exitCode, 0) << h264.err;
    const auto h264Video = Streams(PathOf("out.mp4")).at(0);
    EXPECT_EQ(h264Video.at("color_primaries"), "bt470bg");
    EXPECT_EQ(h264Video.at("color_transfer"), "smpte170m");
    EXPECT_EQ(h264Video.at("color_space"), "smpte170m");
    EXPECT_EQ(h264Video.at("color_range"), "pc");

    // ProRes stores video levels, and names SMPTE 170M's curve BT.709.
    const auto prores = Vornel({"render", "pal.mp4", "-o", "out.mov", "--codec", "prores", "-q"});
    ASSERT_EQ(prores.exitCode, 0) << prores.err;
    const auto proresVideo = Streams(PathOf("out.mov")).at(0);
    EXPECT_EQ(proresVideo.at("color_primaries"), "bt470bg");
    EXPECT_EQ(proresVideo.at("color_transfer"), "bt709");
    EXPECT_EQ(proresVideo.at("color_space"), "smpte170m");
    EXPECT_EQ(proresVideo.at("color_range"), "tv");
}

using QualityTest = ToolTest;

TEST_F(QualityTest, ALowerCrfOrAHigherBitrateGivesALargerFile) {
    const auto size = [&](const std::vector<std::string>& quality) {
        std::vector<std::string> args{"render", "--size", "128x96", "--frames", "6", "-o", "q.mp4", "-q"};
        args.insert(args.end(), quality.begin(), quality.end());
        const auto run = Vornel(args);
        // ASSERT_EQ cannot be used in a lambda that returns a value, so a failed render is
        // recorded and the size is still read.
        EXPECT_EQ(run.exitCode, 0) << run.err;
        return ReadFile("q.mp4").size();
    };
    // Both calls write q.mp4, but each reads the size before it returns, so the order in which
    // they are evaluated does not matter. Only the order of the sizes is tested, not a byte count
    // that would change with the encoder.
    EXPECT_GT(size({"--crf", "10"}), size({"--crf", "40"}));
    EXPECT_GT(size({"--codec", "h265", "--bitrate", "4M"}), size({"--codec", "h265", "--bitrate", "100k"}));
}

}  // namespace
}  // namespace tool_test
