// The frei0r host's time turned into the frame's time and number, checked
// against the host clock that `vornel render --time CURRENT,STEP,SCALE` sets:
// the same frame must get the same time and number by either way.
#include "frei0r/frame_clock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

namespace {

using vornel_frei0r::FrameTimeForHost;

// A rate as the filter holds it: none for 0.
std::optional<RateFraction> Rate(double framesPerSecond) {
    // The comparison with 0 is exact because the tables write a literal 0 for "no rate".
    if (framesPerSecond == 0) return std::nullopt;
    return RateFractionNear(framesPerSecond);
}

// time, timeScale and rate are what the filter is given; current, step and scale are the host
// clock values that must name the same frame. Its time is current / scale and its number current /
// step: 3003, 1001, 30000 is 0.1001 s, frame 3.
struct ClockCase {
    const char* what;
    double time;
    double timeScale;
    double rate;
    std::int32_t current;
    std::int32_t step;
    std::uint32_t scale;
};

// Each expectation goes through FrameTimeOfHostClock, so the test compares two routes to a
// FrameTime and does not spell out the seconds itself.
TEST(FrameClockTest, GivesTheFrameNumbersAndTimesOfAClipOfTheRate) {
    constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
    constexpr double kInf = std::numeric_limits<double>::infinity();
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    // Some rows worked through: 0.0125 s is 12.5 ms and becomes 13; 0.039 s * 25 = 0.975 becomes
    // frame 1. At 30000/1001 the largest clock value is cut by integer division to 2145338 whole
    // frames, 2145338 * 1001 = 2147483338, so the clamped time still falls on a frame.
    const ClockCase cases[] = {
        // No rate: every millisecond its own frame.
        {"start", 0, 1, 0, 0, 1, 1000},
        {"frame 1 of 25 fps", 0.04, 1, 0, 40, 1, 1000},
        {"rounded to the millisecond", 1.0004, 1, 0, 1000, 1, 1000},
        {"half a millisecond rounds up", 0.0125, 1, 0, 13, 1, 1000},
        {"before the start", -0.5, 1, 0, -500, 1, 1000},
        {"ffmpeg's milliseconds", 1234, 1000, 0, 1234, 1, 1000},
        {"not a number", kNan, 1, 0, 0, 1, 1000},
        {"infinite", kInf, 1, 0, 0, 1, 1000},
        {"beyond the clock's range", 1e12, 1, 0, kMax, 1, 1000},
        {"far before the start", -1e12, 1, 0, -kMax, 1, 1000},
        // A rate: frame k is k / rate seconds, counted in frames of the rate's fraction.
        {"25 fps, frame 1", 0.04, 1, 25, 1, 1, 25},
        {"25 fps, a little early", 0.039, 1, 25, 1, 1, 25},
        {"25 fps, frame 250", 10.0, 1, 25, 250, 1, 25},
        {"25 fps from milliseconds", 40 * 7, 1000, 25, 7, 1, 25},
        {"29.97 fps is 30000/1001", 3 * 1001 / 30000.0, 1, 29.97, 3 * 1001, 1001, 30000},
        {"23.976 fps is 24000/1001", 1001 / 24000.0, 1, 23.976, 1001, 1001, 24000},
        {"59.94 fps from ffmpeg's milliseconds", 5 * 1001 / 60.0, 1000, 59.94, 5 * 1001, 1001, 60000},
        {"12.5 fps is 25/2", 0.24, 1, 12.5, 6, 2, 25},
        {"before the start, frame -2", -0.08, 1, 25, -2, 1, 25},
        {"not a number at 25 fps", kNan, 1, 25, 0, 1, 25},
        {"beyond the range at 30000/1001 stays a whole frame", 1e12, 1, 29.97, kMax / 1001 * 1001, 1001, 30000},
    };
    for (const ClockCase& c : cases) {
        const FrameTime got = FrameTimeForHost(c.time, c.timeScale, Rate(c.rate));
        const FrameTime expected = FrameTimeOfHostClock(c.current, c.step, c.scale);
        // Exact equality of doubles is meant: both routes must give the very same value, not a
        // close one.
        EXPECT_EQ(got.seconds, expected.seconds) << c.what;
        EXPECT_EQ(got.index, expected.index) << c.what;
    }
}

// Steps through frames 0 to 1995 by sevens at each rate and expects the frame number back from its
// time in milliseconds.
TEST(FrameClockTest, NeighbouringFramesOfCommonRatesGetNeighbouringNumbers) {
    // ffmpeg passes pts * time_base * 1000, which is rarely a whole number.
    for (const auto& [rate, numerator, denominator] :
         {std::tuple{24.0, 24, 1}, std::tuple{25.0, 25, 1}, std::tuple{29.97, 30000, 1001},
          std::tuple{50.0, 50, 1}, std::tuple{59.94, 60000, 1001}, std::tuple{120.0, 120, 1}}) {
        for (int k = 0; k < 2000; k += 7) {
            // At 30000/1001 frame 7 is 7 * 1001 / 30000 * 1000, about 233.567 ms. The product
            // carries rounding error, so the number has to be found by rounding and not by cutting
            // off.
            const double milliseconds = static_cast<double>(k) * denominator / numerator * 1000;
            const FrameTime time = FrameTimeForHost(milliseconds, 1000, Rate(rate));
            ASSERT_EQ(time.index, k) << rate << " fps";
            // The expected seconds skip the trip through milliseconds, so the result must be
            // rebuilt from the frame number and the fraction; the host's own time divided by 1000
            // could differ in the last bit.
            ASSERT_EQ(time.seconds, static_cast<double>(k) * denominator / numerator) << rate << " fps";
        }
    }
}

// The limit is 2^31 - 1 milliseconds on either side of zero. 2147483.647 s at scale 1 just fits
// and one millisecond more does not; at scale 1000 the same limit is 2147483647.
TEST(FrameClockTest, TimesBeyondTheHostClocksRangeOrNotNumbersAreNotUsable) {
    constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
    constexpr double kInf = std::numeric_limits<double>::infinity();
    const struct {
        double time;
        double timeScale;
        bool usable;
    } cases[] = {
        {0, 1, true},          {-0.5, 1, true},        {2147483.647, 1, true}, {2147483.648, 1, false},
        {-2147483647, 1000, true}, {-2147483648, 1000, false},
        {-7.2e17, 1000, false},  // ffmpeg's "no time" for a clip at a time base of 1/12800
        {kNan, 1, false},        {kInf, 1000, false},   {-kInf, 1, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(vornel_frei0r::UsableHostTime(c.time, c.timeScale), c.usable) << c.time << " / " << c.timeScale;
    }
    // Arrivals count from 0, so 2 is the third frame: 2 / 25 = 0.08 s when no rate is set.
    const FrameTime third = vornel_frei0r::FrameTimeOfArrival(2, std::nullopt);
    EXPECT_EQ(third.index, 2);
    EXPECT_EQ(third.seconds, 0.08) << "25 frames a second without a rate";
    // With a rate the fraction is used: 3 * 1001 / 30000 = 0.1001 s.
    EXPECT_EQ(vornel_frei0r::FrameTimeOfArrival(3, RateFraction{30000, 1001}).seconds, 3 * 1001 / 30000.0);
}

TEST(FrameClockTest, RatesBecomeTheFractionsOfVornelFps) {
    const auto fraction = [](double rate) {
        const auto f = RateFractionNear(rate);
        return std::to_string(f.numerator) + "/" + std::to_string(f.denominator);
    };
    EXPECT_EQ(fraction(25), "25/1");
    EXPECT_EQ(fraction(29.97), "30000/1001");
    EXPECT_EQ(fraction(29.97002997), "30000/1001");
    EXPECT_EQ(fraction(119.88), "120000/1001");
    EXPECT_EQ(fraction(30), "30/1");
    EXPECT_EQ(fraction(29.9), "299/10");
    EXPECT_EQ(fraction(12.5), "25/2");
    EXPECT_EQ(fraction(0.5), "1/2");
    EXPECT_EQ(fraction(1000), "1000/1");
    // A rate too small for the clock is raised to one frame in 1000000 seconds and not turned into
    // a numerator of 0.
    EXPECT_EQ(fraction(1e-9), "1/1000000") << "the smallest rate the clock counts";
}

}  // namespace
