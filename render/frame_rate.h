// Frame rates as exact fractions, and the time of frame n at such a rate, the
// same in every host: After Effects renders frame n of a clip at N/D frames a
// second with a current time of n*D in units of 1/N second.
#pragma once

#include "render/frame_time.h"

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <numeric>
#include <optional>

struct RateFraction {
    std::int64_t numerator = 0;  // frames per second = numerator / denominator
    std::int64_t denominator = 1;
};

// 23.976, 29.97, 47.952, 59.94 and 119.88 are how people write the NTSC
// rates N*1000/1001: a rate within 0.005 of one of them means it.
inline std::optional<RateFraction> NtscRateNear(double framesPerSecond) {
    for (const std::int64_t n : {24, 30, 48, 60, 120}) {
        if (std::fabs(framesPerSecond - static_cast<double>(n) * 1000.0 / 1001.0) < 0.005) {
            return RateFraction{n * 1000, 1001};
        }
    }
    return std::nullopt;
}

// The fraction a host's rate in frames a second stands for: an NTSC rate as
// above, any other counted to millionths of a frame a second, as `vornel
// render --fps` counts it. `framesPerSecond` above 0 and finite.
inline RateFraction RateFractionNear(double framesPerSecond) {
    if (const auto ntsc = NtscRateNear(framesPerSecond)) return *ntsc;
    constexpr std::int64_t kMillionth = 1000000;
    std::int64_t numerator = std::llround(framesPerSecond * static_cast<double>(kMillionth));
    if (numerator < 1) numerator = 1;
    const std::int64_t divisor = std::gcd(numerator, kMillionth);
    return {numerator / divisor, kMillionth / divisor};
}

// Frame `frame` at `rate` (numerator and denominator above 0): its start in
// seconds, computed as the host clock computes it, and its number.
inline FrameTime FrameTimeAtRate(std::int64_t frame, RateFraction rate) {
    return {static_cast<double>(frame * rate.denominator) / static_cast<double>(rate.numerator), frame};
}
