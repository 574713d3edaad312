// Turns the time a frei0r host passes with a frame into the frame's time and
// number, as the render core takes them.
//
// With a frame rate R the frame number is the time in seconds times R,
// rounded to the nearest whole number, and the frame's time is that frame's
// start; R becomes the fraction that `vornel render --fps` makes of it
// (RateFractionNear: 29.97, 23.976, ... mean N*1000/1001, other rates count to
// six decimals), so the filter and `vornel render` of a clip of that rate give
// the same pixels.
// With R = 0 the time is counted in whole milliseconds, each its own frame
// number: distinct for any rate up to 1000 frames a second.
#pragma once

#include "render/frame_rate.h"
#include "render/frame_time.h"

#include <cstdint>
#include <optional>

namespace vornel_frei0r {

// A time the filter can use: a number no further from the start than the
// host clock's signed 32-bit range of milliseconds (about 24.8 days). ffmpeg
// passes its "no time" (about -9.2e18 time-base units) as such a value for
// every frame of some clips.
bool UsableHostTime(double hostTime, double timeScale);

// Frame `arrival` (counted from 0) at `rate`, or at 25 frames a second with
// no rate: the time of a frame whose host gave no usable time.
FrameTime FrameTimeOfArrival(std::int64_t arrival, const std::optional<RateFraction>& rate);

// `hostTime` in units of 1/`timeScale` second; no `rate` for the millisecond
// rule. Times that are not numbers count as 0; frame numbers stop at the ends
// of the host clock's signed 32-bit range, as `vornel render --time` does.
FrameTime FrameTimeForHost(double hostTime, double timeScale, const std::optional<RateFraction>& rate);

}  // namespace vornel_frei0r
