// Where the eight reads of a step land: each position clamped into the
// frame, its two columns or rows and the fraction between them, as
// sampling.h works them out for one pixel; and which reads share their rows.
//
// Part of the vector row kernel (wide_row.h): every function is a template on
// the path tag, and nothing here includes a header with inline functions of
// its own, so the code built for AVX2 and AVX-512 keeps names of its own.
#pragma once

#include "render/kernel_context.h"
#include "render/wide_lanes.h"

#include <cstdint>

namespace wide_row {

enum Tap { kBase, kBlurPlus, kBlurMinus, kChromaPlus, kChromaMinus, kGhost, kGlowPlus, kGlowMinus, kTapCount };

// The reads at one vertical position: the six of the picture, the glow's
// upper and its lower one.
enum TapRows { kPictureRows, kGlowPlusRows, kGlowMinusRows, kTapRowsCount };
inline constexpr int kTapRowsOf[kTapCount] = {kPictureRows, kPictureRows, kPictureRows, kPictureRows,
                                              kPictureRows, kPictureRows, kGlowPlusRows, kGlowMinusRows};

// A clamped, non-negative position truncated to its index, at most `last`:
// the value the 64-bit truncation and minimum of the single-pixel read give,
// also for positions at or beyond 2^31 that a 32-bit conversion cannot hold.
template <class Path, bool Compact>
inline IntLanes<Path> IndexOf(FloatLanes<Path> c, std::int32_t last) {
    // In a compact frame, c lies in [0, last] and last is exact as a float:
    // the truncation alone is the index.
    if constexpr (Compact) return TruncateToInt<Path>(c);
    constexpr float kBelowTwoTo31 = 2147483520.0f;  // largest float below 2^31
    const FloatLanes<Path> capped = LowerOr<Path>(c, Splat<Path>(kBelowTwoTo31));
    const IntLanes<Path> lastLanes = SplatInt<Path>(last);
    IntLanes<Path> i = TruncateToInt<Path>(capped);
    i = i < lastLanes ? i : lastLanes;
    return c >= 2147483648.0f ? lastLanes : i;
}

// The two indices either side of a position along one axis and the fraction
// between them. The position is clamped into [0, max] first (NaN goes to max).
template <class Path>
struct AxisTaps {
    IntLanes<Path> i0;
    IntLanes<Path> i1;  // i0 + 1, clamped back on the last column or row
    FloatLanes<Path> f;
    std::int32_t first;  // lane 0's i0, as a number of its own: a read's addresses start from it
};

template <class Path, bool Compact>
inline AxisTaps<Path> Axis(FloatLanes<Path> p, float max, std::int32_t last) {
    const FloatLanes<Path> c = HigherOr<Path>(LowerOr<Path>(p, Splat<Path>(max)), Splat<Path>(0.0f));
    AxisTaps<Path> t;
    t.i0 = IndexOf<Path, Compact>(c, last);
    t.f = c - ToFloat<Path>(t.i0);
    const IntLanes<Path> next = t.i0 + 1;
    const IntLanes<Path> lastLanes = SplatInt<Path>(last);
    t.i1 = next < lastLanes ? next : lastLanes;
    t.first = t.i0[0];
    return t;
}

// Lane i on column first + i: the reads' common pattern.
template <class Path>
inline bool LanesOnConsecutiveColumns(const AxisTaps<Path>& x) {
    return EqualLanes<Path>(x.i0 - LaneIndex<Path>(), SplatInt<Path>(x.first));
}

// The left column of a read's lanes and the fraction towards the next one.
template <class Path>
struct ColumnTaps {
    IntLanes<Path> i0;
    FloatLanes<Path> f;
    // Lane 0's column, kept apart from the lanes: the second pass starts its
    // addresses from it without taking it out of a vector first.
    std::int32_t first;
};

// The two input rows a set of reads at one vertical position interpolates:
// their indices, and outside a compact frame also their byte offsets from the
// top row (in a compact frame those are worked out only where a read gathers).
// Set in place in the step that holds them (PlaceRows, FindSpanOfRows), and
// never copied: fields a read does not use are left unset.
template <class Path, bool Compact>
struct RowPair {
    IntLanes<Path> top;
    IntLanes<Path> bottom;
    std::int64_t top64[Compact ? 1 : Path::kWidth];
    std::int64_t bottom64[Compact ? 1 : Path::kWidth];
    FloatLanes<Path> fy;
    // Every lane reads the same two rows: the reads can then come from a few
    // plain loads of those rows instead of gathers.
    bool sameRows;
    // Where sameRows does not hold: the lanes' rows are three neighbouring
    // ones (a curved row crosses from one input row into the next within the
    // step). Set by FindSpanOfRows, for the reads of the picture only, as are
    // firstRow and lastRow.
    bool neighbouringRows;
    std::int32_t topRow;  // lane 0's rows
    std::int32_t bottomRow;
    // The highest and the lowest row any lane reads, where sameRows or
    // neighbouringRows holds.
    std::int32_t firstRow;
    std::int32_t lastRow;
};

template <class Path, bool Compact>
inline void PlaceRows(const KernelFrameContext& f, FloatLanes<Path> py, RowPair<Path, Compact>& rows) {
    const AxisTaps<Path> t = Axis<Path, Compact>(py, f.hMax, f.height - 1);
    rows.top = t.i0;
    rows.bottom = t.i1;
    if constexpr (!Compact) {
        for (int i = 0; i < Path::kWidth; ++i) {
            rows.top64[i] = static_cast<std::int64_t>(t.i0[i]) * f.inputRowbytes;
            rows.bottom64[i] = static_cast<std::int64_t>(t.i1[i]) * f.inputRowbytes;
        }
    }
    rows.sameRows = EqualLanes<Path>(t.i0, SplatInt<Path>(t.i0[0]));
    rows.topRow = t.i0[0];
    rows.bottomRow = t.i1[0];
    rows.fy = t.f;
}

// Lanes on two neighbouring top rows, which few steps have: kept out of the
// row loop, so that the loop keeps no registers for it.
template <class Path, bool Compact>
[[gnu::noinline]] bool FindSpanOfNeighbouringRows(RowPair<Path, Compact>& rows, std::int32_t height) {
    // Lane 0 on the upper of the two rows or on the lower one.
    const IntLanes<Path> fromLaneZero = rows.top - SplatInt<Path>(rows.topRow);
    const bool down = NoBitsSet<Path>(fromLaneZero, ~1);
    const bool up = !down && NoBitsSet<Path>(fromLaneZero + 1, ~1);
    rows.neighbouringRows = down || up;
    rows.firstRow = up ? rows.topRow - 1 : rows.topRow;
    const std::int32_t belowSecond = rows.firstRow + 2;
    rows.lastRow = belowSecond < height - 1 ? belowSecond : height - 1;
    return rows.neighbouringRows;
}

// Sets the span of rows of reads whose lanes share their rows or lie on two
// neighbouring ones; true where they do.
template <class Path, bool Compact>
inline bool FindSpanOfRows(RowPair<Path, Compact>& rows, std::int32_t height) {
    if (rows.sameRows) {
        rows.firstRow = rows.topRow;
        rows.lastRow = rows.bottomRow;
        return true;
    }
    return FindSpanOfNeighbouringRows<Path, Compact>(rows, height);
}

}  // namespace wide_row
