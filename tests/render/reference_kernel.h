// A plain, one-channel-at-a-time rendering of a frame, written straight from
// the formulas with no vector lanes, tables or skipped work. The production
// kernel must give exactly the same bytes; this guards its speed-ups.
#pragma once

#include "tests/hosts/frame_buffer.h"
#include "render/clamp_unit.h"
#include "render/frame_values.h"
#include "render/glow_noise_balance.h"
#include "render/hash.h"
#include "render/render_params.h"
#include "render/row_values.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace reference {

// Holds stored, premultiplied values as well as straight ones; which of the two depends on whether
// Read or Unpremultiplied made it.
struct Colour {
    float r, g, b, a;
};

// Brings a stored channel to the unit scale: 255 in 8 bits and 32768 in 16 bits both become 1, and
// 16384 in 16 bits becomes 0.5. Float values pass unclamped, so they may be negative, above 1 or
// NaN.
inline float Normalised(PixelFormatKind kind, double stored) {
    switch (kind) {
        case PixelFormatKind::ARGB8:
        case PixelFormatKind::BGRA8: return static_cast<float>(stored) / 255.0f;
        case PixelFormatKind::ARGB16: return static_cast<float>(stored) * (1.0f / 32768.0f);
        case PixelFormatKind::BGRA32F: return static_cast<float>(stored);
    }
    return 0;
}

inline Colour Read(const host::FrameBuffer& in, int x, int y) {
    const auto s = in.GetStored(x, y);
    return {Normalised(in.kind(), s[0]), Normalised(in.kind(), s[1]), Normalised(in.kind(), s[2]),
            Normalised(in.kind(), s[3])};
}

// Repeats the edge pixel for coordinates beyond the frame, then divides by alpha: a stored 0.25 at
// alpha 0.5 is a straight 0.5. Alpha of 1e-6 or less, or NaN, gives black instead of a huge or
// undefined quotient.
inline Colour Unpremultiplied(const host::FrameBuffer& in, int x, int y) {
    int xc = x < in.width() - 1 ? x : in.width() - 1;
    xc = xc > 0 ? xc : 0;
    int yc = y < in.height() - 1 ? y : in.height() - 1;
    yc = yc > 0 ? yc : 0;
    const Colour p = Read(in, xc, yc);
    if (p.a > 1e-6f) return {p.r / p.a, p.g / p.a, p.b / p.a, p.a};
    return {0, 0, 0, p.a};
}

// Clamps the position before the casts to int, since casting NaN or a huge float is undefined. NaN
// fails the first comparison and so lands on the far edge.
inline Rgb Bilinear(const host::FrameBuffer& in, float px, float py) {
    const float wMax = static_cast<float>(in.width() - 1);
    const float hMax = static_cast<float>(in.height() - 1);
    float cx = px < wMax ? px : wMax;
    cx = cx > 0 ? cx : 0;
    float cy = py < hMax ? py : hMax;
    cy = cy > 0 ? cy : 0;
    const int ix = static_cast<int>(cx);
    const int iy = static_cast<int>(cy);
    const float fx = cx - static_cast<float>(ix);
    const float fy = cy - static_cast<float>(iy);
    const Colour t00 = Unpremultiplied(in, ix, iy);
    const Colour t10 = Unpremultiplied(in, ix + 1, iy);
    const Colour t01 = Unpremultiplied(in, ix, iy + 1);
    const Colour t11 = Unpremultiplied(in, ix + 1, iy + 1);
    // Blends along x first, then y. With fx 0.25, fy 0.5, a top pair 0 and 1 and a bottom pair 1
    // and 1, top is 0.25, bottom is 1 and the result 0.625. Float rounding depends on the order of
    // operations, so rearranging this can change the output bytes.
    auto lerp = [&](float c00, float c10, float c01, float c11) {
        const float top = (c10 - c00) * fx + c00;
        const float bottom = (c11 - c01) * fx + c01;
        return (bottom - top) * fy + top;
    };
    return {lerp(t00.r, t10.r, t01.r, t11.r), lerp(t00.g, t10.g, t01.g, t11.g),
            lerp(t00.b, t10.b, t01.b, t11.b)};
}

inline Rgb Average(const Rgb& p, const Rgb& m) {
    return {(p.r - m.r) * 0.5f + m.r, (p.g - m.g) * 0.5f + m.g, (p.b - m.b) * 0.5f + m.b};
}

inline float LumaOf(const Rgb& c) { return (c.r * 0.299f + c.g * 0.587f) + c.b * 0.114f; }

// Adds a half and truncates, which rounds to nearest for values of zero or more: 0.5 in 8 bits is
// 127.5 + 0.5, so 128. Expects v already clamped to the unit range, and is not for the float
// format.
inline std::uint32_t Store(PixelFormatKind kind, float v) {
    const float scale = kind == PixelFormatKind::ARGB16 ? 32768.0f : 255.0f;
    return static_cast<std::uint32_t>(static_cast<std::int32_t>(v * scale + 0.5f));
}

inline void Write(host::FrameBuffer& out, int x, int y, float r, float g, float b, float a) {
    if (out.kind() == PixelFormatKind::BGRA32F) {
        out.SetStored(x, y, {r, g, b, a});
    } else {
        const PixelFormatKind k = out.kind();
        out.SetStored(x, y, {double(Store(k, r)), double(Store(k, g)), double(Store(k, b)), double(Store(k, a))});
    }
}

// Takes the size from the input, so the output must have the same size. Frame values are computed
// once, row values once per row, and everything else again for each pixel.
inline void Render(const host::FrameBuffer& in, host::FrameBuffer& out, const RenderParams& p,
                   double timeSeconds, std::int64_t frameIndex) {
    const int w = in.width();
    const int h = in.height();
    const float wf = static_cast<float>(w);
    const float hf = static_cast<float>(h);
    const FrameValues f = ComputeFrameValues(p, timeSeconds, frameIndex, w, h);
    // Fades the scanlines out when the frame has too few rows to show them: with 240 lines, 480
    // rows or more give 1, 360 rows give 0.5 and 240 or fewer give 0.
    const float lineFade = ClampUnit(hf / p.lineCount - 1.0f);
    const float dim = 1.0f - p.rgbMask * 0.004f;
    for (int y = 0; y < h; ++y) {
        const RowValues row = ComputeRowValues(f, p, y, w, h);
        for (int x = 0; x < w; ++x) {
            const Colour src = Read(in, x, y);
            // With no mix the effect adds nothing, so the source is written clamped and the
            // sampling is skipped.
            if (f.mix == 0.0f) {
                Write(out, x, y, ClampUnit(src.r), ClampUnit(src.g), ClampUnit(src.b), ClampUnit(src.a));
                continue;
            }
            // Geometry.
            const float q = (static_cast<float>(x) + 0.5f) / wf;
            // Positions run from -1 to 1 across the frame, taken at pixel centres: column 0 of 4
            // has q 0.125 and nx -0.75.
            const float nx = (q + q) - 1.0f;
            const float ny = (row.v + row.v) - 1.0f;
            const float k = p.curvature * 0.0015f;
            // Without curvature or shift this comes back to x: for nx -0.75 and width 4, 0.25 * 4
            // * 0.5 - 0.5 is 0. Curvature stretches nx more the further the row is from the
            // middle, which bows the picture.
            const float sx = (((((k * ny) * ny + 1.0f) * nx + 1.0f) * wf) * 0.5f - 0.5f) + row.rowShift;
            const float sy = (((((k * nx) * nx + 1.0f) * ny + 1.0f) * hf) * 0.5f - 0.5f) +
                             ((f.verticalJitterDraw * hf) * p.verticalJitter) * 0.00002f;
            // The picture reaches half a pixel beyond the outermost centres, and exactly on that
            // limit still counts as inside. A NaN position fails all four comparisons and is also
            // inside.
            const bool outside = sx < -0.5f || sx > wf - 0.5f || sy < -0.5f || sy > hf - 0.5f;
            // Taps, every one of them, outside or not.
            const float blurOffset = (p.horizontalBlur * 0.00008f) * wf;
            // Offsets scale with the width so that the look holds at other resolutions. At width
            // 1000 a shift of 100 moves the colour taps 8 pixels to the left.
            const float chromaCentre = sx - (wf * p.chromaShift) * 0.00008f;
            const float bleedSpread = (wf * p.colorBleed) * 0.00006f;
            const Rgb base = Bilinear(in, sx, sy);
            const Rgb blurAvg = Average(Bilinear(in, sx + blurOffset, sy), Bilinear(in, sx - blurOffset, sy));
            const Rgb blurred = {(blurAvg.r - base.r) * 0.65f + base.r, (blurAvg.g - base.g) * 0.65f + base.g,
                                 (blurAvg.b - base.b) * 0.65f + base.b};
            const Rgb chroma = Average(Bilinear(in, chromaCentre + bleedSpread, sy),
                                       Bilinear(in, chromaCentre - bleedSpread, sy));
            const float yb = LumaOf(blurred);
            const float yc = LumaOf(chroma);
            const float sat = p.saturation * 0.01f;
            // Brightness comes from the blurred taps and colour difference from the shifted chroma
            // taps. Saturation 0 leaves the luma yb in all three channels.
            const Rgb rec = {(chroma.r - yc) * sat + yb, (chroma.g - yc) * sat + yb, (chroma.b - yc) * sat + yb};
            const Rgb ghostTap = Bilinear(in, sx - wf * 0.009f, sy);
            const Rgb composite = {((ghostTap.r - rec.r) * p.ghost) * 0.002f + rec.r,
                                   ((ghostTap.g - rec.g) * p.ghost) * 0.002f + rec.g,
                                   ((ghostTap.b - rec.b) * p.ghost) * 0.002f + rec.b};
            const Rgb glowSample = Average(Bilinear(in, sx + wf * 0.004f, sy + hf * 0.002f),
                                           Bilinear(in, sx - wf * 0.004f, sy - hf * 0.002f));
            const std::uint32_t seed = PixelSeed(f.frameSeed, x, y, w);
            const Rgb balanced = ApplyGlowNoiseBalance(composite, glowSample, seed, row.inBand, row.damaged, ComputeBalanceFrameValues(p));
            // Display, per pixel as written (scan factor included).
            const float phase = (p.lineCount * row.v) * 6.2831855f;
            // The cosine peaks at the start of each line, where full scanlines and full fade leave
            // a factor of 0.5; half a line later the factor is back to 1.
            const float scan = 1.0f - (std::cos(phase) * 0.5f + 0.5f) * (lineFade * (p.scanlines * 0.005f));
            // Darkening grows with the squared distance from the centre, about 0.8 in a corner at
            // vignette 100. The cap of 0.9 keeps at least a tenth of the light.
            float r = ((nx * nx + ny * ny) * p.vignette) * 0.004f;
            r = r < 0.9f ? r : 0.9f;
            r = r > 0.0f ? r : 0.0f;
            const float vignetteFactor = 1.0f - r;
            // Columns take turns at keeping red, green or blue at full strength while the other
            // two are dimmed, to 0.6 at mask 100.
            const float mask[3] = {x % 3 == 0 ? 1.0f : dim, x % 3 == 1 ? 1.0f : dim, x % 3 == 2 ? 1.0f : dim};
            const float in3[3] = {balanced.r, balanced.g, balanced.b};
            const float s3[3] = {src.r, src.g, src.b};
            float o[3];
            for (int c = 0; c < 3; ++c) {
                // Contrast pivots on 0.5: with gain 1, contrast 160 and brightness -20, an input
                // of 0.75 becomes 0.9 and then 0.7.
                const float g = ((((in3[c] * f.gain) - 0.5f) * p.contrast) * 0.01f + 0.5f) + p.brightness * 0.01f;
                float d = ClampUnit(((g * scan) * vignetteFactor) * mask[c]);
                if (outside) d = 0.0f;
                // The result is premultiplied by the alpha of the source pixel at x, y, because
                // the source it is mixed with is stored premultiplied. Pixels outside are black
                // before this mix, so a partial mix still shows some source there.
                o[c] = ClampUnit(((d * src.a) - s3[c]) * f.mix + s3[c]);
            }
            Write(out, x, y, o[0], o[1], o[2], ClampUnit(src.a));
        }
    }
}

}  // namespace reference
