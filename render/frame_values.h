// Values computed once per frame, before the first row: the effect amount, the
// time phases of the rolling distortions, the frame's random seed and the
// exposure-and-flicker gain.
#pragma once

#include "render/clamp_unit.h"
#include "render/hash.h"
#include "render/render_params.h"

#include <cmath>
#include <cstdint>

struct FrameValues {
    float mix;                 // effect amount as a fraction, [0, 1]
    float timeWrapped;         // seconds, reduced modulo one hour
    float warpPhase;
    float wavePhase;
    float bandPhase;
    std::uint32_t frameSeed;
    float verticalJitterDraw;  // [-1, 1], shakes the whole frame vertically
    float gain;                // 2^EV times the flicker factor
};

// Offsets of the frame-scoped random keys.
inline constexpr std::uint32_t kFlickerKeyOffset = 7;
inline constexpr std::uint32_t kVerticalJitterKeyOffset = 8;

inline FrameValues ComputeFrameValues(const RenderParams& params, double timeSeconds, std::int64_t frameIndex) {
    FrameValues f;
    f.mix = ClampUnit(params.amount * 0.01f);
    // Reduced in double precision first so that the float phases keep their
    // resolution however long the clip runs; the motion repeats every hour.
    f.timeWrapped = static_cast<float>(std::fmod(timeSeconds, 3600.0));
    f.warpPhase = f.timeWrapped * 3.1f;
    f.wavePhase = f.timeWrapped * 2.8f;
    f.bandPhase = f.timeWrapped * 6.0f;
    f.frameSeed = FrameSeed(params.seed, frameIndex);
    const float flickerDraw = RandomSigned(f.frameSeed + kFlickerKeyOffset);
    f.verticalJitterDraw = RandomSigned(f.frameSeed + kVerticalJitterKeyOffset);
    f.gain = ((flickerDraw * params.flicker) * 0.0015f + 1.0f) * std::exp2(params.exposureEv);
    return f;
}
