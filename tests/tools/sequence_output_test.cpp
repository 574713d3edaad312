// Image sequences out: numbered as the input's frames, every frame written
// whole under its final name, and frames already there kept unless the user
// asks to replace them.
#include "tool_test_fixture.h"

namespace tool_test {
namespace {

using SequenceOutputTest = ToolTest;

// The clip starts at 100 and rendering at 101, so three frames must be named 101, 102 and 103. A
// tool that counted from 0, or from the start instead of the in point, would give other names.
TEST_F(SequenceOutputTest, FramesAreNumberedAsTheInputsInEveryImageFormat) {
    for (const char* extension : {"png", "tif", "exr", "dpx", "jpg"}) {
        const std::string pattern = std::string("out_%04d.") + extension;
        const auto run = Vornel({"render", "--size", "16x12", "--start", "100", "--in", "101", "--frames", "3", "-o",
                                 pattern, "-q"});
        ASSERT_EQ(run.exitCode, 0) << extension << ": " << run.err;
        for (const int number : {101, 102, 103}) {
            EXPECT_TRUE(Exists("out_0" + std::to_string(number) + "." + extension)) << number << " " << extension;
        }
        // The neighbours on both sides must be absent: 100 lies before the in point, 104 after the
        // last of the three frames.
        EXPECT_FALSE(Exists(std::string("out_0100.") + extension));
        EXPECT_FALSE(Exists(std::string("out_0104.") + extension));
    }
    EXPECT_EQ(Leftovers(), std::vector<std::string>{});
}

// Without a start number the frames count from 0, so f2.png is the last of the three and must
// match the still taken at 2.
TEST_F(SequenceOutputTest, EachFrameIsTheStillOfThatFrame) {
    const auto sequence = Vornel({"render", "--size", "16x12", "--frames", "3", "-o", "f%d.png", "-q"});
    ASSERT_EQ(sequence.exitCode, 0) << sequence.err;
    const auto still = Vornel({"render", "--size", "16x12", "--in", "2", "-o", "still.png", "-q"});
    ASSERT_EQ(still.exitCode, 0) << still.err;
    EXPECT_EQ(ReadFile("f2.png"), ReadFile("still.png"));
    // Guards the check above: if every picture were the same, it would hold even for a wrong
    // frame.
    EXPECT_NE(ReadFile("f1.png"), ReadFile("still.png"));
}

TEST_F(SequenceOutputTest, FramesThatExistAreReplacedOnlyWhenAsked) {
    const std::vector<std::uint8_t> old{'o', 'l', 'd'};
    // The old file sits in the middle of the range 0 to 3. A tool that looked only when it reached
    // frame 2 would already have left frames 0 and 1 behind.
    WriteFile("frame_002.png", old);
    const auto refused = Vornel({"render", "--size", "16x12", "--frames", "4", "-o", "frame_%03d.png"});
    EXPECT_NE(refused.exitCode, 0);
    EXPECT_NE(refused.err.find("'frame_002.png' of 'frame_%03d.png' exists already; give --overwrite"),
              std::string::npos)
        << refused.err;
    EXPECT_EQ(FileNames(), std::vector<std::string>{"frame_002.png"}) << "nothing is written when a frame exists";
    EXPECT_EQ(ReadFile("frame_002.png"), old);

    const auto replaced = Vornel({"render", "--size", "16x12", "--frames", "4", "-o", "frame_%03d.png", "--overwrite"});
    ASSERT_EQ(replaced.exitCode, 0) << replaced.err;
    EXPECT_EQ(FileNames(),
              (std::vector<std::string>{"frame_000.png", "frame_001.png", "frame_002.png", "frame_003.png"}));
    // The list of names is the same whether or not frame 2 was rewritten, so its bytes are
    // compared as well.
    EXPECT_NE(ReadFile("frame_002.png"), old);
}

TEST_F(SequenceOutputTest, ANameWithoutAnImageFormatOrWithTwoNumbersIsRefused) {
    // Each pattern breaks one rule only: the first has a single number but a video extension, the
    // second an image extension but two numbers.
    for (const auto& [pattern, message] : std::vector<std::pair<std::string, std::string>>{
             {"frame_%04d.mp4", "name the frames with an image format"},
             {"frame_%04d_%02d.png", "has more than one frame number"}}) {
        const auto run = Vornel({"render", "--size", "16x12", "--frames", "2", "-o", pattern});
        EXPECT_NE(run.exitCode, 0) << pattern;
        EXPECT_NE(run.err.find(message), std::string::npos) << run.err;
        // The folder must still be empty after each refusal, which also gives the second pattern a
        // clean start.
        EXPECT_EQ(FileNames(), std::vector<std::string>{});
    }
}

}  // namespace
}  // namespace tool_test
