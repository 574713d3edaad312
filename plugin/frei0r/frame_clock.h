// Turns the time a frei0r host passes with a frame into the host time of the
// effect (current time, frame length and time scale, as PF_InData carries
// them), from which the render driver derives the frame's time and number.
//
// With a frame rate R the frame number is the time in seconds times R,
// rounded to the nearest whole number, and the frame's time is that frame's
// start; R becomes the fraction that `vornel render --fps` makes of it (29.97,
// 23.976, ... mean N*1000/1001, other rates count to six decimals), so the
// filter and `vornel render` of a clip of that rate give the same pixels.
// With R = 0 the time is counted in whole milliseconds, each its own frame
// number: distinct for any rate up to 1000 frames a second.
#pragma once

#include <cstdint>

namespace vornel_frei0r {

struct RateFraction {
    std::int64_t numerator = 0;  // frames per second = numerator / denominator
    std::int64_t denominator = 1;
};

struct EffectClock {
    std::int32_t current = 0;
    std::int32_t step = 1;
    std::uint32_t scale = 1000;
};

// `rate` above 0 and at most 1000.
RateFraction RateAsFraction(double rate);

// `hostTime` in units of 1/`timeScale` second; `rate` 0 or as above. Times
// that are not numbers count as 0; times beyond the clock's range stop at its
// ends.
EffectClock ClockForFrame(double hostTime, double timeScale, double rate);

}  // namespace vornel_frei0r
