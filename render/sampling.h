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

// The four taps one bilinear read used last. The same read for the next
// pixel of a row usually lands on the same quad or one column to the right,
// and then only the new column is loaded: the values are the sampler's own,
// so reusing them changes nothing but the work.
struct TapQuadCache {
    std::int32_t ix = 0;
    std::int32_t iy = -1;  // no row yet
    Float4 t00{}, t10{}, t01{}, t11{};

    template <class Sampler>
    void Fetch(const Sampler& sampler, std::int32_t x, std::int32_t y) {
        if (y == iy && x == ix) return;
        if (y == iy && x == ix + 1) {
            t00 = t10;
            t01 = t11;
            sampler.SampleColumnPair(x + 1, y, t10, t11);
        } else {
            sampler.SampleQuad(x, y, t00, t10, t01, t11);
        }
        ix = x;
        iy = y;
    }
};

// One cache for each of the eight reads of a pixel, kept for one row.
struct PixelTapCaches {
    TapQuadCache base, blurPlus, blurMinus, chromaPlus, chromaMinus, ghost, glowPlus, glowMinus;
};

// Interpolated straight colour at a real-valued position. Positions are
// clamped into the frame first (NaN goes to the far edge), so edge pixels
// repeat beyond the frame and nothing outside the buffer is read.
template <class Sampler>
inline Float4 BilinearSample4(const Sampler& sampler, float px, float py, TapQuadCache& quad) {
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
    quad.Fetch(sampler, ix, iy);
    const Float4 top = (quad.t10 - quad.t00) * fx + quad.t00;
    const Float4 bottom = (quad.t11 - quad.t01) * fx + quad.t01;
    return (bottom - top) * fy + top;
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

// What the geometry and the taps read of the frame: sizes, the curvature,
// the frame's vertical shake and the offsets of the taps, each worked out
// once per frame in the grouping its stage writes.
struct SamplingFrameValues {
    float wf;             // frame width and height as floats
    float hf;
    float k;              // curvature
    float verticalShake;  // pixels, the same for every row
    float blurOffset;     // horizontal blur taps, either side
    float chromaOffset;   // chroma centre, left of the sample position
    float bleedSpread;    // chroma taps, either side of their centre
    float ghostOffset;    // ghost tap, left of the sample position
    float glowDx;         // glow taps, diagonally either side
    float glowDy;
    float saturation;     // scale of the colour difference
    float ghost;          // ghost slider
};

inline SamplingFrameValues ComputeSamplingFrameValues(const FrameValues& frame,
                                                      const RenderParams& params,
                                                      std::int32_t width, std::int32_t height) {
    const float wf = static_cast<float>(width);
    const float hf = static_cast<float>(height);
    return {wf,
            hf,
            params.curvature * 0.0015f,
            ((frame.verticalJitterDraw * hf) * params.verticalJitter) * 0.00002f,
            (params.horizontalBlur * 0.00008f) * wf,
            (wf * params.chromaShift) * 0.00008f,
            (wf * params.colorBleed) * 0.00006f,
            wf * 0.009f,
            wf * 0.004f,
            hf * 0.002f,
            params.saturation * 0.01f,
            params.ghost};
}

// The screen position of pixel x on the row and where the curved, shifted
// picture samples it (steps that need no pixel read).
inline PixelGeometry ComputePixelGeometry(const SamplingFrameValues& s, const RowValues& row,
                                          std::int32_t x) {
    PixelGeometry g;
    const float q = (static_cast<float>(x) + 0.5f) / s.wf;
    g.nx = (q + q) - 1.0f;
    g.ny = (row.v + row.v) - 1.0f;
    g.sx = (((((s.k * g.ny) * g.ny + 1.0f) * g.nx + 1.0f) * s.wf) * 0.5f - 0.5f) + row.rowShift;
    g.sy = (((((s.k * g.nx) * g.nx + 1.0f) * g.ny + 1.0f) * s.hf) * 0.5f - 0.5f) + s.verticalShake;
    g.outside = g.sx < -0.5f || g.sx > s.wf - 0.5f || g.sy < -0.5f || g.sy > s.hf - 0.5f;
    return g;
}

// The colours of a pixel from its eight taps around the sample position.
// `caches` carries each read's last quad from the previous pixel of the row.
template <class Sampler>
inline void SampleColours(const Sampler& sampler, const SamplingFrameValues& s, float sx,
                          float sy, PixelTapCaches& caches, Rgb& composite, Rgb& glowSample) {
    const float chromaCentre = sx - s.chromaOffset;

    const Float4 base = BilinearSample4(sampler, sx, sy, caches.base);
    const Float4 blurAvg = AverageTaps(BilinearSample4(sampler, sx + s.blurOffset, sy, caches.blurPlus),
                                       BilinearSample4(sampler, sx - s.blurOffset, sy, caches.blurMinus));
    const Float4 blurred = (blurAvg - base) * 0.65f + base;
    const Float4 chroma =
        AverageTaps(BilinearSample4(sampler, chromaCentre + s.bleedSpread, sy, caches.chromaPlus),
                    BilinearSample4(sampler, chromaCentre - s.bleedSpread, sy, caches.chromaMinus));

    // Luminance from the blurred picture, colour difference from the shifted,
    // spread chroma sample, scaled by the saturation.
    const float yb = Luma(blurred);
    const float yc = Luma(chroma);
    const Float4 rec = (chroma - yc) * s.saturation + yb;

    const Float4 ghostTap = BilinearSample4(sampler, sx - s.ghostOffset, sy, caches.ghost);
    composite = ToRgb(((ghostTap - rec) * s.ghost) * 0.002f + rec);

    glowSample = ToRgb(AverageTaps(BilinearSample4(sampler, sx + s.glowDx, sy + s.glowDy, caches.glowPlus),
                                   BilinearSample4(sampler, sx - s.glowDx, sy - s.glowDy, caches.glowMinus)));
}
