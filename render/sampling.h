// Where a pixel's picture comes from: screen coordinates bent by the tube's
// curvature, shifted by the row's displacement and the frame's vertical shake,
// and eight bilinear reads around that position (picture, blur, colour bleed,
// ghost and glow) recombined into the pixel's colour before glow and noise.
#pragma once

#include "render/colour.h"
#include "render/frame_access.h"
#include "render/frame_values.h"
#include "render/render_params.h"
#include "render/row_values.h"

#include <cstdint>

// Interpolated straight colour at a real-valued position. Positions are
// clamped into the frame first (NaN goes to the far edge), so edge pixels
// repeat beyond the frame and nothing outside the buffer is read.
template <class Sampler>
inline Rgb BilinearSample(const Sampler& sampler, float px, float py) {
    const float wMax = static_cast<float>(sampler.width() - 1);
    const float hMax = static_cast<float>(sampler.height() - 1);
    float cx = px < wMax ? px : wMax;
    cx = cx > 0.0f ? cx : 0.0f;
    float cy = py < hMax ? py : hMax;
    cy = cy > 0.0f ? cy : 0.0f;
    // cx and cy are non-negative and at most the frame's last column and row,
    // so truncation rounds down and stays inside the 32-bit range.
    const auto ix = static_cast<std::int32_t>(static_cast<std::int64_t>(cx));
    const auto iy = static_cast<std::int32_t>(static_cast<std::int64_t>(cy));
    const float fx = cx - static_cast<float>(ix);
    const float fy = cy - static_cast<float>(iy);

    const Rgba t00 = sampler.SampleUnpremultiplied(ix, iy);
    const Rgba t10 = sampler.SampleUnpremultiplied(ix + 1, iy);
    const Rgba t01 = sampler.SampleUnpremultiplied(ix, iy + 1);
    const Rgba t11 = sampler.SampleUnpremultiplied(ix + 1, iy + 1);

    auto lerp2 = [fx, fy](float c00, float c10, float c01, float c11) {
        const float top = (c10 - c00) * fx + c00;
        const float bottom = (c11 - c01) * fx + c01;
        return (bottom - top) * fy + top;
    };
    return {lerp2(t00.r, t10.r, t01.r, t11.r), lerp2(t00.g, t10.g, t01.g, t11.g),
            lerp2(t00.b, t10.b, t01.b, t11.b)};
}

inline float Luma(const Rgb& c) { return (c.r * 0.299f + c.g * 0.587f) + c.b * 0.114f; }

// Average of a plus tap and a minus tap, written as a move from the minus tap.
inline Rgb AverageTaps(const Rgb& plus, const Rgb& minus) {
    return {(plus.r - minus.r) * 0.5f + minus.r, (plus.g - minus.g) * 0.5f + minus.g,
            (plus.b - minus.b) * 0.5f + minus.b};
}

struct PixelGeometry {
    float nx;  // screen coordinate, -1 at the left edge to 1 at the right
    float ny;  // screen coordinate, -1 at the top edge to 1 at the bottom
    float sx;  // distorted sample position in input pixels
    float sy;
    bool outside;  // the sample position lies off the frame
};

struct PixelSample {
    PixelGeometry geometry;
    Rgb composite;   // straight colour after blur, bleed, chroma, saturation, ghost
    Rgb glowSample;  // straight colour of the two glow taps
};

// The screen position of pixel x on the row and where the curved, shifted
// picture samples it (steps that need no pixel read).
inline PixelGeometry ComputePixelGeometry(const FrameValues& frame, const RowValues& row,
                                          const RenderParams& params, std::int32_t x,
                                          std::int32_t width, std::int32_t height) {
    const float wf = static_cast<float>(width);
    const float hf = static_cast<float>(height);
    PixelGeometry g;
    const float q = (static_cast<float>(x) + 0.5f) / wf;
    g.nx = (q + q) - 1.0f;
    g.ny = (row.v + row.v) - 1.0f;
    const float k = params.curvature * 0.0015f;
    g.sx = (((((k * g.ny) * g.ny + 1.0f) * g.nx + 1.0f) * wf) * 0.5f - 0.5f) + row.rowShift;
    g.sy = (((((k * g.nx) * g.nx + 1.0f) * g.ny + 1.0f) * hf) * 0.5f - 0.5f) +
           ((frame.verticalJitterDraw * hf) * params.verticalJitter) * 0.00002f;
    g.outside = g.sx < -0.5f || g.sx > wf - 0.5f || g.sy < -0.5f || g.sy > hf - 0.5f;
    return g;
}

// The colours of a pixel from its eight taps around the sample position.
template <class Sampler>
inline void SampleColours(const Sampler& sampler, const RenderParams& params,
                          std::int32_t width, std::int32_t height, float sx, float sy,
                          Rgb& composite, Rgb& glowSample) {
    const float wf = static_cast<float>(width);
    const float hf = static_cast<float>(height);
    const float blurOffset = (params.horizontalBlur * 0.00008f) * wf;
    const float chromaCentre = sx - (wf * params.chromaShift) * 0.00008f;
    const float bleedSpread = (wf * params.colorBleed) * 0.00006f;

    const Rgb base = BilinearSample(sampler, sx, sy);
    const Rgb blurAvg = AverageTaps(BilinearSample(sampler, sx + blurOffset, sy),
                                    BilinearSample(sampler, sx - blurOffset, sy));
    const Rgb blurred = {(blurAvg.r - base.r) * 0.65f + base.r,
                         (blurAvg.g - base.g) * 0.65f + base.g,
                         (blurAvg.b - base.b) * 0.65f + base.b};
    const Rgb chroma = AverageTaps(BilinearSample(sampler, chromaCentre + bleedSpread, sy),
                                   BilinearSample(sampler, chromaCentre - bleedSpread, sy));

    // Luminance from the blurred picture, colour difference from the shifted,
    // spread chroma sample, scaled by the saturation.
    const float yb = Luma(blurred);
    const float yc = Luma(chroma);
    const float saturation = params.saturation * 0.01f;
    const Rgb rec = {(chroma.r - yc) * saturation + yb, (chroma.g - yc) * saturation + yb,
                     (chroma.b - yc) * saturation + yb};

    const Rgb ghostTap = BilinearSample(sampler, sx - wf * 0.009f, sy);
    composite = {((ghostTap.r - rec.r) * params.ghost) * 0.002f + rec.r,
                 ((ghostTap.g - rec.g) * params.ghost) * 0.002f + rec.g,
                 ((ghostTap.b - rec.b) * params.ghost) * 0.002f + rec.b};

    const float glowDx = wf * 0.004f;
    const float glowDy = hf * 0.002f;
    glowSample = AverageTaps(BilinearSample(sampler, sx + glowDx, sy + glowDy),
                             BilinearSample(sampler, sx - glowDx, sy - glowDy));
}

template <class Sampler>
inline PixelSample SamplePixel(const Sampler& sampler, const FrameValues& frame,
                               const RowValues& row, const RenderParams& params, std::int32_t x,
                               std::int32_t width, std::int32_t height) {
    PixelSample s;
    s.geometry = ComputePixelGeometry(frame, row, params, x, width, height);
    SampleColours(sampler, params, width, height, s.geometry.sx, s.geometry.sy, s.composite,
                  s.glowSample);
    return s;
}
