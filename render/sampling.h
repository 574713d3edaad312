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

#include <algorithm>
#include <cstdint>

// Interpolated straight colour at a real-valued position. Positions are
// clamped into the frame first (NaN goes to the far edge), so edge pixels
// repeat beyond the frame and nothing outside the buffer is read.
template <class Sampler>
inline Float4 BilinearSample4(const Sampler& sampler, float px, float py) {
    const float wMax = static_cast<float>(sampler.width() - 1);
    const float hMax = static_cast<float>(sampler.height() - 1);
    float cx = px < wMax ? px : wMax;
    cx = cx > 0.0f ? cx : 0.0f;
    float cy = py < hMax ? py : hMax;
    cy = cy > 0.0f ? cy : 0.0f;
    // cx and cy are non-negative, so truncation rounds down. They are at most
    // the last column and row, except where a width or height beyond 2^24
    // rounds up when converted to float: the index is kept inside there too.
    const std::int64_t lastColumn = sampler.width() - 1;
    const std::int64_t lastRow = sampler.height() - 1;
    const auto ix = static_cast<std::int32_t>(std::min(static_cast<std::int64_t>(cx), lastColumn));
    const auto iy = static_cast<std::int32_t>(std::min(static_cast<std::int64_t>(cy), lastRow));
    const float fx = cx - static_cast<float>(ix);
    const float fy = cy - static_cast<float>(iy);

    // On the last column or row the sampler clamps ix + 1 or iy + 1 back, so
    // the edge pixel is read twice.
    Float4 t00, t10, t01, t11;
    sampler.SampleQuad(ix, iy, t00, t10, t01, t11);
    const Float4 top = (t10 - t00) * fx + t00;
    const Float4 bottom = (t11 - t01) * fx + t01;
    return (bottom - top) * fy + top;
}

template <class Sampler>
inline Rgb BilinearSample(const Sampler& sampler, float px, float py) {
    return ToRgb(BilinearSample4(sampler, px, py));
}

inline float Luma(const Rgb& c) { return (c.r * 0.299f + c.g * 0.587f) + c.b * 0.114f; }
inline float Luma(Float4 c) { return (c[0] * 0.299f + c[1] * 0.587f) + c[2] * 0.114f; }

// Average of a plus tap and a minus tap, written as a move from the minus tap.
inline Float4 AverageTaps(Float4 plus, Float4 minus) { return (plus - minus) * 0.5f + minus; }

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

    const Float4 base = BilinearSample4(sampler, sx, sy);
    const Float4 blurAvg = AverageTaps(BilinearSample4(sampler, sx + blurOffset, sy),
                                       BilinearSample4(sampler, sx - blurOffset, sy));
    const Float4 blurred = (blurAvg - base) * 0.65f + base;
    const Float4 chroma = AverageTaps(BilinearSample4(sampler, chromaCentre + bleedSpread, sy),
                                      BilinearSample4(sampler, chromaCentre - bleedSpread, sy));

    // Luminance from the blurred picture, colour difference from the shifted,
    // spread chroma sample, scaled by the saturation.
    const float yb = Luma(blurred);
    const float yc = Luma(chroma);
    const Float4 rec = (chroma - yc) * (params.saturation * 0.01f) + yb;

    const Float4 ghostTap = BilinearSample4(sampler, sx - wf * 0.009f, sy);
    composite = ToRgb(((ghostTap - rec) * params.ghost) * 0.002f + rec);

    const float glowDx = wf * 0.004f;
    const float glowDy = hf * 0.002f;
    glowSample = ToRgb(AverageTaps(BilinearSample4(sampler, sx + glowDx, sy + glowDy),
                                   BilinearSample4(sampler, sx - glowDx, sy - glowDy)));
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
