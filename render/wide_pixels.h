// Stored pixels into lanes: one pixel per lane from its own address (gathered
// where the path has gathers), whole steps of consecutive pixels with plain
// loads, normalised and made straight exactly as pixel_layouts.h and
// frame_access.h do it for one pixel.
//
// Part of the vector row kernel (wide_row.h): every function is a template on
// the path tag, and nothing here includes a header with inline functions of
// its own, so the code built for AVX2 and AVX-512 keeps names of its own.
#pragma once

#include "render/pixel_format_info.h"
#include "render/pixel_format_kind.h"
#include "render/wide_lanes.h"

#include <immintrin.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

namespace wide_row {

// From the pixel-format table, at compile time only (so no function of the
// table's header is compiled into the kernel).
template <PixelFormatKind Kind>
inline constexpr int kBytesPerPixel = kPixelFormats[static_cast<std::size_t>(Kind)].bytesPerPixel;
template <PixelFormatKind Kind>
inline constexpr float kFullScale = kPixelFormats[static_cast<std::size_t>(Kind)].fullScale;
inline constexpr float kByteFullScale = kFullScale<PixelFormatKind::BGRA8>;
inline constexpr float kWordFullScale = kFullScale<PixelFormatKind::ARGB16>;

// Where each lane's pixel starts, relative to the top row of the input. In a
// compact frame every offset fits in 32 bits and the offsets are lanes of a
// vector (AVX2 and AVX-512 gather them in one instruction); otherwise each
// lane keeps a 64-bit offset.
template <class Path, bool Compact>
struct Addresses;
template <class Path>
struct Addresses<Path, true> {
    IntLanes<Path> offset;
};
template <class Path>
struct Addresses<Path, false> {
    std::int64_t offset[Path::kWidth];
};

template <class Path, bool Compact>
inline Addresses<Path, Compact> AddressesOf(IntLanes<Path> rowOffset32, const std::int64_t* rowOffset64,
                                           IntLanes<Path> column, std::int32_t bytesPerPixel) {
    Addresses<Path, Compact> a;
    if constexpr (Compact) {
        a.offset = rowOffset32 + column * bytesPerPixel;
    } else {
        for (int i = 0; i < Path::kWidth; ++i) {
            a.offset[i] = rowOffset64[i] + static_cast<std::int64_t>(column[i]) * bytesPerPixel;
        }
    }
    return a;
}

template <class Path, bool Compact>
inline std::int64_t LaneOffset(const Addresses<Path, Compact>& a, int lane) {
    return a.offset[lane];
}

template <class Path, bool Compact, std::size_t... Lane>
inline UintLanes<Path> LoadWordsByLane(const std::uint8_t* base, const Addresses<Path, Compact>& a,
                                       std::index_sequence<Lane...>) {
    auto load = [&](int lane) {
        std::uint32_t word;
        std::memcpy(&word, base + LaneOffset<Path, Compact>(a, lane), sizeof word);
        return word;
    };
    return UintLanes<Path>{load(static_cast<int>(Lane))...};
}

// The 32-bit word at `base` + offset in every lane.
template <class Path, bool Compact>
inline UintLanes<Path> LoadWords(const std::uint8_t* base, const Addresses<Path, Compact>& a) {
#if defined(__AVX512F__)
    if constexpr (Compact && Path::kWidth == 16) {
        return reinterpret_cast<UintLanes<Path>>(_mm512_mask_i32gather_epi32(
            _mm512_setzero_si512(), 0xFFFF, reinterpret_cast<__m512i>(a.offset), reinterpret_cast<const int*>(base), 1));
    }
#endif
#if defined(__AVX2__)
    if constexpr (Compact && Path::kWidth == 8) {
        return reinterpret_cast<UintLanes<Path>>(_mm256_i32gather_epi32(
            reinterpret_cast<const int*>(base), reinterpret_cast<__m256i>(a.offset), 1));
    }
#endif
    return LoadWordsByLane<Path, Compact>(base, a, std::make_index_sequence<Path::kWidth>{});
}

template <class Path, bool Compact>
inline FloatLanes<Path> LoadFloats(const std::uint8_t* base, const Addresses<Path, Compact>& a) {
    return reinterpret_cast<FloatLanes<Path>>(LoadWords<Path, Compact>(base, a));
}

// Byte k of each lane's word as k / 255 in single precision.
template <class Path>
inline FloatLanes<Path> ByteValue(UintLanes<Path> words, int shift) {
    // k / 255 is k * 0x010101 / (2^24 - 1): one byte shuffle copies the byte
    // into the three low bytes of its lane and clears the top one (its
    // indices count bytes within each 16-byte quarter or half).
    [[maybe_unused]] const unsigned b = static_cast<unsigned>(shift / 8);
    [[maybe_unused]] auto lane = [b](unsigned word) { return static_cast<int>(0x80000000u | (word + b) * 0x010101u); };
#if defined(__AVX512BW__)
    if constexpr (Path::kWidth == 16) {
        IntLanes<Path> pick;
        for (int i = 0; i < 16; ++i) pick[i] = lane(static_cast<unsigned>(i % 4 * 4));
        const IntLanes<Path> k3 = reinterpret_cast<IntLanes<Path>>(
            _mm512_shuffle_epi8(reinterpret_cast<__m512i>(words), reinterpret_cast<__m512i>(pick)));
        return Over2To24Minus1<Path>(k3);
    }
#endif
#if defined(__AVX2__)
    if constexpr (Path::kWidth == 8) {
        const __m256i pick = _mm256_setr_epi32(lane(0), lane(4), lane(8), lane(12), lane(0), lane(4), lane(8), lane(12));
        const IntLanes<Path> k3 =
            reinterpret_cast<IntLanes<Path>>(_mm256_shuffle_epi8(reinterpret_cast<__m256i>(words), pick));
        return Over2To24Minus1<Path>(k3);
    }
#endif
    const IntLanes<Path> k = reinterpret_cast<IntLanes<Path>>((words >> shift) & 0xFFu);
    return ToFloat<Path>(k) / kByteFullScale;
}

template <class Path>
inline FloatLanes<Path> WordValue(UintLanes<Path> words, int shift) {
    const IntLanes<Path> k = reinterpret_cast<IntLanes<Path>>((words >> shift) & 0xFFFFu);
    return ToFloat<Path>(k) * (1.0f / kWordFullScale);
}

// Byte positions of red, green, blue and alpha in an 8-bit pixel's word.
template <PixelFormatKind Kind>
struct ByteShifts {
    static constexpr int r = Kind == PixelFormatKind::ARGB8 ? 8 : 16;
    static constexpr int g = Kind == PixelFormatKind::ARGB8 ? 16 : 8;
    static constexpr int b = Kind == PixelFormatKind::ARGB8 ? 24 : 0;
    static constexpr int a = Kind == PixelFormatKind::ARGB8 ? 0 : 24;
};

// The stored pixels, normalised, neither clamped nor un-premultiplied.
template <class Path, PixelFormatKind Kind, bool Compact>
inline ColourAlpha<Path> LoadPixels(const std::uint8_t* base, const Addresses<Path, Compact>& p) {
    if constexpr (Kind == PixelFormatKind::ARGB8 || Kind == PixelFormatKind::BGRA8) {
        using S = ByteShifts<Kind>;
        const UintLanes<Path> w = LoadWords<Path, Compact>(base, p);
        return {ByteValue<Path>(w, S::r), ByteValue<Path>(w, S::g), ByteValue<Path>(w, S::b),
                ByteValue<Path>(w, S::a)};
    } else if constexpr (Kind == PixelFormatKind::ARGB16) {
        const UintLanes<Path> alphaRed = LoadWords<Path, Compact>(base, p);
        const UintLanes<Path> greenBlue = LoadWords<Path, Compact>(base + 4, p);
        return {WordValue<Path>(alphaRed, 16), WordValue<Path>(greenBlue, 0),
                WordValue<Path>(greenBlue, 16), WordValue<Path>(alphaRed, 0)};
    } else {
        return {LoadFloats<Path, Compact>(base + 8, p), LoadFloats<Path, Compact>(base + 4, p), LoadFloats<Path, Compact>(base + 0, p),
                LoadFloats<Path, Compact>(base + 12, p)};
    }
}

// Colour divided by alpha; black where alpha is at most 1e-6 or not a number.
// Where every lane's alpha is exactly 1 the division is skipped: x / 1 is x.
template <class Path>
inline Colour<Path> Straight(const ColourAlpha<Path>& p) {
    if (EqualLanes<Path>(p.a, 1.0f)) return {p.r, p.g, p.b};
    const IntLanes<Path> keep = p.a > 1e-6f;
    const FloatLanes<Path> zero = Splat<Path>(0.0f);
    return {keep ? p.r / p.a : zero, keep ? p.g / p.a : zero, keep ? p.b / p.a : zero};
}

// The straight colours of the lanes' pixels. In the 8-bit layouts an opaque
// step is recognised from the alpha bytes, before any division.
template <class Path, PixelFormatKind Kind>
inline Colour<Path> StraightOfWords(UintLanes<Path> w) {
    using S = ByteShifts<Kind>;
    if (AllBitsSet<Path>(reinterpret_cast<IntLanes<Path>>(w), SplatInt<Path>(static_cast<std::int32_t>(0xFFu << S::a)))) {
        return {ByteValue<Path>(w, S::r), ByteValue<Path>(w, S::g), ByteValue<Path>(w, S::b)};
    }
    return Straight<Path>({ByteValue<Path>(w, S::r), ByteValue<Path>(w, S::g), ByteValue<Path>(w, S::b),
                           ByteValue<Path>(w, S::a)});
}

template <class Path, PixelFormatKind Kind, bool Compact>
inline Colour<Path> LoadStraight(const std::uint8_t* base, const Addresses<Path, Compact>& p) {
    if constexpr (Kind == PixelFormatKind::ARGB8 || Kind == PixelFormatKind::BGRA8) {
        return StraightOfWords<Path, Kind>(LoadWords<Path, Compact>(base, p));
    } else {
        return Straight<Path>(LoadPixels<Path, Kind, Compact>(base, p));
    }
}

// The stored pixels of a full step of consecutive columns from `first`, with
// plain loads where the path has the shuffles to sort them (AVX2); false
// where it has not, and the lanes are loaded one by one.
template <class Path, PixelFormatKind Kind>
inline bool LoadConsecutivePixels(const std::uint8_t* first, ColourAlpha<Path>& pixels) {
    if constexpr (Kind == PixelFormatKind::ARGB8 || Kind == PixelFormatKind::BGRA8) {
        using S = ByteShifts<Kind>;
        UintLanes<Path> w;
        std::memcpy(&w, first, sizeof w);
        pixels = {ByteValue<Path>(w, S::r), ByteValue<Path>(w, S::g), ByteValue<Path>(w, S::b), ByteValue<Path>(w, S::a)};
        return true;
    }
#if defined(__AVX2__)
    if constexpr (Path::kWidth == 8 && Kind == PixelFormatKind::ARGB16) {
        // Words alpha-red and green-blue alternate; gather each kind in order.
        const __m256i order = _mm256_setr_epi32(0, 2, 4, 6, 1, 3, 5, 7);
        const __m256i low = _mm256_permutevar8x32_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(first)), order);
        const __m256i high =
            _mm256_permutevar8x32_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(first + 32)), order);
        const UintLanes<Path> alphaRed = reinterpret_cast<UintLanes<Path>>(_mm256_permute2x128_si256(low, high, 0x20));
        const UintLanes<Path> greenBlue = reinterpret_cast<UintLanes<Path>>(_mm256_permute2x128_si256(low, high, 0x31));
        pixels = {WordValue<Path>(alphaRed, 16), WordValue<Path>(greenBlue, 0), WordValue<Path>(greenBlue, 16),
                  WordValue<Path>(alphaRed, 0)};
        return true;
    }
    if constexpr (Path::kWidth == 8 && Kind == PixelFormatKind::BGRA32F) {
        // Pixels i and i + 4 share a register; a 4x4 transpose in each half
        // sorts blue, green, red and alpha.
        const float* const p = reinterpret_cast<const float*>(first);
        __m256 m[4];
#pragma GCC unroll 4
        for (int i = 0; i < 4; ++i) {
            m[i] = _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(p + 4 * i)), _mm_loadu_ps(p + 4 * (i + 4)), 1);
        }
        const __m256 t0 = _mm256_unpacklo_ps(m[0], m[1]);
        const __m256 t1 = _mm256_unpackhi_ps(m[0], m[1]);
        const __m256 t2 = _mm256_unpacklo_ps(m[2], m[3]);
        const __m256 t3 = _mm256_unpackhi_ps(m[2], m[3]);
        pixels = {reinterpret_cast<FloatLanes<Path>>(_mm256_shuffle_ps(t1, t3, 0x44)),
                  reinterpret_cast<FloatLanes<Path>>(_mm256_shuffle_ps(t0, t2, 0xEE)),
                  reinterpret_cast<FloatLanes<Path>>(_mm256_shuffle_ps(t0, t2, 0x44)),
                  reinterpret_cast<FloatLanes<Path>>(_mm256_shuffle_ps(t1, t3, 0xEE))};
        return true;
    }
#endif
#if defined(__AVX512F__)
    if constexpr (Path::kWidth == 16 && Kind == PixelFormatKind::ARGB16) {
        // Words alpha-red and green-blue alternate: the even and the odd ones.
        const __m512i low = _mm512_loadu_si512(first);
        const __m512i high = _mm512_loadu_si512(first + 64);
        const __m512i even = LaneIndices<Path>({0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30});
        const __m512i odd = LaneIndices<Path>({1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21, 23, 25, 27, 29, 31});
        const UintLanes<Path> alphaRed = reinterpret_cast<UintLanes<Path>>(_mm512_permutex2var_epi32(low, even, high));
        const UintLanes<Path> greenBlue = reinterpret_cast<UintLanes<Path>>(_mm512_permutex2var_epi32(low, odd, high));
        pixels = {WordValue<Path>(alphaRed, 16), WordValue<Path>(greenBlue, 0), WordValue<Path>(greenBlue, 16),
                  WordValue<Path>(alphaRed, 0)};
        return true;
    }
    if constexpr (Path::kWidth == 16 && Kind == PixelFormatKind::BGRA32F) {
        // Four registers of four pixels; blue and green, then red and alpha,
        // of eight pixels from two of them, then of all sixteen.
        const float* const p = reinterpret_cast<const float*>(first);
        const __m512 m0 = _mm512_loadu_ps(p), m1 = _mm512_loadu_ps(p + 16);
        const __m512 m2 = _mm512_loadu_ps(p + 32), m3 = _mm512_loadu_ps(p + 48);
        const __m512i firstTwo = LaneIndices<Path>({0, 4, 8, 12, 16, 20, 24, 28, 1, 5, 9, 13, 17, 21, 25, 29});
        const __m512i lastTwo = LaneIndices<Path>({2, 6, 10, 14, 18, 22, 26, 30, 3, 7, 11, 15, 19, 23, 27, 31});
        const __m512 bg0 = _mm512_permutex2var_ps(m0, firstTwo, m1), ra0 = _mm512_permutex2var_ps(m0, lastTwo, m1);
        const __m512 bg1 = _mm512_permutex2var_ps(m2, firstTwo, m3), ra1 = _mm512_permutex2var_ps(m2, lastTwo, m3);
        const __m512i lowHalves = LaneIndices<Path>({0, 1, 2, 3, 4, 5, 6, 7, 16, 17, 18, 19, 20, 21, 22, 23});
        const __m512i highHalves = LaneIndices<Path>({8, 9, 10, 11, 12, 13, 14, 15, 24, 25, 26, 27, 28, 29, 30, 31});
        pixels = {reinterpret_cast<FloatLanes<Path>>(_mm512_permutex2var_ps(ra0, lowHalves, ra1)),
                  reinterpret_cast<FloatLanes<Path>>(_mm512_permutex2var_ps(bg0, highHalves, bg1)),
                  reinterpret_cast<FloatLanes<Path>>(_mm512_permutex2var_ps(bg0, lowHalves, bg1)),
                  reinterpret_cast<FloatLanes<Path>>(_mm512_permutex2var_ps(ra0, highHalves, ra1))};
        return true;
    }
#endif
    (void)first;
    (void)pixels;
    return false;
}

// Lane i's column from `x0`, counted from x0: i, or last - x0 for the lanes
// that would lie past the column `last`.
template <class Path>
inline IntLanes<Path> ColumnsUpTo(std::int32_t x0, std::int32_t last) {
    const IntLanes<Path> lastLane = SplatInt<Path>(last - x0);
    return LaneIndex<Path>() < lastLane ? LaneIndex<Path>() : lastLane;
}

// The stored pixels of the step of columns from `x0` of a row, W of them from
// a plain load where the path can sort them; the columns from `last` on read
// the pixel at `last` again.
template <class Path, PixelFormatKind Kind>
inline ColourAlpha<Path> LoadColumns(const std::uint8_t* sourceRow, std::int32_t x0, std::int32_t last) {
    constexpr std::int32_t bpp = kBytesPerPixel<Kind>;
    const std::uint8_t* const first = sourceRow + static_cast<std::int64_t>(x0) * bpp;
    ColourAlpha<Path> pixels;
    if (x0 + Path::kWidth - 1 <= last && LoadConsecutivePixels<Path, Kind>(first, pixels)) return pixels;
    return LoadPixels<Path, Kind, true>(first, Addresses<Path, true>{ColumnsUpTo<Path>(x0, last) * bpp});
}

template <class Path, PixelFormatKind Kind>
inline Colour<Path> StraightColumns(const std::uint8_t* sourceRow, std::int32_t x0, std::int32_t last) {
    if constexpr (Kind == PixelFormatKind::ARGB8 || Kind == PixelFormatKind::BGRA8) {
        if (x0 + Path::kWidth - 1 <= last) {
            UintLanes<Path> w;
            std::memcpy(&w, sourceRow + static_cast<std::int64_t>(x0) * 4, sizeof w);
            return StraightOfWords<Path, Kind>(w);
        }
        return StraightOfWords<Path, Kind>(LoadWords<Path, true>(sourceRow + static_cast<std::int64_t>(x0) * 4,
                                                                 Addresses<Path, true>{ColumnsUpTo<Path>(x0, last) * 4}));
    } else {
        return Straight<Path>(LoadColumns<Path, Kind>(sourceRow, x0, last));
    }
}

// The stored pixels under the step from column x0; lanes past the row's end
// read its last pixel again and are not written.
template <class Path, PixelFormatKind Kind>
inline ColourAlpha<Path> LoadStep(const std::uint8_t* sourceRow, std::int32_t x0, std::int32_t width) {
    return LoadColumns<Path, Kind>(sourceRow, x0, width - 1);
}

}  // namespace wide_row
