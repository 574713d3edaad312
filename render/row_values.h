// Values computed at the start of every row: its normalised position, its
// random draw, its horizontal displacement (top warp, wave, jitter and the
// bottom band's shake) and whether it lies in the noise band or a damage streak.
#pragma once

#include "render/frame_values.h"
#include "render/hash.h"
#include "render/render_params.h"

#include <cmath>
#include <cstdint>

struct RowValues {
    float v;         // normalised row centre, (0, 1)
    float rowNoise;  // [-1, 1]
    float rowShift;  // pixels; positive samples further right
    bool inBand;
    bool damaged;
};

inline constexpr std::uint32_t kDamageKeyOffset = 137;

inline RowValues ComputeRowValues(const FrameValues& frame, const RenderParams& params,
                                  std::int32_t y, std::int32_t width, std::int32_t height) {
    const float wf = static_cast<float>(width);
    const float hf = static_cast<float>(height);
    RowValues row;
    row.v = (static_cast<float>(y) + 0.5f) / hf;

    // Rows are keyed by their position on a 1080-line (and 540-line) raster, so
    // the pattern scales with the picture instead of depending on its height.
    const std::uint32_t rowIndex1080 = FloatToKey(row.v * 1080.0f);
    const std::uint32_t rowIndex540 = FloatToKey(row.v * 540.0f);
    row.rowNoise = RandomSigned(HashU32(rowIndex1080) ^ frame.frameSeed);

    const float warp = (std::exp(-row.v * 28.0f) * ((wf * params.topWarp) * 0.00025f)) *
                       std::sin(row.v * 17.0f + frame.warpPhase);
    const float waveTerm = (std::sin(row.v * 24.0f + frame.wavePhase) * params.wave) * 0.00005f;
    const float jitterTerm = (row.rowNoise * params.horizontalJitter) * 0.000025f;
    row.rowShift = warp + (waveTerm + jitterTerm) * wf;

    const float damageDraw = RandomSigned(HashU32(rowIndex540) + kDamageKeyOffset + frame.frameSeed);
    const float threshold = 1.0f - params.tapeDamage * 0.0008f;
    row.damaged = damageDraw > threshold;

    const float bandH = params.bottomBandHeight * 0.01f;
    if (bandH > 0.0f) {
        const float bandTop = 1.0f - ((std::sin(frame.bandPhase) * 0.25f + 0.75f) * bandH);
        row.inBand = row.v > bandTop;
    } else {
        row.inBand = false;
    }
    if (row.inBand) {
        row.rowShift = row.rowShift + ((wf * row.rowNoise) * params.bottomNoise) * 0.0005f;
    }
    return row;
}
