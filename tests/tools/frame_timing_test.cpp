// Host times from a clip's own timestamps: a clip at one rate gets frame
// numbers 0, 1, 2, ... however its container rounded them, and a frame off
// the rate keeps its own time. Expectations worked out by hand.
#include "tools/frame_timing.h"
#include "tools/tool_error.h"

#include <gtest/gtest.h>

namespace vornel {
namespace {

struct TimingCase {
    const char* name;
    std::vector<std::int64_t> timestamps;
    TimeBase base;
    FrameRate rate;
    std::int32_t step;    // the host's frame length
    std::uint32_t scale;  // the host's ticks per second
    std::vector<std::int32_t> current;
    bool followsRate;
};

void PrintTo(const TimingCase& c, std::ostream* os) { *os << c.name; }

class FrameTimingTest : public ::testing::TestWithParam<TimingCase> {};

TEST_P(FrameTimingTest, GivesEachFrameItsHostTime) {
    const TimingCase& c = GetParam();
    const FrameTiming timing = FrameTiming::FromTimestamps(c.timestamps, c.base, c.rate);
    EXPECT_EQ(timing.FollowsRate(), c.followsRate);
    ASSERT_EQ(timing.FrameCount(), static_cast<std::int64_t>(c.current.size()));
    for (std::size_t n = 0; n < c.current.size(); ++n) {
        const HostTime time = timing.HostTimeOf(static_cast<std::int64_t>(n));
        EXPECT_EQ(time.current, c.current[n]) << "frame " << n;
        EXPECT_EQ(time.step, c.step);
        EXPECT_EQ(time.scale, c.scale);
    }
}

const TimingCase kCases[] = {
    // 25 fps stored in MP4 ticks of 1/12800 s.
    {"TwentyFiveInMp4Ticks", {0, 512, 1024, 1536}, {1, 12800}, {25, 1}, 512, 12800, {0, 512, 1024, 1536}, true},
    // 29.97 fps in ticks of 1/15360 s: a frame lasts 512.512 ticks, stored as 512 or 513.
    {"NtscRoundedToTicks", {0, 513, 1025, 1538, 2050}, {1, 15360}, {30000, 1001}, 64064, 1920000,
     {0, 64064, 128128, 192192, 256256}, true},
    {"FilmInItsOwnTicks", {0, 1001, 2002}, {1, 24000}, {24000, 1001}, 1001, 24000, {0, 1001, 2002}, true},
    // Counted from the first frame, wherever the container starts it.
    {"LateStart", {1000, 1040, 1080}, {1, 1000}, {25, 1}, 40, 1000, {0, 40, 80}, true},
    // A frame between two steps keeps its own time.
    {"FrameOffTheRate", {0, 40, 80, 120, 460, 500}, {1, 1000}, {25, 1}, 40, 1000, {0, 40, 80, 120, 460, 500}, false},
    // Whole steps, but one is missing: the clip does not play at one rate.
    {"DroppedFrame", {0, 40, 80, 200}, {1, 1000}, {25, 1}, 40, 1000, {0, 40, 80, 200}, false},
    // Ticks of 2/50 s are ticks of 1/25 s.
    {"UnreducedTimeBase", {0, 1, 3}, {2, 50}, {25, 1}, 1, 25, {0, 1, 3}, false},
};

INSTANTIATE_TEST_SUITE_P(Clips, FrameTimingTest, ::testing::ValuesIn(kCases),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(FrameTimingTest, TimesAfterTheFirstFrameInNanoseconds) {
    const FrameTiming timing = FrameTiming::FromTimestamps({9009, 12012, 31022}, {1, 90000}, {30000, 1001});
    EXPECT_EQ(timing.TicksPerSecond(), 90000);
    EXPECT_EQ(timing.NanosecondsOf(0), 0);
    EXPECT_EQ(timing.NanosecondsOf(1), 33366667);   // 3003 / 90000 s, rounded
    EXPECT_EQ(timing.NanosecondsOf(2), 244588889);  // 22013 / 90000 s, rounded
    EXPECT_THROW(timing.NanosecondsOf(3), ToolError);
    EXPECT_THROW(timing.HostTimeOf(3), ToolError) << "a frame the clip did not list";
}

TEST(FrameTimingTest, RefusesClipsNoHostTimeCanReach) {
    // Three thousand million seconds, and a rate of zero.
    EXPECT_THROW(FrameTiming::FromTimestamps({0, 3'000'000'000'000}, {1, 1000}, {25, 1}), ToolError);
    EXPECT_THROW(FrameTiming::FromTimestamps({0, 40}, {1, 1000}, {0, 1}), ToolError);
    EXPECT_THROW(FrameTiming::FromTimestamps({0, 40}, {0, 1000}, {25, 1}), ToolError);
}

TEST(FrameTimingTest, RegularTimingCountsStepsFromTheFirstFrame) {
    const FrameTiming timing = FrameTiming::Regular({5, 2, 24});
    EXPECT_TRUE(timing.FollowsRate());
    EXPECT_EQ(timing.HostTimeOf(0), (HostTime{5, 2, 24}));
    EXPECT_EQ(timing.HostTimeOf(3), (HostTime{11, 2, 24}));
    EXPECT_THROW(FrameTiming::Regular({2147483000, 1000, 24}).HostTimeOf(1), ToolError) << "beyond 32 bits";
}

}  // namespace
}  // namespace vornel
