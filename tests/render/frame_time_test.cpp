#include "render/frame_rate.h"
#include "render/frame_time.h"

#include <gtest/gtest.h>

#include <climits>

TEST(FrameTime, SecondsAreComputedInDoublePrecision) {
    EXPECT_EQ(ComputeTimeSeconds(90, 24), 3.75);
    EXPECT_EQ(ComputeTimeSeconds(1001, 30000), 1001.0 / 30000.0);
    EXPECT_EQ(ComputeTimeSeconds(-12, 24), -0.5);
    // A zero time scale is not an error: the time is 0.
    EXPECT_EQ(ComputeTimeSeconds(90, 0), 0.0);
    // The scale is unsigned: values above INT_MAX are not negative.
    EXPECT_GT(ComputeTimeSeconds(1, 0x80000000u), 0.0);
}

TEST(FrameTime, FrameIndexRoundsTowardsMinusInfinity) {
    struct Case {
        A_long current;
        A_long step;
        std::int64_t expected;
    };
    const Case cases[] = {
        {5, 2, 2},   {-1, 2, -1}, {-2, 2, -1}, {-3, 2, -2}, {0, 1, 0},
        {90, 0, 0},  // zero step: frame 0
        {INT_MIN, -1, std::int64_t{2147483648}},
        {1001 * 7, 1001, 7},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ComputeFrameIndex(c.current, c.step), c.expected)
            << c.current << " / " << c.step;
    }
}

TEST(FrameRate, NtscDecimalsMeanTheirThousandOneRates) {
    struct Case {
        double fps;
        std::int64_t numerator;  // 0: not an NTSC rate
    };
    const Case cases[] = {{23.976, 24000}, {29.97, 30000}, {47.952, 48000}, {59.94, 60000},
                          {119.88, 120000}, {23.97, 0},    {25.0, 0},       {30.0, 0}};
    for (const Case& c : cases) {
        const auto rate = NtscRateNear(c.fps);
        EXPECT_EQ(rate.has_value(), c.numerator != 0) << c.fps;
        if (rate && c.numerator != 0) {
            EXPECT_EQ(rate->numerator, c.numerator) << c.fps;
            EXPECT_EQ(rate->denominator, 1001) << c.fps;
        }
    }
}

TEST(FrameRate, FrameAtARateStartsWhereTheHostClockPutsIt) {
    // Frame 3 at 30000/1001 frames a second: 3003/30000 s, as an After Effects
    // current time of 3003 in units of 1/30000 s gives it.
    const FrameTime ntsc = FrameTimeAtRate(3, {30000, 1001});
    EXPECT_EQ(ntsc.seconds, 3003.0 / 30000.0);
    EXPECT_EQ(ntsc.index, 3);
    const FrameTime before = FrameTimeAtRate(-2, {25, 1});
    EXPECT_EQ(before.seconds, -0.08);
    EXPECT_EQ(before.index, -2);
}
