// Ranges: a clip rendered in chunks joins into the bytes of one render of the
// whole, whether the chunks are given by frame numbers, seconds or timecode,
// and the audio follows each chunk.
#include "media_probe.h"
#include "tool_test_fixture.h"

namespace tool_test {
namespace {

using RangeTest = ToolTest;

std::vector<std::uint8_t> Joined(const std::vector<std::vector<std::uint8_t>>& parts) {
    std::vector<std::uint8_t> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

TEST_F(RangeTest, ThreeChunksOfAClipJoinIntoTheWholeRender) {
    // 12 frames at 25 fps with audio; FFV1 out, so decoded frames are the rendered bytes.
    const auto made = RunProgram({"ffmpeg", "-v", "error", "-f", "lavfi", "-i", "testsrc2=size=64x48:rate=25", "-f",
                                  "lavfi", "-i", "sine=frequency=440:sample_rate=48000", "-frames:v", "12", "-t",
                                  "0.48", "-c:v", "ffv1", "-pix_fmt", "bgr0", "-c:a", "flac", PathOf("clip.mkv")});
    ASSERT_EQ(made.exitCode, 0) << made.err;
    const std::vector<std::string> look{"--preset", "4", "--codec", "ffv1", "-q"};
    const auto render = [&](const std::string& out, std::vector<std::string> range) {
        std::vector<std::string> args{"render", "clip.mkv", "-o", out};
        args.insert(args.end(), look.begin(), look.end());
        args.insert(args.end(), range.begin(), range.end());
        const auto run = Vornel(args);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        return DecodedFrames(PathOf(out), "rgba");
    };
    const auto whole = render("whole.mkv", {"--jobs", "3"});
    ASSERT_EQ(whole.size(), 12u * 64 * 48 * 4);
    const auto first = render("a.mkv", {"--in", "0", "--out", "3"});
    const auto second = render("b.mkv", {"--in", "4", "--frames", "4", "--jobs", "2"});
    const auto third = render("c.mkv", {"--in", "0.32s", "--out", "00:00:00:11"});
    EXPECT_EQ(first.size(), 4u * 64 * 48 * 4);
    EXPECT_TRUE(Joined({first, second, third}) == whole) << "the chunks differ from the whole render";

    // Each chunk has its own stretch of the audio, as long as its frames.
    for (const char* chunk : {"a.mkv", "b.mkv", "c.mkv"}) {
        const auto streams = Streams(PathOf(chunk));
        ASSERT_EQ(streams.size(), 2u) << chunk;
        EXPECT_EQ(streams[1].at("codec_type"), "audio");
        // Decoded to 16-bit mono at 48 kHz: two bytes a sample.
        const auto audio = RunProgram({"ffmpeg", "-v", "error", "-nostdin", "-i", PathOf(chunk), "-map", "0:a:0", "-f",
                                       "s16le", "-ac", "1", "-ar", "48000", "pipe:1"});
        ASSERT_EQ(audio.exitCode, 0) << audio.err;
        const double seconds = static_cast<double>(audio.out.size()) / 2 / 48000;
        EXPECT_NEAR(seconds, 0.16, 0.01) << chunk;
    }
}

TEST_F(RangeTest, ChunksOfAClipOffOneRateKeepTheirFramesAndTimes) {
    // 13 frames, a pause of 0.3 s after the fourth; points in seconds name
    // the frame shown then.
    const auto made = RunProgram({"ffmpeg", "-v", "error", "-f", "lavfi", "-i", "testsrc2=size=32x24:rate=25",
                                  "-frames:v", "13", "-vf", "settb=1/1000,setpts='(N*40+gte(N\\,4)*300)/1000/TB'", "-fps_mode",
                                  "passthrough", "-enc_time_base:v", "1/1000", "-c:v", "ffv1", PathOf("paused.mkv")});
    ASSERT_EQ(made.exitCode, 0) << made.err;
    const auto render = [&](const std::string& out, std::vector<std::string> range) {
        std::vector<std::string> args{"render", "paused.mkv", "-o", out, "--codec", "ffv1", "--preset", "4", "-q"};
        args.insert(args.end(), range.begin(), range.end());
        const auto run = Vornel(args);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        return DecodedFrames(PathOf(out), "rgba");
    };
    const auto whole = render("whole.mkv", {});
    ASSERT_EQ(whole.size(), 13u * 32 * 24 * 4);
    const auto early = render("early.mkv", {"--out", "0.2s"});  // frames 0 to 3, the last shown from 0.12 s
    const auto late = render("late.mkv", {"--in", "0.46s"});     // frame 4 on
    EXPECT_TRUE(Joined({early, late}) == whole) << "the chunks differ from the whole render";
    // Times from the chunk's first frame; Matroska keeps them to the millisecond.
    const auto times = FrameTimes(PathOf("late.mkv"));
    ASSERT_EQ(times.size(), 9u);
    for (std::size_t i = 0; i < times.size(); ++i) {
        EXPECT_NEAR(std::stod(times[i]), 0.04 * static_cast<double>(i), 0.0015) << i;
    }
}

TEST_F(RangeTest, ASequenceIsCutByItsOwnFileNumbers) {
    const auto made = RunProgram({"ffmpeg", "-v", "error", "-f", "lavfi", "-i", "testsrc2=size=32x24:rate=25",
                                  "-frames:v", "6", "-start_number", "10", PathOf("in_%02d.png")});
    ASSERT_EQ(made.exitCode, 0) << made.err;
    const auto whole = Vornel({"render", "in_%02d.png", "--start", "10", "-o", "whole.mkv", "--codec", "ffv1", "-q"});
    ASSERT_EQ(whole.exitCode, 0) << whole.err;
    const auto tail = Vornel({"render", "in_%02d.png", "--start", "10", "--in", "13", "-o", "tail.mkv", "--codec",
                              "ffv1", "-q"});
    ASSERT_EQ(tail.exitCode, 0) << tail.err;
    const auto all = DecodedFrames(PathOf("whole.mkv"), "rgba");
    const auto last = DecodedFrames(PathOf("tail.mkv"), "rgba");
    ASSERT_EQ(all.size(), 6u * 32 * 24 * 4);
    ASSERT_EQ(last.size(), 3u * 32 * 24 * 4);
    EXPECT_TRUE(std::equal(last.begin(), last.end(), all.end() - static_cast<std::ptrdiff_t>(last.size())));
}

TEST_F(RangeTest, AClipEndingBeforeTheInPointIsAnError) {
    const auto made = RunProgram({"ffmpeg", "-v", "error", "-f", "lavfi", "-i", "testsrc2=size=32x24:rate=25",
                                  "-frames:v", "3", "-c:v", "ffv1", PathOf("short.mkv")});
    ASSERT_EQ(made.exitCode, 0) << made.err;
    const auto run = Vornel({"render", "short.mkv", "--in", "5", "-o", "out.mkv"});
    EXPECT_NE(run.exitCode, 0);
    EXPECT_NE(run.err.find("'short.mkv' ends before frame 5"), std::string::npos) << run.err;
    EXPECT_FALSE(Exists("out.mkv"));
}

}  // namespace
}  // namespace tool_test
