// Converted rows. The reads of a chunk of a row land on a few input rows.
// Each of those is turned into straight colour once, over the columns the
// chunk reads, and a read whose lanes share their two rows takes its four
// pixels from there with plain loads. The converted values are those a read
// computes from the stored pixels, so only the work changes.
//
// Part of the vector row kernel (wide_row.h): every function is a template on
// the path tag, and nothing here includes a header with inline functions of
// its own, so the code built for AVX2 and AVX-512 keeps names of its own.
#pragma once

#include "render/kernel_context.h"
#include "render/pixel_format_kind.h"
#include "render/wide_lanes.h"
#include "render/wide_pixels.h"
#include "render/wide_reads.h"
#include "render/wide_taps.h"

#include <immintrin.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace wide_row {

inline constexpr int kChunkPixels = 64;  // pixels of a row per chunk
inline constexpr int kRowSlots = 6;      // converted rows per chunk
inline constexpr int kSlotColumns = 128;  // columns of a converted row
static_assert(kSlotColumns % 16 == 0, "rows are converted a whole step at a time");

// Input rows firstRow to firstRow + rows - 1, each over the columns
// firstColumn to firstColumn + columns - 1, in straight red, green and blue.
// A template on the path like everything here, so that its member functions
// compiled with AVX2 have names of their own.
template <class Path>
struct ConvertedRows {
    std::int32_t firstRow;
    std::int32_t rows;
    std::int32_t firstColumn;
    std::int32_t columns;
    // Each row of a plane starts on a 64-byte boundary, as sixteen-lane
    // reads load whole aligned registers of it.
    alignas(64) float plane[kRowSlots][3][kSlotColumns];

    // Column firstColumn of a converted row's red plane; columns of the other
    // channels follow at kSlotColumns steps.
    // The row must be among the converted ones, so its slot is not negative
    // and widens as an unsigned number for nothing.
    const float* Plane(std::int32_t row) const {
        return &plane[static_cast<std::uint32_t>(row - firstRow)][0][0];
    }
};

// Converts the columns of input row `row`; columns past the last one hold
// the last pixel, as the reads clamp their right neighbour to it.
template <class Path, PixelFormatKind Kind>
inline void ConvertRow(const KernelFrameContext& f, std::int32_t row, std::int32_t firstColumn, std::int32_t columns,
                       float (&plane)[3][kSlotColumns]) {
    const std::uint8_t* const sourceRow = f.input + static_cast<std::int64_t>(row) * f.inputRowbytes;
    for (std::int32_t i = 0; i < columns; i += Path::kWidth) {
        const Colour<Path> c = StraightColumns<Path, Kind>(sourceRow, firstColumn + i, f.width - 1);
        std::memcpy(&plane[0][i], &c.r, sizeof c.r);
        std::memcpy(&plane[1][i], &c.g, sizeof c.g);
        std::memcpy(&plane[2][i], &c.b, sizeof c.b);
    }
}

template <class Path>
inline FloatLanes<Path> LoadLanes(const float* at) {
    FloatLanes<Path> v;
    std::memcpy(&v, at, sizeof v);
    return v;
}

// Where the reads of a step lie in converted rows: the planes of their upper
// and of their lower row, and, where the lanes span two neighbouring top
// rows, those of the lanes on the second one. The same for all of a step's
// reads of the picture, so worked out once per step.
template <class Path, bool TwoRows>
struct ConvertedRowsOfRead {
    // Each lane's index less the column of its first pixel in the planes,
    // firstColumn + lane: a read's lanes then lie at column firstColumn plus
    // lane 0's offset, plus one in the lanes that skip a column.
    IntLanes<Path> laneColumns;
    std::int32_t firstColumn;  // the converted rows' first column
    std::size_t columns;       // how many columns the converted rows hold
    const float* top = nullptr;     // null: the reads do not come from converted rows
    const float* bottom = nullptr;
    const float* nextTop = nullptr;     // TwoRows only
    const float* nextBottom = nullptr;  // TwoRows only
    IntLanes<Path> onNext;    // TwoRows only: the lanes whose top row is the second
};

// A read from converted rows: lane i's left column is i0[0] + i, or one
// further where a curved or stretched row skips a column (sixteen lanes take
// any columns within the 32 around lane 0's). False where the columns do not
// follow that pattern. The rows must hold the columns from i0[0] to
// i0[0] + W + 1.
template <class Path, bool TwoRows>
inline bool BilinearFromConverted(const ConvertedRowsOfRead<Path, TwoRows>& rows, const ColumnTaps<Path>& x,
                                  FloatLanes<Path> fy, Colour<Path>& result) {
    const std::int32_t firstOffset = x.first - rows.firstColumn;
    // Not negative: the rows begin at or before the lowest column the step
    // reads. As an unsigned number it widens to a pointer's size for nothing.
    const std::size_t first = static_cast<std::uint32_t>(firstOffset);
#if defined(__AVX512F__)
    if constexpr (Path::kWidth == 16) {
        // Sixteen floats from an arbitrary column straddle two cache lines;
        // the two aligned registers around lane 0's column do not, and a
        // permute of the pair takes out every lane's pixel and its right
        // neighbour, wherever within those 32 columns the lanes lie. So
        // lanes on consecutive columns and lanes that skip one take the
        // same instructions, and the loop does not branch on which it is.
        const std::size_t base = first & ~std::size_t{15};
        const IntLanes<Path> left = x.i0 - SplatInt<Path>(x.first - static_cast<std::int32_t>(first & 15));
        const IntLanes<Path> right = left + 1;
        // Both indices of every lane in [0, 32), as unsigned numbers so that
        // negative ones fail too, and both registers among the converted
        // columns.
        if (!NoBitsSet<Path>(left | right, ~31) || base + 32 > rows.columns) [[unlikely]] return false;
        auto lanes = [](const float* row, IntLanes<Path> index) {
            return reinterpret_cast<FloatLanes<Path>>(_mm512_permutex2var_ps(
                _mm512_loadu_ps(row), reinterpret_cast<__m512i>(index), _mm512_loadu_ps(row + 16)));
        };
        auto aligned = [&](int p) {
            const float* const t = rows.top + base + p * kSlotColumns;
            const float* const b = rows.bottom + base + p * kSlotColumns;
            if constexpr (TwoRows) {
                // The lanes on the second row read the bottom row of the
                // others as their top one, and the row below as their bottom.
                const float* const nextBottom = rows.nextBottom + base + p * kSlotColumns;
                const FloatLanes<Path> middleLeft = lanes(b, left), middleRight = lanes(b, right);
                const IntLanes<Path> next = rows.onNext;
                return Interpolate<Path>(next ? middleLeft : lanes(t, left), next ? middleRight : lanes(t, right),
                                         next ? lanes(nextBottom, left) : middleLeft,
                                         next ? lanes(nextBottom, right) : middleRight, x.f, fy);
            } else {
                return Interpolate<Path>(lanes(t, left), lanes(t, right), lanes(b, left), lanes(b, right), x.f, fy);
            }
        };
        result = {aligned(0), aligned(1), aligned(2)};
        return true;
    }
#endif
    const IntLanes<Path> fromFirst = x.i0 - rows.laneColumns;
    const IntLanes<Path> firstLanes = SplatInt<Path>(firstOffset);
    const bool consecutive = EqualLanes<Path>(fromFirst, firstLanes);
    if constexpr (!TwoRows) {
        if (consecutive) [[likely]] {
            // The common case written out on its own: the compiler keeps it
            // tighter than the general one with the pattern known.
            const float* const t = rows.top + first;
            const float* const b = rows.bottom + first;
            auto plain = [&](int p) {
                return Interpolate<Path>(LoadLanes<Path>(t + p * kSlotColumns), LoadLanes<Path>(t + p * kSlotColumns + 1),
                                         LoadLanes<Path>(b + p * kSlotColumns), LoadLanes<Path>(b + p * kSlotColumns + 1),
                                         x.f, fy);
            };
            result = {plain(0), plain(1), plain(2)};
            return true;
        }
    }
    const IntLanes<Path> skip = fromFirst - firstLanes;
    if (!consecutive && !NoBitsSet<Path>(skip, ~1)) return false;
    const IntLanes<Path> further = skip != 0;

    // The pixels left and right of each lane in one row's plane, from the
    // second row's plane in the lanes on it.
    auto pair = [&](const float* plane, const float* nextPlane, FloatLanes<Path>& left, FloatLanes<Path>& right) {
        auto lanes = [&](int offset) {
            const FloatLanes<Path> v = LoadLanes<Path>(plane + first + offset);
            if constexpr (TwoRows) {
                return rows.onNext ? LoadLanes<Path>(nextPlane + first + offset) : v;
            } else {
                (void)nextPlane;
                return v;
            }
        };
        const FloatLanes<Path> a0 = lanes(0), a1 = lanes(1);
        if (consecutive) {
            left = a0;
            right = a1;
        } else {
            const FloatLanes<Path> a2 = lanes(2);
            left = further ? a1 : a0;
            right = further ? a2 : a1;
        }
    };
    auto channel = [&](int p) {
        const int plane = p * kSlotColumns;
        FloatLanes<Path> c00, c10, c01, c11;
        pair(rows.top + plane, TwoRows ? rows.nextTop + plane : nullptr, c00, c10);
        pair(rows.bottom + plane, TwoRows ? rows.nextBottom + plane : nullptr, c01, c11);
        return Interpolate<Path>(c00, c10, c01, c11, x.f, fy);
    };
    result = {channel(0), channel(1), channel(2)};
    return true;
}

// Where a step's reads of the picture lie in the converted rows, for reads
// whose lanes share their rows; top stays null where the rows do not hold
// them all.
template <class Path, bool Compact>
inline ConvertedRowsOfRead<Path, false> ConvertedRowsOfStep(const ConvertedRows<Path>& cache,
                                                            const RowPair<Path, Compact>& rows, bool converted) {
    ConvertedRowsOfRead<Path, false> held;
    held.laneColumns = LaneIndex<Path>() + cache.firstColumn;
    held.firstColumn = cache.firstColumn;
    held.columns = static_cast<std::uint32_t>(cache.columns);
    if (converted && rows.sameRows) {
        held.top = cache.Plane(rows.topRow);
        held.bottom = cache.Plane(rows.bottomRow);
    }
    return held;
}

// The same for lanes on two neighbouring rows, which few reads are: kept out
// of the row loop. The rows must be among the converted ones.
template <class Path, bool Compact>
[[gnu::noinline, gnu::flatten]] bool BilinearFromConvertedTwoRows(const ConvertedRows<Path>& cache,
                                                                  const RowPair<Path, Compact>& rows,
                                                                  const ColumnTaps<Path>& x, Colour<Path>& result) {
    ConvertedRowsOfRead<Path, true> held;
    held.laneColumns = LaneIndex<Path>() + cache.firstColumn;
    held.firstColumn = cache.firstColumn;
    held.columns = static_cast<std::uint32_t>(cache.columns);
    held.top = cache.Plane(rows.firstRow);
    held.bottom = cache.Plane(rows.firstRow + 1);
    held.nextTop = held.bottom;
    held.nextBottom = cache.Plane(rows.lastRow);
    held.onNext = rows.top != SplatInt<Path>(rows.firstRow);
    return BilinearFromConverted<Path, true>(held, x, rows.fy, result);
}

}  // namespace wide_row
