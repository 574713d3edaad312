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

// A step as the chunk's first pass leaves it for the second: where its
// pixels lie on the screen, and the rows and columns of its eight reads.
template <class Path, bool Compact>
struct Step {
    StepGeometry<Path> geometry;  // nx and outside only: the sample position is used up by the first pass
    bool reads;  // some lane lies on the frame; a step made only of off-frame pixels reads nothing
    RowPair<Path, Compact> rows[kTapRowsCount];
    ColumnTaps<Path> x[kTapCount];
    // Columns from the lowest first lane to two past the highest last lane
    // of the reads of the picture: what their converted reads load.
    std::int32_t firstColumn;
    std::int32_t lastLaneColumn;  // the highest last lane; the loads reach two past it
};

// The rows and columns the chunk's reads of the picture span, where their
// lanes share their rows or lie on two neighbouring ones: the lowest first
// lane and the highest last lane are all the converted rows need.
struct ChunkSpan {
    std::int32_t lowRow;
    std::int32_t highRow;  // below lowRow: no read to convert rows for
    std::int32_t firstColumn;
    std::int32_t lastLaneColumn;
};

// The positions of the step's reads: their rows, columns and fractions.
template <class Path, bool Compact>
inline void PlaceReads(const KernelFrameContext& f, Step<Path, Compact>& step,
                       FloatLanes<Path> sx, FloatLanes<Path> sy) {
    PlaceRows<Path, Compact>(f, sy, step.rows[kPictureRows]);
    PlaceRows<Path, Compact>(f, sy + f.glowDy, step.rows[kGlowPlusRows]);
    PlaceRows<Path, Compact>(f, sy - f.glowDy, step.rows[kGlowMinusRows]);
    FloatLanes<Path> at[kTapCount];
    TapPositions<Path>(f, sx, at);
    #pragma GCC unroll 8
    for (int t = 0; t < kTapCount; ++t) {
        const AxisTaps<Path> a = Axis<Path, Compact>(at[t], f.wMax, f.width - 1);
        step.x[t] = {a.i0, a.f, a.first};
    }
}

// The six reads of the picture share their rows and lie within a few dozen
// columns of one another: where their lanes share the rows, the chunk's span
// grows by those rows and columns.
template <class Path, bool Compact>
inline void AddPictureReadsToSpan(const KernelFrameContext& f, Step<Path, Compact>& step, ChunkSpan& span) {
    using I = IntLanes<Path>;
    auto lowest = [](I a, I b) { return a < b ? a : b; };
    auto highest = [](I a, I b) { return a > b ? a : b; };
    const I low = lowest(lowest(lowest(step.x[kBase].i0, step.x[kBlurPlus].i0),
                                lowest(step.x[kBlurMinus].i0, step.x[kChromaPlus].i0)),
                         lowest(step.x[kChromaMinus].i0, step.x[kGhost].i0));
    const I high = highest(highest(highest(step.x[kBase].i0, step.x[kBlurPlus].i0),
                                   highest(step.x[kBlurMinus].i0, step.x[kChromaPlus].i0)),
                           highest(step.x[kChromaMinus].i0, step.x[kGhost].i0));
    step.firstColumn = low[0];
    step.lastLaneColumn = high[Path::kWidth - 1];
    RowPair<Path, Compact>& rows = step.rows[kPictureRows];
    if (FindSpanOfRows<Path, Compact>(rows, f.height)) {
        span.lowRow = rows.firstRow < span.lowRow ? rows.firstRow : span.lowRow;
        span.highRow = rows.lastRow > span.highRow ? rows.lastRow : span.highRow;
        span.firstColumn = step.firstColumn < span.firstColumn ? step.firstColumn : span.firstColumn;
        span.lastLaneColumn = step.lastLaneColumn > span.lastLaneColumn ? step.lastLaneColumn : span.lastLaneColumn;
    }
}

// The chunk's first pass: where each step's pixels lie and the positions of
// their reads, and the span of the chunk's reads of the picture.
template <class Path, bool Compact>
inline ChunkSpan PlaceStepsOfChunk(const KernelFrameContext& frame, const KernelRowContext& rowOfFrame,
                                   std::int32_t chunk, int stepCount, Step<Path, Compact>* steps) {
    // Copies that the stores into the steps cannot alias, so that their
    // values stay in registers across the steps instead of being loaded
    // again after every store.
    const KernelFrameContext f = frame;
    const KernelRowContext row = rowOfFrame;
    ChunkSpan span = {f.height, -1, 0x7FFFFFFF, -1};
    for (int s = 0; s < stepCount; ++s) {
        Step<Path, Compact>& step = steps[s];
        const StepGeometry<Path> geometry = ComputeStepGeometry<Path>(f, row, chunk + s * Path::kWidth);
        step.geometry.nx = geometry.nx;
        step.geometry.outside = geometry.outside;
        step.reads = !AllLanes<Path>(geometry.outside);
        if (!step.reads) continue;
        PlaceReads<Path, Compact>(f, step, geometry.sx, geometry.sy);
        AddPictureReadsToSpan<Path, Compact>(f, step, span);
    }
    return span;
}

// The input rows the chunk reads, converted once over the columns it reads,
// as far as the converted rows hold them; none where no read shares rows.
// True where they hold the whole span.
template <class Path, PixelFormatKind Kind>
inline bool ConvertSpan(const KernelFrameContext& f, const ChunkSpan& span, ConvertedRows<Path>& cache) {
    constexpr int W = Path::kWidth;
    cache.firstRow = 0;
    cache.rows = 0;
    cache.firstColumn = 0;
    cache.columns = 0;
    if (span.highRow < span.lowRow) return true;
    const std::int32_t rows = span.highRow - span.lowRow + 1;
    const std::int64_t columns = static_cast<std::int64_t>(span.lastLaneColumn) + 2 - span.firstColumn + 1;
    cache.firstRow = span.lowRow;
    cache.rows = rows < kRowSlots ? rows : kRowSlots;
    cache.firstColumn = span.firstColumn;
    cache.columns = columns < kSlotColumns ? static_cast<std::int32_t>((columns + W - 1) / W * W) : kSlotColumns;
    for (int k = 0; k < cache.rows; ++k) {
        ConvertRow<Path, Kind>(f, cache.firstRow + k, cache.firstColumn, cache.columns, cache.plane[k]);
    }
    return rows <= kRowSlots && columns < kSlotColumns;
}

// Whether the converted rows hold every row and column the step's reads of
// the picture load. Where they hold the chunk's whole span, they hold those
// of every step whose lanes share their rows.
template <class Path, bool Compact>
inline bool ConvertedRowsHold(const ConvertedRows<Path>& cache, bool wholeSpan, const Step<Path, Compact>& step) {
    const RowPair<Path, Compact>& rows = step.rows[kPictureRows];
    if (!rows.sameRows && !rows.neighbouringRows) return false;
    return wholeSpan || (rows.firstRow >= cache.firstRow && rows.lastRow < cache.firstRow + cache.rows &&
                         step.firstColumn >= cache.firstColumn &&
                         static_cast<std::int64_t>(step.lastLaneColumn) + 2 <
                             static_cast<std::int64_t>(cache.firstColumn) + cache.columns);
}

// One read of a step: a read of the picture from the converted rows where
// they hold it and its lanes follow their pattern, any other from the stored
// pixels (the picture's rarely, out of the row loop).
template <class Path, PixelFormatKind Kind, bool Compact>
inline Colour<Path> ReadTap(const KernelFrameContext& f, const Step<Path, Compact>& step,
                            const ConvertedRows<Path>& cache, bool converted,
                            const ConvertedRowsOfRead<Path, false>& held, Tap tap) {
    const RowPair<Path, Compact>& rows = step.rows[kTapRowsOf[tap]];
    const ColumnTaps<Path>& x = step.x[tap];
    const bool picture = kTapRowsOf[tap] == kPictureRows;
    if (picture) {
        Colour<Path> c;
        if (held.top != nullptr) {
            if (BilinearFromConverted<Path, false>(held, x, rows.fy, c)) return c;
        } else if (converted && !rows.sameRows) {
            // A colour of its own: the call takes its address, which would
            // otherwise keep the common case's colour in memory.
            Colour<Path> onTwoRows;
            if (BilinearFromConvertedTwoRows<Path>(cache, rows, x, onTwoRows)) return onTwoRows;
        }
    }
    const IntLanes<Path> next = x.i0 + 1;
    const IntLanes<Path> last = SplatInt<Path>(f.width - 1);
    const AxisTaps<Path> columns = {x.i0, next < last ? next : last, x.f, x.first};
    if (picture) return BilinearOfStoredOutOfLine<Path, Kind, Compact>(f, rows, columns);
    return BilinearOfStored<Path, Kind, Compact>(f, rows, columns);
}

// The input row below the glow's lower read is one the next output row reads
// and none has read yet: asking for it now hides its way from memory. A
// prefetch changes no value and never faults.
template <class Path, PixelFormatKind Kind, bool Compact>
inline void PrefetchRowBelowGlow(const KernelFrameContext& f, const Step<Path, Compact>& step) {
    constexpr int kBytes = (Path::kWidth + 1) * kBytesPerPixel<Kind>;
    const std::int32_t below = step.rows[kGlowPlusRows].bottomRow + 1;
    const std::int32_t row = below < f.height ? below : f.height - 1;
    const std::uint8_t* const at = f.input + static_cast<std::int64_t>(row) * f.inputRowbytes +
                                   static_cast<std::int64_t>(step.x[kGlowPlus].first) * kBytesPerPixel<Kind>;
    #pragma GCC unroll 8
    for (int b = 0; b < kBytes; b += 64) __builtin_prefetch(at + b);
}

// The amount is 0: every pixel is the stored one, clamped.
template <class Path, PixelFormatKind Kind>
inline void CopyRowClamped(const KernelFrameContext& f, const std::uint8_t* sourceRow, std::uint8_t* targetRow) {
    constexpr int W = Path::kWidth;
    for (std::int32_t x0 = 0; x0 < f.width; x0 += W) {
        const int count = f.width - x0 < W ? f.width - x0 : W;
        const ColourAlpha<Path> src = LoadStep<Path, Kind>(sourceRow, x0, f.width);
        StorePixels<Path, Kind>(targetRow + static_cast<std::int64_t>(x0) * kBytesPerPixel<Kind>, count,
                                {ClampUnit<Path>(src.r), ClampUnit<Path>(src.g), ClampUnit<Path>(src.b),
                                 ClampUnit<Path>(src.a)});
    }
}

// A row goes through the look a chunk at a time: first the sample positions
// and the columns of the eight reads of every step, then the input rows the
// reads of the picture share, converted once, then each step's reads, glow,
// noise, balance and display.
template <class Path, PixelFormatKind Kind, bool Compact>
[[gnu::flatten]] void RenderRow(const KernelFrameContext& f, const KernelRowContext& row) {
    using I = IntLanes<Path>;
    using U = UintLanes<Path>;
    constexpr int W = Path::kWidth;
    constexpr int kSteps = kChunkPixels / W;

    const std::uint8_t* const sourceRow = f.input + static_cast<std::int64_t>(row.y) * f.inputRowbytes;
    std::uint8_t* const targetRow = f.output + static_cast<std::int64_t>(row.y) * f.outputRowbytes;
    if (f.mix == 0.0f) {
        CopyRowClamped<Path, Kind>(f, sourceRow, targetRow);
        return;
    }

    const U rowIndex = U{} + static_cast<std::uint32_t>(row.y) * static_cast<std::uint32_t>(f.width);
    // Column of each lane modulo 3, for the phosphor mask.
    I column3 = LaneIndex<Path>();
    for (int i = 0; i < W; ++i) column3[i] %= 3;

    Step<Path, Compact> steps[kSteps];
    ConvertedRows<Path> cache;
    for (std::int32_t chunk = 0; chunk < f.width; chunk += kChunkPixels) {
        const int pixels = f.width - chunk < kChunkPixels ? f.width - chunk : kChunkPixels;
        const int stepCount = (pixels + W - 1) / W;

        const ChunkSpan span = PlaceStepsOfChunk<Path, Compact>(f, row, chunk, stepCount, steps);
        const bool wholeSpan = ConvertSpan<Path, Kind>(f, span, cache);

        for (int s = 0; s < stepCount; ++s) {
            const Step<Path, Compact>& step = steps[s];
            const std::int32_t x0 = chunk + s * W;
            const int count = f.width - x0 < W ? f.width - x0 : W;
            const ColourAlpha<Path> src = LoadStep<Path, Kind>(sourceRow, x0, f.width);

            // Off-frame pixels are blacked out by the display, whatever their colour.
            Colour<Path> balanced = {Splat<Path>(0.0f), Splat<Path>(0.0f), Splat<Path>(0.0f)};
            if (step.reads) {
                PrefetchRowBelowGlow<Path, Kind, Compact>(f, step);
                const bool converted = ConvertedRowsHold<Path, Compact>(cache, wholeSpan, step);
                const ConvertedRowsOfRead<Path, false> held =
                    ConvertedRowsOfStep<Path, Compact>(cache, step.rows[kPictureRows], converted);
                auto read = [&](Tap tap) { return ReadTap<Path, Kind, Compact>(f, step, cache, converted, held, tap); };
                const U pixelSeed = HashU32<Path>(rowIndex + reinterpret_cast<U>(LaneIndex<Path>() + x0)) ^ f.frameSeed;
                const Colour<Path> noiseAndBalance = NoiseAndBalance<Path>(f, row, pixelSeed);
                Colour<Path> composite, glowSample;
                SampleColours<Path>(f, read, composite, glowSample);
                balanced = AddGlow<Path>(f, noiseAndBalance, composite, glowSample);
            }
            StorePixels<Path, Kind>(targetRow + static_cast<std::int64_t>(x0) * kBytesPerPixel<Kind>, count,
                                    ApplyDisplayAndComposite<Path>(f, row, balanced, step.geometry, column3, src));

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
    WithPixelFormat(kind, [&](auto format) { RenderRowOfFrame<Path, decltype(format)::kind>(frame, row); });
}

}  // namespace wide_row
