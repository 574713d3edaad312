// The frame's time and number from the host's time fields. Double precision,
// so long clips keep full resolution before the per-frame reduction to float.
#pragma once

#include "plugin/host_api.h"

#include <cmath>
#include <cstdint>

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
