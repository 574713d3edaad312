/*
 * Turns either a host's time or a count of arrived frames into a whole frame number, which
 * FrameTimeAtRate then takes together with the rate as a fraction. UsableHostTime tells whether a
 * time is worth converting; FrameTimeForHost still copes with one that is not, by counting it as 0
 * or stopping at the range's end.
 */
#include "frei0r/frame_clock.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace vornel_frei0r {

namespace {

// Nearest whole number, held inside [-limit, limit].
std::int64_t RoundIntoRange(double value, std::int64_t limit) {
    if (std::isnan(value)) return 0;
    const double rounded = std::floor(value + 0.5);
    // The limits are tested on doubles before the cast, since casting a double that int64 cannot
    // hold is undefined; infinities stop here too.
    if (rounded >= static_cast<double>(limit)) return limit;
    if (rounded <= static_cast<double>(-limit)) return -limit;
    return static_cast<std::int64_t>(rounded);
}

}  // namespace

bool UsableHostTime(double hostTime, double timeScale) {
    constexpr double kLimitMilliseconds = std::numeric_limits<std::int32_t>::max();
    return std::isfinite(hostTime) && std::fabs(hostTime / timeScale * 1000.0) <= kLimitMilliseconds;
}

FrameTime FrameTimeOfArrival(std::int64_t arrival, const std::optional<RateFraction>& rate) {
    return FrameTimeAtRate(arrival, rate.value_or(RateFraction{25, 1}));
}

FrameTime FrameTimeForHost(double hostTime, double timeScale, const std::optional<RateFraction>& rate) {
    constexpr std::int64_t kLimit = std::numeric_limits<std::int32_t>::max();
    const double seconds = std::isfinite(hostTime) ? hostTime / timeScale : 0.0;
    if (!rate) {
        const std::int64_t milliseconds = RoundIntoRange(seconds * 1000.0, kLimit);
        return FrameTimeAtRate(milliseconds, {1000, 1});
    }
    // Dividing the limit by the denominator keeps frame * denominator within 32 bits: at
    // 30000/1001 the last frame is 2147483647 / 1001 = 2145338.
    const RateFraction fraction = *rate;
    // Frame k starts at k * denominator / numerator seconds, as `vornel render` times it.
    const std::int64_t frame = RoundIntoRange(
        seconds * static_cast<double>(fraction.numerator) / static_cast<double>(fraction.denominator),
        kLimit / fraction.denominator);
    return FrameTimeAtRate(frame, fraction);
}

}  // namespace vornel_frei0r
