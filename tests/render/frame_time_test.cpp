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
