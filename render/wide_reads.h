// Bilinear reads of the stored pixels: the four pixels of every lane, made
// straight and interpolated as sampling.h does for one pixel. Where the lanes
// share their rows, plain loads and permutes of those rows take the place of
// gathers; the pixels, and so the values, are the same.
//
// Part of the vector row kernel (wide_row.h): every function is a template on
// the path tag, and nothing here includes a header with inline functions of
// its own, so the code built for AVX2 and AVX-512 keeps names of its own.
#pragma once

#include "render/kernel_context.h"
#include "render/pixel_format_kind.h"
#include "render/wide_lanes.h"
#include "render/wide_pixels.h"
#include "render/wide_taps.h"

#include <immintrin.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace wide_row {

template <class Path>
inline FloatLanes<Path> Interpolate(FloatLanes<Path> c00, FloatLanes<Path> c10, FloatLanes<Path> c01,
                                    FloatLanes<Path> c11, FloatLanes<Path> fx, FloatLanes<Path> fy) {
    const FloatLanes<Path> top = (c10 - c00) * fx + c00;
    const FloatLanes<Path> bottom = (c11 - c01) * fx + c01;
    return (bottom - top) * fy + top;
}

template <class Path>
inline Colour<Path> InterpolateColours(const Colour<Path>& t00, const Colour<Path>& t10, const Colour<Path>& t01,
                                       const Colour<Path>& t11, FloatLanes<Path> fx, FloatLanes<Path> fy) {
    return {Interpolate<Path>(t00.r, t10.r, t01.r, t11.r, fx, fy),
            Interpolate<Path>(t00.g, t10.g, t01.g, t11.g, fx, fy),
            Interpolate<Path>(t00.b, t10.b, t01.b, t11.b, fx, fy)};
}

// A bilinear sample from the stored words of its four pixels in 8 bits. Where
// every pixel of the quad is opaque (their alpha bytes, and-ed, are 255) the
// colours are used as they are, without a division by alpha: x / 1 is x.
template <class Path, PixelFormatKind Kind>
inline Colour<Path> BilinearOfWords(UintLanes<Path> w00, UintLanes<Path> w10, UintLanes<Path> w01,
                                    UintLanes<Path> w11, FloatLanes<Path> fx, FloatLanes<Path> fy) {
    using S = ByteShifts<Kind>;
    const UintLanes<Path> all = w00 & w10 & w01 & w11;
    if (AllBitsSet<Path>(reinterpret_cast<IntLanes<Path>>(all), SplatInt<Path>(static_cast<std::int32_t>(0xFFu << S::a)))) {
        auto opaque = [](UintLanes<Path> w) -> Colour<Path> {
            return {ByteValue<Path>(w, S::r), ByteValue<Path>(w, S::g), ByteValue<Path>(w, S::b)};
        };
        return InterpolateColours<Path>(opaque(w00), opaque(w10), opaque(w01), opaque(w11), fx, fy);
    }
    return InterpolateColours<Path>(StraightOfWords<Path, Kind>(w00), StraightOfWords<Path, Kind>(w10),
                                    StraightOfWords<Path, Kind>(w01), StraightOfWords<Path, Kind>(w11), fx, fy);
}

// 8-bit reads from the two rows every lane shares, where the lanes lie on
// consecutive columns, each with its right neighbour: the four pixels of the
// lanes are four plain loads of the same stored words a gather would load.
template <class Path, PixelFormatKind Kind>
inline bool BilinearFromConsecutiveColumns(const KernelFrameContext& f, const RowPair<Path, true>& rows,
                                           const AxisTaps<Path>& x, Colour<Path>& result) {
    // Lane i on column first + i, and the last lane left of the row's last
    // column: then every lane's right neighbour, x.i1, is the next column.
    const std::int32_t first = x.first;
    if (!LanesOnConsecutiveColumns<Path>(x) || first >= f.width - Path::kWidth) return false;
    auto load = [](const std::uint8_t* at) {
        UintLanes<Path> words;
        std::memcpy(&words, at, sizeof words);
        return words;
    };
    // Not negative: as an unsigned number it widens for nothing.
    const std::size_t left = static_cast<std::size_t>(static_cast<std::uint32_t>(first)) * 4;
    const std::uint8_t* const topRow = f.input + rows.topRow * f.inputRowbytes + left;
    const std::uint8_t* const bottomRow = f.input + rows.bottomRow * f.inputRowbytes + left;
    result = BilinearOfWords<Path, Kind>(load(topRow), load(topRow + 4), load(bottomRow), load(bottomRow + 4), x.f,
                                         rows.fy);
    return true;
}

#if defined(__AVX2__)
// Lanes whose top row is not lane 0's, where all of them share one other
// top row (a curved row crosses from one input row into the next within the
// step). A lane's bottom row follows from its top row, so theirs is shared
// too.
struct LanesOnOtherRows {
    unsigned lanes;  // bit i: lane i reads the other rows
    std::int32_t topRow;
    std::int32_t bottomRow;
};

template <class Path>
    requires(Path::kWidth >= 8)
inline bool FindLanesOnOtherRows(const RowPair<Path, true>& rows, LanesOnOtherRows& other) {
#if defined(__AVX512F__)
    if constexpr (Path::kWidth == 16) {
        const __m512i top = reinterpret_cast<__m512i>(rows.top);
        const __mmask16 lanes = _mm512_cmpneq_epi32_mask(top, _mm512_set1_epi32(rows.topRow));
        const int lane = __builtin_ctz(static_cast<unsigned>(lanes) | 0x10000u);
        if (lane == 16) return false;
        other = {lanes, rows.top[lane], rows.bottom[lane]};
        return _mm512_mask_cmpneq_epi32_mask(lanes, top, _mm512_set1_epi32(other.topRow)) == 0;
    }
#endif
    if constexpr (Path::kWidth == 8) {
        const IntLanes<Path> onFirst = rows.top == SplatInt<Path>(rows.topRow);
        const unsigned lanes = static_cast<unsigned>(LaneMask<Path>(~onFirst));
        if (lanes == 0) return false;
        const int lane = __builtin_ctz(lanes);
        other = {lanes, rows.top[lane], rows.bottom[lane]};
        return AllLanes<Path>(onFirst | (rows.top == SplatInt<Path>(other.topRow)));
    }
}

// The columns of a read's lanes within `Window` consecutive pixels of a row,
// from a start that keeps them inside the row. False where the frame is
// narrower than the window or some lane's pixel or right neighbour lies
// outside it.
template <class Path, int Window>
struct WindowColumns {
    std::int32_t start;
    IntLanes<Path> left;   // each lane's pixel, from the start
    IntLanes<Path> right;  // and its right neighbour
};

template <class Path, int Window>
inline bool PlaceInWindow(const KernelFrameContext& f, const AxisTaps<Path>& x, WindowColumns<Path, Window>& w) {
    if (f.width < Window) return false;
    w.start = x.first < f.width - Window ? x.first : f.width - Window;
    w.left = x.i0 - w.start;
    w.right = x.i1 - w.start;
    // Both indices of every lane in [0, Window): as unsigned numbers, so
    // negative ones fail too.
    return NoBitsSet<Path>(w.left | w.right, ~(Window - 1));
}
#endif

#if defined(__AVX512F__)
// The same reads sixteen lanes wide (AVX-512: permutes across the whole
// register take what the AVX2 reads do in halves).
//
// 8-bit: thirty-two consecutive pixels of each row hold every lane's four
// pixels when the lanes' columns lie within thirty-two of one another.
template <class Path, PixelFormatKind Kind>
    requires(Path::kWidth == 16)
inline bool BilinearFromRowWindow(const KernelFrameContext& f, const RowPair<Path, true>& rows, const AxisTaps<Path>& x,
                                  Colour<Path>& result) {
    WindowColumns<Path, 32> w;
    if (!PlaceInWindow<Path, 32>(f, x, w)) return false;
    const IntLanes<Path> left = w.left, right = w.right;
    const std::uint8_t* const top = f.input + rows.topRow * f.inputRowbytes + static_cast<std::int64_t>(w.start) * 4;
    const std::uint8_t* const bottom = f.input + rows.bottomRow * f.inputRowbytes + static_cast<std::int64_t>(w.start) * 4;
    const __m512i topLow = _mm512_loadu_si512(top);
    const __m512i topHigh = _mm512_loadu_si512(top + 64);
    const __m512i bottomLow = _mm512_loadu_si512(bottom);
    const __m512i bottomHigh = _mm512_loadu_si512(bottom + 64);
    auto pick = [](__m512i low, __m512i high, IntLanes<Path> index) {
        return reinterpret_cast<UintLanes<Path>>(_mm512_permutex2var_epi32(low, reinterpret_cast<__m512i>(index), high));
    };
    result = BilinearOfWords<Path, Kind>(pick(topLow, topHigh, left), pick(topLow, topHigh, right),
                                         pick(bottomLow, bottomHigh, left), pick(bottomLow, bottomHigh, right), x.f,
                                         rows.fy);
    return true;
}

// The 8-bit window reads where the lanes' top rows are two different ones:
// each lane takes its words from the windows of its own rows, chosen by a
// mask before any conversion, so eight plain loads take the place of four
// gathers.
template <class Path, PixelFormatKind Kind>
    requires(Path::kWidth == 16)
inline bool BilinearFromTwoRowWindows(const KernelFrameContext& f, const RowPair<Path, true>& rows,
                                      const AxisTaps<Path>& x, Colour<Path>& result) {
    WindowColumns<Path, 32> w;
    LanesOnOtherRows other;
    if (!PlaceInWindow<Path, 32>(f, x, w) || !FindLanesOnOtherRows<Path>(rows, other)) return false;
    const IntLanes<Path> left = w.left, right = w.right;
    const std::int64_t column = static_cast<std::int64_t>(w.start) * 4;
    auto pick = [&](std::int32_t row, std::int32_t otherRow, IntLanes<Path> index) {
        const std::uint8_t* const at = f.input + row * f.inputRowbytes + column;
        const std::uint8_t* const otherAt = f.input + otherRow * f.inputRowbytes + column;
        const __m512i i = reinterpret_cast<__m512i>(index);
        const __m512i own = _mm512_permutex2var_epi32(_mm512_loadu_si512(at), i, _mm512_loadu_si512(at + 64));
        const __m512i next = _mm512_permutex2var_epi32(_mm512_loadu_si512(otherAt), i, _mm512_loadu_si512(otherAt + 64));
        return reinterpret_cast<UintLanes<Path>>(
            _mm512_mask_blend_epi32(static_cast<__mmask16>(other.lanes), own, next));
    };
    result = BilinearOfWords<Path, Kind>(pick(rows.topRow, other.topRow, left), pick(rows.topRow, other.topRow, right),
                                         pick(rows.bottomRow, other.bottomRow, left),
                                         pick(rows.bottomRow, other.bottomRow, right), x.f, rows.fy);
    return true;
}

// Float and 16-bit, where every lane's right neighbour is the next pixel of
// the row: one load per lane and row brings both of its pixels in that row.
// Where the lanes lie on consecutive columns, two runs of sixteen pixels of
// each row hold them all instead. With `other`, the lanes it names load from
// the other rows.
template <class Path, PixelFormatKind Kind, bool ConsecutiveColumns, bool TwoRows = false>
    requires(Path::kWidth == 16)
inline Colour<Path> BilinearOfPixelPairs(const KernelFrameContext& f, const RowPair<Path, true>& rows,
                                         const AxisTaps<Path>& x, const LanesOnOtherRows& other = {}) {
    constexpr std::int32_t bpp = kBytesPerPixel<Kind>;
    static_assert(!(ConsecutiveColumns && TwoRows), "lanes on two rows are loaded lane by lane");
    if constexpr (ConsecutiveColumns) {
        // The lanes' pixels and their right neighbours are two runs of
        // sixteen consecutive pixels of each row, sorted into channels as a
        // step's own pixels are: fewer loads and shuffles than pair by pair.
        const std::int64_t column = static_cast<std::int64_t>(x.first) * bpp;
        ColourAlpha<Path> runs[4];  // t00, t10, t01, t11
        #pragma GCC unroll 2
        for (int r = 0; r < 2; ++r) {
            const std::uint8_t* const row = f.input + (r == 0 ? rows.topRow : rows.bottomRow) * f.inputRowbytes + column;
            LoadConsecutivePixels<Path, Kind>(row, runs[2 * r]);
            LoadConsecutivePixels<Path, Kind>(row + bpp, runs[2 * r + 1]);
        }
        return InterpolateColours<Path>(Straight<Path>(runs[0]), Straight<Path>(runs[1]), Straight<Path>(runs[2]),
                                        Straight<Path>(runs[3]), x.f, rows.fy);
    }
    const IntLanes<Path> columnBytes = x.i0 * bpp;
    ColourAlpha<Path> corner[4];  // t00, t10, t01, t11
    #pragma GCC unroll 2
    for (int r = 0; r < 2; ++r) {
        const std::uint8_t* const row = f.input + (r == 0 ? rows.topRow : rows.bottomRow) * f.inputRowbytes;
        const std::uint8_t* const otherRow =
            TwoRows ? f.input + (r == 0 ? other.topRow : other.bottomRow) * f.inputRowbytes : row;
        auto pixel = [&](int lane) {
            const std::uint8_t* const lanesRow = TwoRows && (other.lanes >> lane & 1u) != 0 ? otherRow : row;
            return lanesRow + columnBytes[lane];
        };
        if constexpr (Kind == PixelFormatKind::BGRA32F) {
            // Lanes i and i + 8 share a register, each half the lane's pixel
            // and its neighbour; an 8x8 transpose in each half sorts them.
            __m512 m[8];
            #pragma GCC unroll 8
            for (int i = 0; i < 8; ++i) {
                const __m256 low = _mm256_loadu_ps(reinterpret_cast<const float*>(pixel(i)));
                const __m256 high = _mm256_loadu_ps(reinterpret_cast<const float*>(pixel(i + 8)));
                m[i] = _mm512_insertf32x8(_mm512_castps256_ps512(low), high, 1);
            }
            __m512 t[8];
            #pragma GCC unroll 4
            for (int i = 0; i < 4; ++i) {
                t[2 * i] = _mm512_maskz_unpacklo_ps(0xFFFF, m[2 * i], m[2 * i + 1]);
                t[2 * i + 1] = _mm512_maskz_unpackhi_ps(0xFFFF, m[2 * i], m[2 * i + 1]);
            }
            __m512 q[8];
            #pragma GCC unroll 2
            for (int half = 0; half < 2; ++half) {
                const __m512 a = t[4 * half], b = t[4 * half + 1], c = t[4 * half + 2], d = t[4 * half + 3];
                q[4 * half] = _mm512_shuffle_ps(a, c, 0x44);
                q[4 * half + 1] = _mm512_shuffle_ps(a, c, 0xEE);
                q[4 * half + 2] = _mm512_shuffle_ps(b, d, 0x44);
                q[4 * half + 3] = _mm512_shuffle_ps(b, d, 0xEE);
            }
            // The low 128 bits of each 256-bit half of two registers, then the high ones.
            const __m512i lows = LaneIndices<Path>({0, 1, 2, 3, 16, 17, 18, 19, 8, 9, 10, 11, 24, 25, 26, 27});
            const __m512i highs = LaneIndices<Path>({4, 5, 6, 7, 20, 21, 22, 23, 12, 13, 14, 15, 28, 29, 30, 31});
            __m512 e[8];
            #pragma GCC unroll 4
            for (int j = 0; j < 4; ++j) {
                e[j] = _mm512_permutex2var_ps(q[j], lows, q[4 + j]);
                e[4 + j] = _mm512_permutex2var_ps(q[j], highs, q[4 + j]);
            }
            auto lanes = [&](int j) { return reinterpret_cast<FloatLanes<Path>>(e[j]); };
            corner[2 * r] = {lanes(2), lanes(1), lanes(0), lanes(3)};
            corner[2 * r + 1] = {lanes(6), lanes(5), lanes(4), lanes(7)};
        } else {
            // Each load: alpha-red and green-blue words of the pixel, then of
            // its neighbour. Lanes i, i + 4, i + 8 and i + 12 share a
            // register, and a 4x4 transpose in each quarter sorts the words.
            __m512i m[4];
            #pragma GCC unroll 4
            for (int i = 0; i < 4; ++i) {
                auto at = [&](int lane) {
                    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixel(lane)));
                };
                const __m256i low = _mm256_inserti128_si256(_mm256_castsi128_si256(at(i)), at(i + 4), 1);
                const __m256i high = _mm256_inserti128_si256(_mm256_castsi128_si256(at(i + 8)), at(i + 12), 1);
                m[i] = _mm512_maskz_inserti64x4(0xFF, _mm512_castsi256_si512(low), high, 1);
            }
            // (Zero-masked forms with every lane set: the plain intrinsics
            // start from an undefined register, which GCC 12 warns about.)
            const __m512i u0 = _mm512_maskz_unpacklo_epi32(0xFFFF, m[0], m[1]);
            const __m512i u1 = _mm512_maskz_unpackhi_epi32(0xFFFF, m[0], m[1]);
            const __m512i u2 = _mm512_maskz_unpacklo_epi32(0xFFFF, m[2], m[3]);
            const __m512i u3 = _mm512_maskz_unpackhi_epi32(0xFFFF, m[2], m[3]);
            const UintLanes<Path> alphaRed0 = reinterpret_cast<UintLanes<Path>>(_mm512_maskz_unpacklo_epi64(0xFF, u0, u2));
            const UintLanes<Path> greenBlue0 = reinterpret_cast<UintLanes<Path>>(_mm512_maskz_unpackhi_epi64(0xFF, u0, u2));
            const UintLanes<Path> alphaRed1 = reinterpret_cast<UintLanes<Path>>(_mm512_maskz_unpacklo_epi64(0xFF, u1, u3));
            const UintLanes<Path> greenBlue1 = reinterpret_cast<UintLanes<Path>>(_mm512_maskz_unpackhi_epi64(0xFF, u1, u3));
            corner[2 * r] = {WordValue<Path>(alphaRed0, 16), WordValue<Path>(greenBlue0, 0),
                             WordValue<Path>(greenBlue0, 16), WordValue<Path>(alphaRed0, 0)};
            corner[2 * r + 1] = {WordValue<Path>(alphaRed1, 16), WordValue<Path>(greenBlue1, 0),
                                 WordValue<Path>(greenBlue1, 16), WordValue<Path>(alphaRed1, 0)};
        }
    }
    return InterpolateColours<Path>(Straight<Path>(corner[0]), Straight<Path>(corner[1]), Straight<Path>(corner[2]),
                                    Straight<Path>(corner[3]), x.f, rows.fy);
}
#endif

#if defined(__AVX2__)
// Reads from the two rows every lane shares, without gathers: the same stored
// words or floats as the gathers would load, so the same values follow.
//
// 8-bit: sixteen consecutive pixels of each row, from a start that keeps them
// inside the row, hold every lane's four pixels when the lanes' columns lie
// within sixteen of one another (curved or stretched rows); each lane picks
// its words out of them.
template <class Path, PixelFormatKind Kind>
    requires(Path::kWidth == 8)
inline bool BilinearFromRowWindow(const KernelFrameContext& f, const RowPair<Path, true>& rows, const AxisTaps<Path>& x,
                                  Colour<Path>& result) {
    const std::uint8_t* const topRow = f.input + rows.topRow * f.inputRowbytes;
    const std::uint8_t* const bottomRow = f.input + rows.bottomRow * f.inputRowbytes;
    WindowColumns<Path, 16> w;
    if (!PlaceInWindow<Path, 16>(f, x, w)) return false;
    const __m256i left = reinterpret_cast<__m256i>(w.left);
    const __m256i right = reinterpret_cast<__m256i>(w.right);

    const __m256i seven = _mm256_set1_epi32(7);
    const __m256i leftHigh = _mm256_cmpgt_epi32(left, seven);
    const __m256i rightHigh = _mm256_cmpgt_epi32(right, seven);
    auto pick = [](__m256i low, __m256i high, __m256i index, __m256i useHigh) {
        return reinterpret_cast<UintLanes<Path>>(_mm256_blendv_epi8(
            _mm256_permutevar8x32_epi32(low, index), _mm256_permutevar8x32_epi32(high, index), useHigh));
    };
    const std::uint8_t* const top = topRow + static_cast<std::int64_t>(w.start) * 4;
    const std::uint8_t* const bottom = bottomRow + static_cast<std::int64_t>(w.start) * 4;
    const __m256i topLow = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(top));
    const __m256i topHigh = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(top + 32));
    const __m256i bottomLow = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bottom));
    const __m256i bottomHigh = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bottom + 32));

    result = BilinearOfWords<Path, Kind>(pick(topLow, topHigh, left, leftHigh), pick(topLow, topHigh, right, rightHigh),
                                         pick(bottomLow, bottomHigh, left, leftHigh),
                                         pick(bottomLow, bottomHigh, right, rightHigh), x.f, rows.fy);
    return true;
}

// Eight rows of eight floats, transposed: out[j] holds element j of every row.
template <class Path>
inline void Transpose8x8(const __m256 (&in)[8], __m256 (&out)[8]) {
    __m256 t[8];
    #pragma GCC unroll 8
    for (int i = 0; i < 4; ++i) {
        t[2 * i] = _mm256_unpacklo_ps(in[2 * i], in[2 * i + 1]);
        t[2 * i + 1] = _mm256_unpackhi_ps(in[2 * i], in[2 * i + 1]);
    }
    __m256 s[8];
    #pragma GCC unroll 8
    for (int half = 0; half < 2; ++half) {
        const __m256 a = t[4 * half], b = t[4 * half + 1], c = t[4 * half + 2], d = t[4 * half + 3];
        s[4 * half] = _mm256_shuffle_ps(a, c, 0x44);
        s[4 * half + 1] = _mm256_shuffle_ps(a, c, 0xEE);
        s[4 * half + 2] = _mm256_shuffle_ps(b, d, 0x44);
        s[4 * half + 3] = _mm256_shuffle_ps(b, d, 0xEE);
    }
    #pragma GCC unroll 8
    for (int j = 0; j < 4; ++j) {
        out[j] = _mm256_permute2f128_ps(s[j], s[4 + j], 0x20);
        out[4 + j] = _mm256_permute2f128_ps(s[j], s[4 + j], 0x31);
    }
}

// Float and 16-bit: where every lane's right neighbour is the next pixel of
// the row, one load per lane and row brings both of its pixels in that row.
// Where the lanes lie on consecutive columns, lane i's pixel lies i pixels
// after lane 0's, and the loads need no column taken out of each lane.
template <class Path, PixelFormatKind Kind, bool ConsecutiveColumns, bool TwoRows = false>
    requires(Path::kWidth == 8)
inline Colour<Path> BilinearOfPixelPairs(const KernelFrameContext& f, const RowPair<Path, true>& rows,
                                         const AxisTaps<Path>& x, const LanesOnOtherRows& other = {}) {
    constexpr std::int32_t bpp = kBytesPerPixel<Kind>;
    const IntLanes<Path> columnBytes = x.i0 * bpp;
    auto columnByte = [&](int lane) -> std::int64_t {
        if constexpr (ConsecutiveColumns) {
            return static_cast<std::int64_t>(x.first) * bpp + lane * bpp;
        } else {
            return columnBytes[lane];
        }
    };
    ColourAlpha<Path> corner[4];  // t00, t10, t01, t11
    #pragma GCC unroll 8
    for (int r = 0; r < 2; ++r) {
        const std::uint8_t* const row = f.input + (r == 0 ? rows.topRow : rows.bottomRow) * f.inputRowbytes;
        const std::uint8_t* const otherRow =
            TwoRows ? f.input + (r == 0 ? other.topRow : other.bottomRow) * f.inputRowbytes : row;
        auto pixel = [&](int lane) {
            const std::uint8_t* const lanesRow = TwoRows && (other.lanes >> lane & 1u) != 0 ? otherRow : row;
            return lanesRow + columnByte(lane);
        };
        if constexpr (Kind == PixelFormatKind::BGRA32F) {
            __m256 pairs[8];
            #pragma GCC unroll 8
            for (int i = 0; i < 8; ++i) pairs[i] = _mm256_loadu_ps(reinterpret_cast<const float*>(pixel(i)));
            __m256 e[8];
            Transpose8x8<Path>(pairs, e);
            corner[2 * r] = {reinterpret_cast<FloatLanes<Path>>(e[2]), reinterpret_cast<FloatLanes<Path>>(e[1]),
                             reinterpret_cast<FloatLanes<Path>>(e[0]), reinterpret_cast<FloatLanes<Path>>(e[3])};
            corner[2 * r + 1] = {reinterpret_cast<FloatLanes<Path>>(e[6]), reinterpret_cast<FloatLanes<Path>>(e[5]),
                                 reinterpret_cast<FloatLanes<Path>>(e[4]), reinterpret_cast<FloatLanes<Path>>(e[7])};
        } else {
            // Each load: alpha-red and green-blue words of the pixel, then of
            // its neighbour. Lanes i and i + 4 share a register, and a 4x4
            // transpose in each half sorts the words.
            __m256i q[4];
            #pragma GCC unroll 8
            for (int i = 0; i < 4; ++i) {
                const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixel(i)));
                const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixel(i + 4)));
                q[i] = _mm256_inserti128_si256(_mm256_castsi128_si256(low), high, 1);
            }
            const __m256i u0 = _mm256_unpacklo_epi32(q[0], q[1]);
            const __m256i u1 = _mm256_unpackhi_epi32(q[0], q[1]);
            const __m256i u2 = _mm256_unpacklo_epi32(q[2], q[3]);
            const __m256i u3 = _mm256_unpackhi_epi32(q[2], q[3]);
            const UintLanes<Path> alphaRed0 = reinterpret_cast<UintLanes<Path>>(_mm256_unpacklo_epi64(u0, u2));
            const UintLanes<Path> greenBlue0 = reinterpret_cast<UintLanes<Path>>(_mm256_unpackhi_epi64(u0, u2));
            const UintLanes<Path> alphaRed1 = reinterpret_cast<UintLanes<Path>>(_mm256_unpacklo_epi64(u1, u3));
            const UintLanes<Path> greenBlue1 = reinterpret_cast<UintLanes<Path>>(_mm256_unpackhi_epi64(u1, u3));
            corner[2 * r] = {WordValue<Path>(alphaRed0, 16), WordValue<Path>(greenBlue0, 0),
                             WordValue<Path>(greenBlue0, 16), WordValue<Path>(alphaRed0, 0)};
            corner[2 * r + 1] = {WordValue<Path>(alphaRed1, 16), WordValue<Path>(greenBlue1, 0),
                                 WordValue<Path>(greenBlue1, 16), WordValue<Path>(alphaRed1, 0)};
        }
    }
    return InterpolateColours<Path>(Straight<Path>(corner[0]), Straight<Path>(corner[1]), Straight<Path>(corner[2]),
                                    Straight<Path>(corner[3]), x.f, rows.fy);
}

#endif

#if defined(__AVX2__)
// The pixel-pair reads where every lane's right neighbour is the next pixel,
// from lane 0's column onwards where the lanes lie on consecutive columns.
template <class Path, PixelFormatKind Kind>
    requires(Path::kWidth >= 8)
inline bool BilinearFromPixelPairs(const KernelFrameContext& f, const RowPair<Path, true>& rows, const AxisTaps<Path>& x,
                                   Colour<Path>& result) {
    // Sixteen lanes compare straight into a mask; on eight the plain compare is the shorter code.
    const bool pairs = Path::kWidth == 16 ? EqualLanes<Path>(x.i1, x.i0 + 1) : AllLanes<Path>(x.i1 == x.i0 + 1);
    if (!pairs) return false;
    if (LanesOnConsecutiveColumns<Path>(x)) {
        result = BilinearOfPixelPairs<Path, Kind, true>(f, rows, x);
    } else {
        result = BilinearOfPixelPairs<Path, Kind, false>(f, rows, x);
    }
    return true;
}
#endif

#if defined(__AVX2__)
// The pixel-pair reads where the lanes' top rows are two different ones.
template <class Path, PixelFormatKind Kind>
    requires(Path::kWidth >= 8)
inline bool BilinearFromPixelPairsOnTwoRows(const KernelFrameContext& f, const RowPair<Path, true>& rows,
                                            const AxisTaps<Path>& x, Colour<Path>& result) {
    LanesOnOtherRows other;
    if (!EqualLanes<Path>(x.i1, x.i0 + 1) || !FindLanesOnOtherRows<Path>(rows, other)) return false;
    result = BilinearOfPixelPairs<Path, Kind, false, true>(f, rows, x, other);
    return true;
}
#endif

// A bilinear read straight from the stored pixels, at the columns `x`.
template <class Path, PixelFormatKind Kind, bool Compact>
inline Colour<Path> BilinearOfStored(const KernelFrameContext& f, const RowPair<Path, Compact>& rows, const AxisTaps<Path>& x) {
    constexpr std::int32_t bpp = kBytesPerPixel<Kind>;
    if constexpr (Compact) {
#if defined(__AVX2__)
        if constexpr (Path::kWidth >= 8) {
            if (!rows.sameRows) {
                Colour<Path> fast;
                if constexpr (Kind == PixelFormatKind::ARGB8 || Kind == PixelFormatKind::BGRA8) {
#if defined(__AVX512F__)
                    if constexpr (Path::kWidth == 16) {
                        if (BilinearFromTwoRowWindows<Path, Kind>(f, rows, x, fast)) return fast;
                    }
#endif
                } else {
                    if (BilinearFromPixelPairsOnTwoRows<Path, Kind>(f, rows, x, fast)) return fast;
                }
            }
        }
#endif
        if (rows.sameRows) {
            Colour<Path> fast;
            if constexpr (Kind == PixelFormatKind::ARGB8 || Kind == PixelFormatKind::BGRA8) {
                if (BilinearFromConsecutiveColumns<Path, Kind>(f, rows, x, fast)) return fast;
#if defined(__AVX2__)
                if constexpr (Path::kWidth >= 8) {
                    if (BilinearFromRowWindow<Path, Kind>(f, rows, x, fast)) return fast;
                }
            } else if constexpr (Path::kWidth >= 8) {
                if (BilinearFromPixelPairs<Path, Kind>(f, rows, x, fast)) return fast;
#endif
            }
        }
    }
    IntLanes<Path> top32{}, bottom32{};
    if constexpr (Compact) {
        const std::int32_t rowbytes = static_cast<std::int32_t>(f.inputRowbytes);
        top32 = rows.top * rowbytes;
        bottom32 = rows.bottom * rowbytes;
    }
    const Colour<Path> t00 =
        LoadStraight<Path, Kind, Compact>(f.input, AddressesOf<Path, Compact>(top32, rows.top64, x.i0, bpp));
    const Colour<Path> t10 =
        LoadStraight<Path, Kind, Compact>(f.input, AddressesOf<Path, Compact>(top32, rows.top64, x.i1, bpp));
    const Colour<Path> t01 =
        LoadStraight<Path, Kind, Compact>(f.input, AddressesOf<Path, Compact>(bottom32, rows.bottom64, x.i0, bpp));
    const Colour<Path> t11 =
        LoadStraight<Path, Kind, Compact>(f.input, AddressesOf<Path, Compact>(bottom32, rows.bottom64, x.i1, bpp));
    return InterpolateColours<Path>(t00, t10, t01, t11, x.f, rows.fy);
}

// The same read kept out of the row loop, for reads that rarely take it.
template <class Path, PixelFormatKind Kind, bool Compact>
[[gnu::noinline]] Colour<Path> BilinearOfStoredOutOfLine(const KernelFrameContext& f, const RowPair<Path, Compact>& rows,
                                                         const AxisTaps<Path>& x) {
    return BilinearOfStored<Path, Kind, Compact>(f, rows, x);
}

}  // namespace wide_row
