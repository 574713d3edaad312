#include "openfx/frame_clock.h"

#include "render/frame_rate.h"

#include <cmath>

FrameTime FrameTimeOfOfxTime(double time, double framesPerSecond) {
    constexpr double kDefaultRate = 24.0;
    constexpr double kLongestRate = 1000000.0;
    constexpr double kFarthestFrame = 2147483648.0;
    const double rate = framesPerSecond > 0 && framesPerSecond <= kLongestRate ? framesPerSecond : kDefaultRate;
    double frame = std::isfinite(time) ? time : 0.0;
    if (frame > kFarthestFrame) frame = kFarthestFrame;
    if (frame < -kFarthestFrame) frame = -kFarthestFrame;
    const RateFraction fraction = RateFractionNear(rate);
    // For a whole frame n, n*D is exact, so the seconds are FrameTimeAtRate's to the bit.
    return {frame * static_cast<double>(fraction.denominator) / static_cast<double>(fraction.numerator),
            static_cast<std::int64_t>(std::floor(frame))};
}
