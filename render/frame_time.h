// The frame's time and number, which every host adapter hands the render
// core. Double precision, so long clips keep full resolution before the
// per-frame reduction to float.
#pragma once

#include "plugin/host_api.h"

#include <cmath>
#include <cstdint>

struct FrameTime {
    double seconds = 0.0;     // the frame's start, from the host's time origin
    std::int64_t index = 0;   // the frame's number, negative before the origin
};

inline double ComputeTimeSeconds(A_long current_time, A_u_long time_scale) {
    if (time_scale == 0) return 0.0;
    return static_cast<double>(current_time) / static_cast<double>(time_scale);
}

// Rounded towards minus infinity, so times before zero get negative numbers
// instead of sharing frame 0.
inline std::int64_t ComputeFrameIndex(A_long current_time, A_long time_step) {
    if (time_step == 0) return 0;
    return static_cast<std::int64_t>(
        std::floor(static_cast<double>(current_time) / static_cast<double>(time_step)));
}

// After Effects' and Premiere Pro's clock: a current time and a frame length
// in units of 1/time_scale second.
inline FrameTime FrameTimeOfHostClock(A_long current_time, A_long time_step, A_u_long time_scale) {
    return {ComputeTimeSeconds(current_time, time_scale), ComputeFrameIndex(current_time, time_step)};
}
