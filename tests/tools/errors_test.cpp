// Every failure: a one-line message naming the problem, a non-zero exit and
// no output file, neither finished nor partial, and an existing target kept.
#include "tool_test_fixture.h"

namespace tool_test {
namespace {

// Runs the tool on requests that must fail and checks the exit code, the message and the files
// left in the folder. ErrorTest writes the same four faulty files for each row of kCases, notes
// the names present, runs "render" with the row's arguments and compares the names again. It looks
// at names only; FailedRenderTest adds the contents, by letting a render break down partway while
// an older file stands under the output name.
struct ErrorCase {
    const char* name;
    std::vector<std::string> args;
    // Needs to be only a part of the message, so a row can pin the telling words and leave the
    // rest open.
    const char* message;
    // Hides ffmpeg from the tool, for a command line that is otherwise in order.
    bool withoutFfmpeg = false;
    std::vector<std::uint8_t> input;  // on standard input
};

// Lets GoogleTest name the row in a failure instead of dumping its bytes; it must stay in the
// namespace of ErrorCase to be found.
void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.name; }

// ToolTest brings the fixture and WithParamInterface only the parameter, which is how an existing
// fixture takes parameters without TestWithParam.
class ErrorTest : public ToolTest, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(ErrorTest, SaysWhatIsWrongAndLeavesNoOutput) {
    const ErrorCase& c = GetParam();
    // The parentheses matter: they make ten bytes of value 7, where braces would make two bytes,
    // 10 and 7. A 2x2 argb8 frame takes 16 bytes, so ten are not a whole frame.
    WriteFile("ten.raw", std::vector<std::uint8_t>(10, 7));
    WriteFile("garbage.mp4", std::vector<std::uint8_t>(500, 'x'));
    WriteFile("damaged.png", std::vector<std::uint8_t>(300, 0x5C));
    // Stands in the way of the pattern seq_%04d.png, so that a sequence is refused because one of
    // its frames exists.
    WriteFile("seq_0001.png", std::vector<std::uint8_t>(3, 1));
    // Taken after the files above are written and before the tool runs, so that anything new in
    // the later list comes from the tool.
    const auto before = FileNames();

    std::vector<std::string> args{"render"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    RunOptions options;
    options.input = c.input;
    // No folder of that name is created here, so a search along this PATH finds no ffmpeg.
    if (c.withoutFfmpeg) options.environment = {"PATH=" + PathOf("no-programs-here")};
    const auto run = Vornel(args, options);

    // The code is left open because it differs by kind of failure: other tests expect 2 for an
    // unknown option and 1 for an unreadable image.
    EXPECT_NE(run.exitCode, 0);
    const std::string message = ToolMessage(run.err);
    EXPECT_NE(message.find(c.message), std::string::npos) << run.err;
    // Must come before the next check. For an empty message size() - 1 wraps round to npos, which
    // is also what find returns, and the check would pass.
    ASSERT_FALSE(message.empty());
    // The first newline has to be the last character. "a\nb\n" fails with 1 against 3, and a
    // message without a newline fails as find returns npos.
    EXPECT_EQ(message.find('\n'), message.size() - 1) << "not one line: " << run.err;
    EXPECT_EQ(FileNames(), before) << "an output or temporary file was left behind";
}

const ErrorCase kCases[] = {
    {"MissingInput", {"missing.png", "-o", "out.png"}, "cannot read 'missing.png'", false, {}},
    {"UnreadableInput", {"ten.raw", "-o", "out.png"}, "ten.raw", false, {}},
    {"DamagedImage", {"damaged.png", "-o", "out.png"}, "cannot read 'damaged.png'", false, {}},
    {"UnknownParameter", {"--set", "BLOOM=3", "-o", "out.png"}, "unknown parameter 'BLOOM'", false, {}},
    {"UnknownPreset", {"--preset", "Super VHS", "-o", "out.png"}, "unknown preset 'Super VHS'", false, {}},
    {"MisspeltPreset", {"--preset", "cinta danda", "-o", "out.png"}, "did you mean 4 \"Cinta danada\"?", false, {}},
    {"AmbiguousPresetStart", {"--preset", "vhs", "-o", "out.png"}, "it could be 1 \"VHS clasico\" or 2 \"VHS limpio\"", false, {}},
    {"FractionForAWholeNumberSlider", {"--set", "SEED=7.5", "-o", "out.png"}, "SEED takes whole numbers only (the effect would use 7)", false, {}},
    {"PresetNumberOutOfRange", {"--preset", "9", "-o", "out.png"}, "9 is outside 1 to 8", false, {}},
    {"MalformedValue", {"--set", "SEED=lots", "-o", "out.png"}, "'lots' is not a number", false, {}},
    {"ValueOutOfRange", {"--set", "LINE_COUNT=50", "-o", "out.png"}, "LINE_COUNT takes values from 100 to 1080", false, {}},
    {"NumberTooLarge", {"--set", "SEED=1e400", "-o", "out.png"}, "1e400 is too large", false, {}},
    {"RateNoPlayerShows", {"--size", "8x8", "--frames", "2", "--fps", "1001000", "-o", "out.mp4"},
     "--fps: 1001000 frames a second is outside 1/3600 to 1000", false, {}},
    {"MalformedSize", {"--size", "big", "-o", "out.png"}, "'big' is not a size", false, {}},
    {"RawNotWholeFrames", {"ten.raw", "--raw", "2x2", "--format", "argb8", "-o", "out.raw"}, "not a whole number", false, {}},
    {"RawPipeEndsInsideAFrame",
     {"-", "--raw", "2x2", "--format", "argb8", "-o", "out.raw"},
     "not a whole number",
     false,
     std::vector<std::uint8_t>(16 + 5, 1)},
    {"StillOutputForSeveralFrames", {"--size", "8x8", "--frames", "3", "-o", "out.png"}, "still image", false, {}},
    {"FfmpegMissing", {"--size", "16x16", "--frames", "2", "-o", "out.mp4"}, "cannot run ffmpeg", true, {}},
    {"FfmpegCannotDecode", {"garbage.mp4", "-o", "out.mp4"}, "cannot read 'garbage.mp4' as video", false, {}},
    {"UnknownOutputFormat", {"--size", "16x16", "--frames", "2", "-o", "out.unknownformat"}, "cannot tell what to write as 'out.unknownformat'", false, {}},
    {"UnsupportedContainer", {"--size", "16x16", "--frames", "2", "-o", "out.avi"}, "the video containers are .mp4 (h264, h265)", false, {}},
    {"CodecNotInContainer", {"--size", "16x16", "-o", "out.mkv", "--codec", "prores"}, "--codec prores cannot go into '.mkv', which takes h264, h265, ffv1", false, {}},
    {"UnknownCodec", {"--size", "16x16", "-o", "out.mov", "--codec", "vp9"}, "unknown codec 'vp9'; the codecs are h264", false, {}},
    {"QualityForACodecWithout", {"--size", "16x16", "-o", "out.mov", "--codec", "prores", "--crf", "20"}, "--crf and --bitrate are for h264 and h265", false, {}},
    {"QualityForAStill", {"--size", "16x16", "-o", "out.png", "--crf", "20"}, "are for video", false, {}},
    {"ProResOddSides", {"--size", "17x16", "-o", "out.mov", "--codec", "prores"}, "prores needs even sides, and the frames are 17x16", false, {}},
    {"DNxHRTooSmall", {"--size", "64x48", "-o", "out.mxf"}, "dnxhr needs frames of at least 256x120", false, {}},
    {"FfmpegCannotEncode", {"--size", "256x120", "--fps", "13", "--frames", "2", "-o", "out.mxf"}, "ffmpeg could not encode 'out.mxf': Unsupported frame rate 13/1", false, {}},
    {"OutBeforeIn", {"--size", "16x16", "--in", "5", "--out", "2", "-o", "out.mkv"}, "--out lies before --in", false, {}},
    {"InBeforeTheFirstNumber", {"--size", "16x16", "--start", "10", "--in", "3", "-o", "out.mkv"}, "--in 3 lies before the first frame, number 10", false, {}},
    {"DropFrameTimecode", {"--size", "16x16", "--in", "00:00:01;02", "-o", "out.mkv"}, "drop-frame timecode", false, {}},
    {"TimecodeFramesBeyondTheRate", {"--size", "16x16", "--fps", "25", "--in", "00:00:00:30", "-o", "out.mkv"}, "counts frames 0 to 24", false, {}},
    {"OutAndFrames", {"--size", "16x16", "--out", "3", "--frames", "2", "-o", "out.mkv"}, "--out and --frames both end the range", false, {}},
    {"SequenceFramesExist", {"--size", "8x8", "--frames", "3", "-o", "seq_%04d.png"}, "'seq_0001.png' of 'seq_%04d.png' exists already; give --overwrite", false, {}},
    {"PatternMatchingNothing", {"frame_%03d.png", "-o", "out.mp4"}, "no such file, nor an image sequence", false, {}},
    {"OutputIsTheInput", {"ten.raw", "--raw", "1x1", "--format", "argb8", "-o", "./ten.raw"}, "is the input", false, {}},
};


// The row names become test names, so they must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Cases, ErrorTest, ::testing::ValuesIn(kCases),
                         [](const auto& test) { return std::string(test.param.name); });

using FailedRenderTest = ToolTest;

TEST_F(FailedRenderTest, KeepsAnExistingTargetAsItWas) {
    // Two good frames and then a broken one: the failure comes mid-render,
    // after output has been written.
    const std::vector<std::uint8_t> old{'o', 'l', 'd'};
    WriteFile("out.raw", old);
    RunOptions options;
    // A 2x2 bgra8 frame is 16 bytes, so these 35 bytes are two frames and 3 bytes of a third.
    // Coming through a pipe, the shortfall shows only when the input ends.
    options.input = std::vector<std::uint8_t>(2 * 16 + 3, 9);
    const auto run = Vornel({"render", "-", "--raw", "2x2", "--format", "bgra8", "-o", "out.raw"}, options);
    EXPECT_NE(run.exitCode, 0);
    // Fails if the tool empties the target on opening it or writes frames straight into it.
    EXPECT_EQ(ReadFile("out.raw"), old);
    // The old file was the only one written here, so any second name is a partial or temporary
    // file left behind.
    EXPECT_EQ(FileNames(), std::vector<std::string>{"out.raw"});
}

}  // namespace
}  // namespace tool_test
