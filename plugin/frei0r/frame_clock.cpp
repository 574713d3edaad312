/*
 * Rounds a host time to the nearest frame and expresses that frame's start in whole clock ticks.
 * RateAsFraction supplies the rate as a fraction; its numerator becomes the ticks per second and
 * its denominator the ticks per frame. Without a rate, ClockForFrame counts milliseconds instead.
 */
#include "plugin/frei0r/frame_clock.h"

#include "render/frame_rate.h"

#include <cmath>
#include <limits>
#include <numeric>

namespace vornel_frei0r {

RateFraction RateAsFraction(double rate) {
    if (const auto ntsc = NtscRateNear(rate)) return {ntsc->numerator, ntsc->denominator};
    constexpr std::int64_t kMillionth = 1000000;
    std::int64_t numerator = std::llround(rate * static_cast<double>(kMillionth));
    // A tiny rate rounds to 0, which would leave a clock with no ticks per second.
    if (numerator < 1) numerator = 1;
    // 12.5 arrives as 12500000/1000000 and leaves as 25/2.
    const std::int64_t divisor = std::gcd(numerator, kMillionth);
    return {numerator / divisor, kMillionth / divisor};
}

namespace {

// Nearest whole number, held inside the clock's signed 32-bit range.
std::int64_t RoundIntoRange(double value, std::int64_t limit) {
    if (std::isnan(value)) return 0;
    const double rounded = std::floor(value + 0.5);
    // Compared before the cast, because converting an out-of-range double to an integer is
    // undefined.
    if (rounded >= static_cast<double>(limit)) return limit;
    if (rounded <= static_cast<double>(-limit)) return -limit;
    return static_cast<std::int64_t>(rounded);
}

}  // namespace

EffectClock ClockForFrame(double hostTime, double timeScale, double rate) {
    constexpr std::int64_t kLimit = std::numeric_limits<std::int32_t>::max();
    const double seconds = std::isfinite(hostTime) ? hostTime / timeScale : 0.0;
    EffectClock clock;
    if (!(rate > 0)) {
        clock.current = static_cast<std::int32_t>(RoundIntoRange(seconds * 1000.0, kLimit));
        return clock;
    }
    const RateFraction fraction = RateAsFraction(rate);
    // Frame k starts at k * denominator / numerator seconds, as `vornel render` times it.
    const std::int64_t frame = RoundIntoRange(seconds * static_cast<double>(fraction.numerator) /
                                                  static_cast<double>(fraction.denominator),
                                              kLimit / fraction.denominator);
    // Fits 32 bits because the frame was capped at kLimit / denominator: with 1001 that is
    // 2145338, giving at most 2147483338.
    clock.current = static_cast<std::int32_t>(frame * fraction.denominator);
    clock.step = static_cast<std::int32_t>(fraction.denominator);
    clock.scale = static_cast<std::uint32_t>(fraction.numerator);
    return clock;
}

}  // namespace vornel_frei0r
