// The pixel loop of a row, several pixels per step: lane i of every vector
// holds pixel x0 + i, and each lane goes through exactly the single-precision
// operations, in exactly the order, that the stages write for one pixel
// (sampling.h, glow_noise_balance.h, display_composite.h, pixel_layouts.h).
// Vector lanes are IEEE operations one by one, contraction is off, so the
// bytes are those of the plain path (plain_kernel.h).
//
// Written once, compiled once per vector width in its own file. Every function
// here and in the wide_*.h headers is a template on the path tag (Sse2Lanes,
// Avx2Lanes, Avx512Lanes), so the code built with AVX2 or AVX-512 enabled has
// names of its own and no inline function of another file can be replaced by
// an AVX2 or AVX-512 copy when the program is linked. For the same reason
// these headers include nothing that defines inline functions of its own.
//
//   wide_lanes.h           lanes, masks, conversions, minimum and maximum
//   wide_pixels.h          stored pixels into lanes
//   wide_taps.h            where each read lands: columns, rows, fractions
//   wide_reads.h           bilinear reads of the stored pixels
//   wide_converted_rows.h  input rows converted once per chunk, and reads from them
//   wide_look.h            the look's formulas after the reads
//   wide_store.h           lanes into stored pixels
//   wide_row.h             the row: chunks, steps, and the order of it all
#pragma once

#include "render/kernel_context.h"
#include "render/pixel_format_kind.h"
#include "render/wide_converted_rows.h"
#include "render/wide_lanes.h"
#include "render/wide_look.h"
#include "render/wide_pixels.h"
#include "render/wide_reads.h"
#include "render/wide_store.h"
#include "render/wide_taps.h"

#include <cstdint>

namespace wide_row {

// A row goes through the look a chunk at a time: first the sample positions
// and the columns of the eight reads of every step, then the input rows the
// reads of the picture share, converted once, then each step's reads, glow,
// noise, balance and display.
template <class Path, PixelFormatKind Kind, bool Narrow>
[[gnu::flatten]] void RenderRow(const KernelFrameContext& f, const KernelRowContext& row) {
    using F = FloatLanes<Path>;
    using I = IntLanes<Path>;
    using U = UintLanes<Path>;
    constexpr int W = Path::kWidth;
    constexpr int kSteps = kChunkPixels / W;
    constexpr std::int64_t bpp = kBytesPerPixel<Kind>;

    const std::uint8_t* const sourceRow = f.input + static_cast<std::int64_t>(row.y) * f.inputRowbytes;
    std::uint8_t* const targetRow = f.output + static_cast<std::int64_t>(row.y) * f.outputRowbytes;
    const F zero = Splat<Path>(0.0f);
    const F one = Splat<Path>(1.0f);

    if (f.mix == 0.0f) {
        for (std::int32_t x0 = 0; x0 < f.width; x0 += W) {
            const int count = f.width - x0 < W ? f.width - x0 : W;
            const ColourAlpha<Path> src = LoadStep<Path, Kind>(sourceRow, x0, f.width);
            StorePixels<Path, Kind>(targetRow + static_cast<std::int64_t>(x0) * bpp, count,
                                    {ClampUnit<Path>(src.r), ClampUnit<Path>(src.g), ClampUnit<Path>(src.b),
                                     ClampUnit<Path>(src.a)});
        }
        return;
    }

    const U rowIndex = U{} + static_cast<std::uint32_t>(row.y) * static_cast<std::uint32_t>(f.width);

    // Column of lane 0 modulo 3, for the phosphor mask.
    I column3 = LaneIndex<Path>();
    for (int i = 0; i < W; ++i) column3[i] %= 3;

    struct Step {
        F nx;
        I outside;
        bool reads;  // some lane lies on the frame; a step made only of off-frame pixels reads nothing
        RowPair<Path, Narrow> rows[kTapRowsCount];
        ColumnTaps<Path> x[kTapCount];
        // Columns from the lowest first lane to two past the highest last
        // lane of the reads of the picture: what their converted reads load.
        std::int32_t firstColumn;
        std::int64_t lastColumn;  // 64 bits: two past the last column of the widest frame
    };
    Step steps[kSteps];
    ConvertedRows<Path> cache;

    for (std::int32_t chunk = 0; chunk < f.width; chunk += kChunkPixels) {
        const int pixels = f.width - chunk < kChunkPixels ? f.width - chunk : kChunkPixels;
        const int stepCount = (pixels + W - 1) / W;

        // Screen position, the curved, shifted sample position and the
        // columns and rows of the reads.
        std::int32_t lowRow = f.height, highRow = -1;
        I lowColumn = SplatInt<Path>(0x7FFFFFFF), highColumn = SplatInt<Path>(-1);
        for (int s = 0; s < stepCount; ++s) {
            Step& step = steps[s];
            const I xi = LaneIndex<Path>() + (chunk + s * W);
            const F q = (ToFloat<Path>(xi) + 0.5f) / f.wf;
            const F nx = (q + q) - 1.0f;
            const F sx = (((row.curveX * nx + 1.0f) * f.wf) * 0.5f - 0.5f) + row.rowShift;
            const F sy = (((((f.k * nx) * nx + 1.0f) * row.ny + 1.0f) * f.hf) * 0.5f - 0.5f) + f.verticalShake;
            step.nx = nx;
            step.outside = (sx < -0.5f) | (sx > f.wf - 0.5f) | (sy < -0.5f) | (sy > f.hf - 0.5f);
            step.reads = !AllLanes<Path>(step.outside);
            if (!step.reads) continue;

            step.rows[kPictureRows] = RowsAt<Path, Narrow>(f, sy);
            step.rows[kGlowPlusRows] = RowsAt<Path, Narrow>(f, sy + f.glowDy);
            step.rows[kGlowMinusRows] = RowsAt<Path, Narrow>(f, sy - f.glowDy);
            const F chromaCentre = sx - f.chromaOffset;
            const F at[kTapCount] = {sx,
                                     sx + f.blurOffset,
                                     sx - f.blurOffset,
                                     chromaCentre + f.bleedSpread,
                                     chromaCentre - f.bleedSpread,
                                     sx - f.ghostOffset,
                                     sx + f.glowDx,
                                     sx - f.glowDx};
            for (int t = 0; t < kTapCount; ++t) {
                const AxisTaps<Path> a = Axis<Path, Narrow>(at[t], f.wMax, f.width - 1);
                step.x[t] = {a.i0, a.f};
            }

            // The six reads of the picture share their rows and lie within a
            // few dozen columns of one another: where their lanes share the
            // rows, those are converted for them.
            auto lowest = [](I a, I b) { return a < b ? a : b; };
            auto highest = [](I a, I b) { return a > b ? a : b; };
            const I low = lowest(lowest(lowest(step.x[kBase].i0, step.x[kBlurPlus].i0),
                                        lowest(step.x[kBlurMinus].i0, step.x[kChromaPlus].i0)),
                                 lowest(step.x[kChromaMinus].i0, step.x[kGhost].i0));
            const I high = highest(highest(highest(step.x[kBase].i0, step.x[kBlurPlus].i0),
                                           highest(step.x[kBlurMinus].i0, step.x[kChromaPlus].i0)),
                                   highest(step.x[kChromaMinus].i0, step.x[kGhost].i0));
            step.firstColumn = low[0];
            step.lastColumn = static_cast<std::int64_t>(high[W - 1]) + 2;
            RowPair<Path, Narrow>& rows = step.rows[kPictureRows];
            FindSpanOfRows<Path, Narrow>(rows, f.height);
            if (rows.sameRows || rows.adjacentRows) {
                lowRow = rows.firstRow < lowRow ? rows.firstRow : lowRow;
                highRow = rows.lastRow > highRow ? rows.lastRow : highRow;
                lowColumn = lowest(lowColumn, low);
                highColumn = highest(highColumn, high);
            }
        }

        // The input rows the chunk reads, converted once over the columns it
        // reads, as far as the converted rows hold them.
        cache.firstRow = 0;
        cache.rows = 0;
        cache.firstColumn = 0;
        cache.columns = 0;
        if (highRow >= lowRow) {
            cache.firstRow = lowRow;
            cache.rows = highRow - lowRow + 1 < kRowSlots ? highRow - lowRow + 1 : kRowSlots;
            cache.firstColumn = lowColumn[0];
            const std::int64_t span = static_cast<std::int64_t>(highColumn[W - 1]) + 2 - lowColumn[0] + 1;
            cache.columns = span < kSlotColumns ? static_cast<std::int32_t>((span + W - 1) / W * W) : kSlotColumns;
            for (int k = 0; k < cache.rows; ++k) {
                ConvertRow<Path, Kind>(f, cache.firstRow + k, cache.firstColumn, cache.columns, cache.plane[k]);
            }
        }

        for (int s = 0; s < stepCount; ++s) {
            const Step& step = steps[s];
            const std::int32_t x0 = chunk + s * W;
            const int count = f.width - x0 < W ? f.width - x0 : W;
            const I xi = LaneIndex<Path>() + x0;
            const ColourAlpha<Path> src = LoadStep<Path, Kind>(sourceRow, x0, f.width);
            const F nx = step.nx;
            const I outside = step.outside;

            // Off-frame pixels are blacked out below, whatever their colour.
            Colour<Path> balanced = {zero, zero, zero};
            if (step.reads) {
                // The reads of the picture take their pixels from the
                // converted rows where those hold their rows and columns.
                const RowPair<Path, Narrow>& pictureRows = step.rows[kPictureRows];
                const bool converted = (pictureRows.sameRows || pictureRows.adjacentRows) &&
                                       pictureRows.firstRow >= cache.firstRow &&
                                       pictureRows.lastRow < cache.firstRow + cache.rows &&
                                       step.firstColumn >= cache.firstColumn &&
                                       step.lastColumn < static_cast<std::int64_t>(cache.firstColumn) + cache.columns;
                ConvertedRowsOfRead<Path, false> held;
                held.top = converted ? cache.ColumnZero(pictureRows.topRow) : 0;
                held.bottom = converted ? cache.ColumnZero(pictureRows.bottomRow) : 0;
                auto read = [&](Tap tap) {
                    const RowPair<Path, Narrow>& rows = step.rows[kTapRowsOf[tap]];
                    const ColumnTaps<Path>& x = step.x[tap];
                    Colour<Path> c;
                    if (kTapRowsOf[tap] == kPictureRows && converted) {
                        if (pictureRows.sameRows) {
                            if (BilinearFromConverted<Path, false>(cache.Values(), held, x, rows.fy, c)) return c;
                        } else {
                            // A colour of its own: the call takes its address, which would
                            // otherwise keep the common case's colour in memory.
                            Colour<Path> onTwoRows;
                            if (BilinearFromConvertedTwoRows<Path>(cache, pictureRows, x, onTwoRows)) {
                                return onTwoRows;
                            }
                        }
                    }
                    const IntLanes<Path> next = x.i0 + 1;
                    const IntLanes<Path> last = SplatInt<Path>(f.width - 1);
                    if (kTapRowsOf[tap] == kPictureRows) {
                        return BilinearOfStoredOutOfLine<Path, Kind, Narrow>(f, rows, {x.i0, next < last ? next : last, x.f});
                    }
                    return BilinearOfStored<Path, Kind, Narrow>(f, rows, {x.i0, next < last ? next : last, x.f});
                };
                const Colour<Path> base = read(kBase);
                const Colour<Path> blurAvg = AverageTaps<Path>(read(kBlurPlus), read(kBlurMinus));
                const Colour<Path> blurred = {(blurAvg.r - base.r) * 0.65f + base.r,
                                              (blurAvg.g - base.g) * 0.65f + base.g,
                                              (blurAvg.b - base.b) * 0.65f + base.b};
                const Colour<Path> chroma = AverageTaps<Path>(read(kChromaPlus), read(kChromaMinus));
                const F yb = Luma<Path>(blurred);
                const F yc = Luma<Path>(chroma);
                const Colour<Path> rec = {(chroma.r - yc) * f.saturation + yb, (chroma.g - yc) * f.saturation + yb,
                                          (chroma.b - yc) * f.saturation + yb};
                const Colour<Path> ghostTap = read(kGhost);
                const Colour<Path> composite = {((ghostTap.r - rec.r) * f.ghost) * 0.002f + rec.r,
                                                ((ghostTap.g - rec.g) * f.ghost) * 0.002f + rec.g,
                                                ((ghostTap.b - rec.b) * f.ghost) * 0.002f + rec.b};
                const Colour<Path> glowSample = AverageTaps<Path>(read(kGlowPlus), read(kGlowMinus));

                // Glow, noise and balance.
                const U pixelSeed = HashU32<Path>(rowIndex + reinterpret_cast<U>(xi)) ^ f.frameSeed;
                const F excess = Luma<Path>(glowSample) - 0.55f;
                const F glowStrength = (HigherOr<Path>(excess, zero) * f.glow) * 0.015f;
                F sharedNoise = (PixelNoise<Path>(pixelSeed, 0) * f.staticNoise) * 0.0025f;
                if (row.inBand) sharedNoise = sharedNoise + (PixelNoise<Path>(pixelSeed, 13) * f.bottomNoise) * 0.009f;
                if (row.damaged) sharedNoise = sharedNoise + (PixelNoise<Path>(pixelSeed, 19) * f.tapeDamage) * 0.008f;
                const F glowR = glowSample.r * glowStrength + composite.r;
                const F glowG = glowSample.g * glowStrength + composite.g;
                const F glowB = glowSample.b * glowStrength + composite.b;
                balanced.r = PixelNoise<Path>(pixelSeed, 1) * f.colourScale + sharedNoise + f.warm + f.tintRB + glowR;
                balanced.g = PixelNoise<Path>(pixelSeed, 2) * f.colourScale + sharedNoise - f.tintG + glowG;
                balanced.b = PixelNoise<Path>(pixelSeed, 3) * f.colourScale + sharedNoise - f.warm + f.tintRB + glowB;
            }

            // Display and composition.
            F vignette = ((nx * nx + row.nySquared) * f.vignette) * 0.004f;
            vignette = HigherOr<Path>(LowerOr<Path>(vignette, Splat<Path>(0.9f)), zero);
            const F vignetteFactor = 1.0f - vignette;
            const F dim = Splat<Path>(f.maskDim);
            const F maskR = column3 == 0 ? one : dim;
            const F maskG = column3 == 1 ? one : dim;
            const F maskB = column3 == 2 ? one : dim;

            auto display = [&](F c, F mask, F stored) {
                const F g = ((((c * f.gain) - 0.5f) * f.contrast) * 0.01f + 0.5f) + f.brightnessOffset;
                const F d = ((g * row.scanFactor) * vignetteFactor) * mask;
                const F shown = outside ? zero : ClampUnit<Path>(d);
                return ClampUnit<Path>(((shown * src.a) - stored) * f.mix + stored);
            };
            StorePixels<Path, Kind>(targetRow + static_cast<std::int64_t>(x0) * bpp, count,
                                    {display(balanced.r, maskR, src.r), display(balanced.g, maskG, src.g),
                                     display(balanced.b, maskB, src.b), ClampUnit<Path>(src.a)});

            column3 += W % 3;
            column3 = column3 >= 3 ? column3 - 3 : column3;
        }
    }
}

template <class Path, PixelFormatKind Kind>
void RenderRowOfFrame(const KernelFrameContext& frame, const KernelRowContext& row) {
    if (frame.compactFrame) {
        RenderRow<Path, Kind, true>(frame, row);
    } else {
        RenderRow<Path, Kind, false>(frame, row);
    }
}

template <class Path>
void RenderRowOfKind(PixelFormatKind kind, const KernelFrameContext& frame, const KernelRowContext& row) {
    switch (kind) {
        case PixelFormatKind::ARGB8: RenderRowOfFrame<Path, PixelFormatKind::ARGB8>(frame, row); return;
        case PixelFormatKind::ARGB16: RenderRowOfFrame<Path, PixelFormatKind::ARGB16>(frame, row); return;
        case PixelFormatKind::BGRA8: RenderRowOfFrame<Path, PixelFormatKind::BGRA8>(frame, row); return;
        case PixelFormatKind::BGRA32F: RenderRowOfFrame<Path, PixelFormatKind::BGRA32F>(frame, row); return;
    }
}

}  // namespace wide_row
