// Clips through ffmpeg: the stream's rate and audio survive, and a test-card
// clip has the frames asked for.
#include "media_probe.h"
#include "tool_test_fixture.h"

namespace tool_test {
namespace {

using VideoTest = ToolTest;

TEST_F(VideoTest, ClipKeepsItsRateFrameCountAndAudio) {
    // Both lavfi sources run without end. Ten frames at 30000/1001 last about 0.33 s, so the frame
    // limit ends the picture, and -t 0.5 is what ends the sound.
    const auto made = RunProgram({"ffmpeg", "-v", "error", "-f", "lavfi", "-i", "testsrc2=size=64x48:rate=30000/1001", "-f",
                           "lavfi", "-i", "sine=frequency=440:sample_rate=48000", "-frames:v", "10", "-t", "0.5",
                           "-c:v", "libx264", "-pix_fmt", "yuv420p", "-c:a", "aac", PathOf("source.mp4")});
    ASSERT_EQ(made.exitCode, 0) << made.err;
    const auto run = Vornel({"render", "source.mp4", "-o", "out.mp4", "--preset", "2", "--jobs", "3"});
    ASSERT_EQ(run.exitCode, 0) << run.err;

    const auto streams = Streams(PathOf("out.mp4"));
    ASSERT_EQ(streams.size(), 2u);
    EXPECT_EQ(streams[0].at("codec_type"), "video");
    EXPECT_EQ(streams[0].at("r_frame_rate"), "30000/1001");
    // The count comes from the frames read out of the finished file, so a frame dropped or doubled
    // between the three parallel jobs would show here.
    EXPECT_EQ(streams[0].at("nb_read_frames"), "10");
    EXPECT_EQ(streams[1].at("codec_type"), "audio");
}

TEST_F(VideoTest, TestCardClipHasTheFramesAskedFor) {
    const auto run = Vornel({"render", "--size", "32x24", "--frames", "5", "--fps", "25", "-o", "card.mp4", "-q"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto streams = Streams(PathOf("card.mp4"));
    // One stream only: without an input there is no sound to carry over.
    ASSERT_EQ(streams.size(), 1u);
    EXPECT_EQ(streams[0].at("r_frame_rate"), "25/1");
    EXPECT_EQ(streams[0].at("nb_read_frames"), "5");
    // The clip must be the sole file left in the folder, so a temporary or work file left behind
    // fails the test.
    EXPECT_EQ(FileNames(), std::vector<std::string>{"card.mp4"});
}

}  // namespace
}  // namespace tool_test
