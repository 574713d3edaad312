// The pixel loop of a row, several pixels per step: lane i of every vector
// holds pixel x0 + i, and each lane goes through exactly the single-precision
// operations, in exactly the order, that the stages write for one pixel
// (sampling.h, glow_noise_balance.h, display_composite.h, pixel_layouts.h).
// Vector lanes are IEEE operations one by one, contraction is off, so the
// bytes are those of a pixel rendered alone.
//
// Written once, compiled once per vector width in its own file. Every function
// here is a template on the path tag (Sse2Lanes, Avx2Lanes, Avx512Lanes), so
// the code built with AVX2 or AVX-512 enabled has names of its own and no inline function of another
// file can be replaced by an AVX2 copy when the program is linked. For the
// same reason this header includes nothing that defines inline functions of
// its own.
#pragma once

#include "render/kernel_context.h"
#include "render/pixel_format_kind.h"

#include <immintrin.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <utility>

namespace wide_row {

struct Sse2Lanes {
    static constexpr int kWidth = 4;
};
struct Avx2Lanes {
    static constexpr int kWidth = 8;
};
struct Avx512Lanes {
    static constexpr int kWidth = 16;
};

template <int W>
struct LaneVectors;
template <>
struct LaneVectors<4> {
    using Float = float __attribute__((vector_size(16)));
    using Int = std::int32_t __attribute__((vector_size(16)));
    using Uint = std::uint32_t __attribute__((vector_size(16)));
};
template <>
struct LaneVectors<8> {
    using Float = float __attribute__((vector_size(32)));
    using Int = std::int32_t __attribute__((vector_size(32)));
    using Uint = std::uint32_t __attribute__((vector_size(32)));
};
template <>
struct LaneVectors<16> {
    using Float = float __attribute__((vector_size(64)));
    using Int = std::int32_t __attribute__((vector_size(64)));
    using Uint = std::uint32_t __attribute__((vector_size(64)));
};

template <class Path>
using FloatLanes = typename LaneVectors<Path::kWidth>::Float;
template <class Path>
using IntLanes = typename LaneVectors<Path::kWidth>::Int;  // also comparison masks
template <class Path>
using UintLanes = typename LaneVectors<Path::kWidth>::Uint;

template <class Path>
inline FloatLanes<Path> Splat(float s) {
    FloatLanes<Path> v;
    for (int i = 0; i < Path::kWidth; ++i) v[i] = s;
    return v;
}

template <class Path>
inline IntLanes<Path> SplatInt(std::int32_t s) {
    IntLanes<Path> v;
    for (int i = 0; i < Path::kWidth; ++i) v[i] = s;
    return v;
}

template <class Path>
inline IntLanes<Path> LaneIndex() {
    IntLanes<Path> v;
    for (int i = 0; i < Path::kWidth; ++i) v[i] = i;
    return v;
}

#if defined(__AVX512F__)
// Lane indices for the permutes of sixteen lanes, each counting the lanes of
// one register or of two registers one after the other.
template <class Path>
inline __m512i LaneIndices(std::initializer_list<int> lanes) {
    IntLanes<Path> v{};
    int i = 0;
    for (int lane : lanes) v[i++] = lane;
    return reinterpret_cast<__m512i>(v);
}
#endif

template <class Path>
inline int LaneMask(IntLanes<Path> mask) {
    if constexpr (Path::kWidth == 16) {
#if defined(__AVX512DQ__)
        return static_cast<int>(_mm512_movepi32_mask(reinterpret_cast<__m512i>(mask)));
#else
        static_assert(Path::kWidth != 16, "sixteen lanes need AVX-512");
        return 0;
#endif
    } else if constexpr (Path::kWidth == 8) {
#if defined(__AVX__)
        return _mm256_movemask_ps(reinterpret_cast<__m256>(mask));
#else
        static_assert(Path::kWidth != 8, "eight lanes need AVX");
        return 0;
#endif
    } else {
        return _mm_movemask_ps(reinterpret_cast<__m128>(mask));
    }
}

template <class Path>
inline bool AllLanes(IntLanes<Path> mask) {
    return LaneMask<Path>(mask) == (1 << Path::kWidth) - 1;
}

template <class Path>
inline FloatLanes<Path> ToFloat(IntLanes<Path> v) {
    return __builtin_convertvector(v, FloatLanes<Path>);
}

// Truncation toward zero, for values inside the 32-bit range.
template <class Path>
inline IntLanes<Path> TruncateToInt(FloatLanes<Path> v) {
    return __builtin_convertvector(v, IntLanes<Path>);
}

// v < bound ? v : bound and v > bound ? v : bound, lane by lane, in one
// instruction each: the processor's minimum and maximum return their second
// operand unless the first is lower or higher (so NaN gives the bound).
template <class Path>
inline FloatLanes<Path> LowerOr(FloatLanes<Path> v, FloatLanes<Path> bound) {
    if constexpr (Path::kWidth == 16) {
#if defined(__AVX512F__)
        // The zero-masked form with every lane set is the plain instruction;
        // GCC 12 warns about the undefined register the plain intrinsic starts from.
        return reinterpret_cast<FloatLanes<Path>>(_mm512_maskz_min_ps(0xFFFF, reinterpret_cast<__m512>(v), reinterpret_cast<__m512>(bound)));
#endif
    } else if constexpr (Path::kWidth == 8) {
#if defined(__AVX__)
        return reinterpret_cast<FloatLanes<Path>>(_mm256_min_ps(reinterpret_cast<__m256>(v), reinterpret_cast<__m256>(bound)));
#endif
    } else {
        return reinterpret_cast<FloatLanes<Path>>(_mm_min_ps(reinterpret_cast<__m128>(v), reinterpret_cast<__m128>(bound)));
    }
}

template <class Path>
inline FloatLanes<Path> HigherOr(FloatLanes<Path> v, FloatLanes<Path> bound) {
    if constexpr (Path::kWidth == 16) {
#if defined(__AVX512F__)
        return reinterpret_cast<FloatLanes<Path>>(_mm512_maskz_max_ps(0xFFFF, reinterpret_cast<__m512>(v), reinterpret_cast<__m512>(bound)));
#endif
    } else if constexpr (Path::kWidth == 8) {
#if defined(__AVX__)
        return reinterpret_cast<FloatLanes<Path>>(_mm256_max_ps(reinterpret_cast<__m256>(v), reinterpret_cast<__m256>(bound)));
#endif
    } else {
        return reinterpret_cast<FloatLanes<Path>>(_mm_max_ps(reinterpret_cast<__m128>(v), reinterpret_cast<__m128>(bound)));
    }
}

// Upper bound first, so NaN becomes 1, then the lower bound.
template <class Path>
inline FloatLanes<Path> ClampUnit(FloatLanes<Path> v) {
    return HigherOr<Path>(LowerOr<Path>(v, Splat<Path>(1.0f)), Splat<Path>(0.0f));
}

// lowbias32, lane by lane, modulo 2^32.
template <class Path>
inline UintLanes<Path> HashU32(UintLanes<Path> x) {
    x ^= x >> 16;
    x *= 0x7FEB352Du;
    x ^= x >> 15;
    x *= 0x846CA68Bu;
    x ^= x >> 16;
    return x;
}

// n / 16777215 in single precision for every n in [0, 2^24), without a
// division. n converts to float exactly and n / 2^24 is that float with its
// exponent lowered by 24; the true quotient exceeds n / 2^24 by a factor of
// 1 + 1/(2^24 - 1), which is more than half and less than one unit in the
// last place of any float, so the rounded quotient is the next float up: one
// more in the bit pattern. For n = 0 the pattern turns negative and the
// result is 0. (Checked against the division for every n by the tests.)
template <class Path>
inline FloatLanes<Path> Over2To24Minus1(IntLanes<Path> n) {
    const IntLanes<Path> bits = reinterpret_cast<IntLanes<Path>>(ToFloat<Path>(n)) - 0x0BFFFFFF;
    const FloatLanes<Path> q = reinterpret_cast<FloatLanes<Path>>(bits);
    return HigherOr<Path>(q, Splat<Path>(0.0f));
}

// The low 24 bits of a hash onto [-1, 1].
template <class Path>
inline FloatLanes<Path> HashToSigned(UintLanes<Path> h) {
    const FloatLanes<Path> q = Over2To24Minus1<Path>(reinterpret_cast<IntLanes<Path>>(h & 0xFFFFFFu));
    return (q + q) - 1.0f;
}

template <class Path>
inline FloatLanes<Path> PixelNoise(UintLanes<Path> pixelSeed, std::uint32_t offset) {
    return HashToSigned<Path>(HashU32<Path>(pixelSeed + offset));
}

template <class Path>
struct Colour {
    FloatLanes<Path> r, g, b;
};

template <class Path>
struct ColourAlpha {
    FloatLanes<Path> r, g, b, a;
};

template <class Path>
inline FloatLanes<Path> Luma(const Colour<Path>& c) {
    return (c.r * 0.299f + c.g * 0.587f) + c.b * 0.114f;
}

// Average of a plus and a minus tap, written as a move from the minus tap.
template <class Path>
inline Colour<Path> AverageTaps(const Colour<Path>& plus, const Colour<Path>& minus) {
    return {(plus.r - minus.r) * 0.5f + minus.r, (plus.g - minus.g) * 0.5f + minus.g,
            (plus.b - minus.b) * 0.5f + minus.b};
}

// ---------------------------------------------------------------------------
// Pixel layouts: one pixel per lane, loaded from the lane's own address.

template <PixelFormatKind Kind>
inline constexpr int kBytesPerPixel = Kind == PixelFormatKind::ARGB16 ? 8 : Kind == PixelFormatKind::BGRA32F ? 16 : 4;

// Where each lane's pixel starts, relative to the top row of the input. With
// Narrow (a compact frame), every offset fits in 32 bits and the offsets are lanes
// of a vector (AVX2 gathers them in one instruction); otherwise each lane
// keeps a 64-bit offset.
template <class Path, bool Narrow>
struct Addresses;
template <class Path>
struct Addresses<Path, true> {
    IntLanes<Path> offset;
};
template <class Path>
struct Addresses<Path, false> {
    std::int64_t offset[Path::kWidth];
};

template <class Path, bool Narrow>
inline Addresses<Path, Narrow> AddressesOf(IntLanes<Path> rowOffset32, const std::int64_t* rowOffset64,
                                           IntLanes<Path> column, std::int32_t bytesPerPixel) {
    Addresses<Path, Narrow> a;
    if constexpr (Narrow) {
        a.offset = rowOffset32 + column * bytesPerPixel;
    } else {
        for (int i = 0; i < Path::kWidth; ++i) {
            a.offset[i] = rowOffset64[i] + static_cast<std::int64_t>(column[i]) * bytesPerPixel;
        }
    }
    return a;
}

template <class Path, bool Narrow>
inline std::int64_t LaneOffset(const Addresses<Path, Narrow>& a, int lane) {
    return a.offset[lane];
}

template <class Path, bool Narrow, std::size_t... Lane>
inline UintLanes<Path> LoadWordsByLane(const std::uint8_t* base, const Addresses<Path, Narrow>& a,
                                       std::index_sequence<Lane...>) {
    auto load = [&](int lane) {
        std::uint32_t word;
        std::memcpy(&word, base + LaneOffset<Path, Narrow>(a, lane), sizeof word);
        return word;
    };
    return UintLanes<Path>{load(static_cast<int>(Lane))...};
}

// The 32-bit word at `base` + offset in every lane.
template <class Path, bool Narrow>
inline UintLanes<Path> LoadWords(const std::uint8_t* base, const Addresses<Path, Narrow>& a) {
#if defined(__AVX512F__)
    if constexpr (Narrow && Path::kWidth == 16) {
        return reinterpret_cast<UintLanes<Path>>(_mm512_mask_i32gather_epi32(
            _mm512_setzero_si512(), 0xFFFF, reinterpret_cast<__m512i>(a.offset), reinterpret_cast<const int*>(base), 1));
    }
#endif
#if defined(__AVX2__)
    if constexpr (Narrow && Path::kWidth == 8) {
        return reinterpret_cast<UintLanes<Path>>(_mm256_i32gather_epi32(
            reinterpret_cast<const int*>(base), reinterpret_cast<__m256i>(a.offset), 1));
    }
#endif
    return LoadWordsByLane<Path, Narrow>(base, a, std::make_index_sequence<Path::kWidth>{});
}

template <class Path, bool Narrow>
inline FloatLanes<Path> LoadFloats(const std::uint8_t* base, const Addresses<Path, Narrow>& a) {
    return reinterpret_cast<FloatLanes<Path>>(LoadWords<Path, Narrow>(base, a));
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
    return ToFloat<Path>(k) / 255.0f;
}

template <class Path>
inline FloatLanes<Path> WordValue(UintLanes<Path> words, int shift) {
    const IntLanes<Path> k = reinterpret_cast<IntLanes<Path>>((words >> shift) & 0xFFFFu);
    return ToFloat<Path>(k) * (1.0f / 32768.0f);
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
template <class Path, PixelFormatKind Kind, bool Narrow>
inline ColourAlpha<Path> LoadPixels(const std::uint8_t* base, const Addresses<Path, Narrow>& p) {
    if constexpr (Kind == PixelFormatKind::ARGB8 || Kind == PixelFormatKind::BGRA8) {
        using S = ByteShifts<Kind>;
        const UintLanes<Path> w = LoadWords<Path, Narrow>(base, p);
        return {ByteValue<Path>(w, S::r), ByteValue<Path>(w, S::g), ByteValue<Path>(w, S::b),
                ByteValue<Path>(w, S::a)};
    } else if constexpr (Kind == PixelFormatKind::ARGB16) {
        const UintLanes<Path> alphaRed = LoadWords<Path, Narrow>(base, p);
        const UintLanes<Path> greenBlue = LoadWords<Path, Narrow>(base + 4, p);
        return {WordValue<Path>(alphaRed, 16), WordValue<Path>(greenBlue, 0),
                WordValue<Path>(greenBlue, 16), WordValue<Path>(alphaRed, 0)};
    } else {
        return {LoadFloats<Path, Narrow>(base + 8, p), LoadFloats<Path, Narrow>(base + 4, p), LoadFloats<Path, Narrow>(base + 0, p),
                LoadFloats<Path, Narrow>(base + 12, p)};
    }
}

// Colour divided by alpha; black where alpha is at most 1e-6 or not a number.
// Where every lane's alpha is exactly 1 the division is skipped: x / 1 is x.
template <class Path>
inline Colour<Path> Straight(const ColourAlpha<Path>& p) {
    if (AllLanes<Path>(p.a == 1.0f)) return {p.r, p.g, p.b};
    const IntLanes<Path> keep = p.a > 1e-6f;
    const FloatLanes<Path> zero = Splat<Path>(0.0f);
    return {keep ? p.r / p.a : zero, keep ? p.g / p.a : zero, keep ? p.b / p.a : zero};
}

// The straight colours of the lanes' pixels. In the 8-bit layouts an opaque
// step is recognised from the alpha bytes, before any division.
template <class Path, PixelFormatKind Kind>
inline Colour<Path> StraightOfWords(UintLanes<Path> w) {
    using S = ByteShifts<Kind>;
    const IntLanes<Path> alphaByte = reinterpret_cast<IntLanes<Path>>(w >> S::a & 0xFFu);
    if (AllLanes<Path>(alphaByte == 255)) {
        return {ByteValue<Path>(w, S::r), ByteValue<Path>(w, S::g), ByteValue<Path>(w, S::b)};
    }
    return Straight<Path>({ByteValue<Path>(w, S::r), ByteValue<Path>(w, S::g), ByteValue<Path>(w, S::b),
                           ByteValue<Path>(w, S::a)});
}

template <class Path>
inline Colour<Path> InterpolateColours(const Colour<Path>& t00, const Colour<Path>& t10, const Colour<Path>& t01,
                                       const Colour<Path>& t11, FloatLanes<Path> fx, FloatLanes<Path> fy);

// A bilinear sample from the stored words of its four pixels in 8 bits. Where
// every pixel of the quad is opaque (their alpha bytes, and-ed, are 255) the
// colours are used as they are, without a division by alpha: x / 1 is x.
template <class Path, PixelFormatKind Kind>
inline Colour<Path> BilinearOfWords(UintLanes<Path> w00, UintLanes<Path> w10, UintLanes<Path> w01,
                                    UintLanes<Path> w11, FloatLanes<Path> fx, FloatLanes<Path> fy) {
    using S = ByteShifts<Kind>;
    const UintLanes<Path> all = w00 & w10 & w01 & w11;
    if (AllLanes<Path>(reinterpret_cast<IntLanes<Path>>(all >> S::a & 0xFFu) == 255)) {
        auto opaque = [](UintLanes<Path> w) -> Colour<Path> {
            return {ByteValue<Path>(w, S::r), ByteValue<Path>(w, S::g), ByteValue<Path>(w, S::b)};
        };
        return InterpolateColours<Path>(opaque(w00), opaque(w10), opaque(w01), opaque(w11), fx, fy);
    }
    return InterpolateColours<Path>(StraightOfWords<Path, Kind>(w00), StraightOfWords<Path, Kind>(w10),
                                    StraightOfWords<Path, Kind>(w01), StraightOfWords<Path, Kind>(w11), fx, fy);
}

template <class Path, PixelFormatKind Kind, bool Narrow>
inline Colour<Path> LoadStraight(const std::uint8_t* base, const Addresses<Path, Narrow>& p) {
    if constexpr (Kind == PixelFormatKind::ARGB8 || Kind == PixelFormatKind::BGRA8) {
        return StraightOfWords<Path, Kind>(LoadWords<Path, Narrow>(base, p));
    } else {
        return Straight<Path>(LoadPixels<Path, Kind, Narrow>(base, p));
    }
}

// A full step is one fixed-size copy; the last, shorter one copies only its
// own pixels.
template <class Path>
inline void CopyOut(std::uint8_t* out, const void* buffer, int count, std::size_t bytesPerPixel) {
    if (count == Path::kWidth) {
        std::memcpy(out, buffer, Path::kWidth * bytesPerPixel);
    } else {
        std::memcpy(out, buffer, static_cast<std::size_t>(count) * bytesPerPixel);
    }
}

// Stores the first `count` lanes, values in [0, 1], into consecutive pixels
// from `out`; nothing past the last of them is written.
template <class Path, PixelFormatKind Kind>
inline void StorePixels(std::uint8_t* out, int count, const ColourAlpha<Path>& v) {
    constexpr int W = Path::kWidth;
    if constexpr (Kind == PixelFormatKind::ARGB8 || Kind == PixelFormatKind::BGRA8) {
        using S = ByteShifts<Kind>;
        auto byte = [](FloatLanes<Path> c) {
            return reinterpret_cast<UintLanes<Path>>(TruncateToInt<Path>(c * 255.0f + 0.5f));
        };
        const UintLanes<Path> words = byte(v.r) << S::r | byte(v.g) << S::g | byte(v.b) << S::b |
                                      byte(v.a) << S::a;
        if (count == W) {
            std::memcpy(out, &words, sizeof words);
            return;
        }
        std::uint32_t buffer[W];
        std::memcpy(buffer, &words, sizeof buffer);
        CopyOut<Path>(out, buffer, count, 4);
    } else if constexpr (Kind == PixelFormatKind::ARGB16) {
        auto word = [](FloatLanes<Path> c) {
            return reinterpret_cast<UintLanes<Path>>(TruncateToInt<Path>(c * 32768.0f + 0.5f)) & 0xFFFFu;
        };
        const UintLanes<Path> alphaRed = word(v.a) | word(v.r) << 16;
        const UintLanes<Path> greenBlue = word(v.g) | word(v.b) << 16;
#if defined(__AVX512F__)
        if constexpr (W == 16) {
            if (count == W) {
                // The two words of each pixel interleaved, eight pixels a register.
                const __m512i ar = reinterpret_cast<__m512i>(alphaRed), gb = reinterpret_cast<__m512i>(greenBlue);
                const __m512i first = LaneIndices<Path>({0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23});
                const __m512i second = LaneIndices<Path>({8, 24, 9, 25, 10, 26, 11, 27, 12, 28, 13, 29, 14, 30, 15, 31});
                _mm512_storeu_si512(out, _mm512_permutex2var_epi32(ar, first, gb));
                _mm512_storeu_si512(out + 64, _mm512_permutex2var_epi32(ar, second, gb));
                return;
            }
        }
#endif
#if defined(__AVX2__)
        if constexpr (W == 8) {
            if (count == W) {
                // Interleave the two words of each pixel; each half of the
                // unpacked registers holds two pixels of each four.
                const __m256i low = _mm256_unpacklo_epi32(reinterpret_cast<__m256i>(alphaRed), reinterpret_cast<__m256i>(greenBlue));
                const __m256i high = _mm256_unpackhi_epi32(reinterpret_cast<__m256i>(alphaRed), reinterpret_cast<__m256i>(greenBlue));
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), _mm256_permute2x128_si256(low, high, 0x20));
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 32), _mm256_permute2x128_si256(low, high, 0x31));
                return;
            }
        }
#endif
        std::uint32_t buffer[2 * W];
        #pragma GCC unroll 8
        for (int i = 0; i < W; ++i) {
            buffer[2 * i] = alphaRed[i];
            buffer[2 * i + 1] = greenBlue[i];
        }
        CopyOut<Path>(out, buffer, count, 8);
    } else {
#if defined(__AVX512F__)
        if constexpr (W == 16) {
            if (count == W) {
                // Blue with green and red with alpha interleaved, eight
                // pixels a register, then four whole pixels a register.
                const __m512 b = reinterpret_cast<__m512>(v.b), g = reinterpret_cast<__m512>(v.g);
                const __m512 r = reinterpret_cast<__m512>(v.r), a = reinterpret_cast<__m512>(v.a);
                const __m512i lowLanes = LaneIndices<Path>({0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23});
                const __m512i highLanes = LaneIndices<Path>({8, 24, 9, 25, 10, 26, 11, 27, 12, 28, 13, 29, 14, 30, 15, 31});
                const __m512 bg0 = _mm512_permutex2var_ps(b, lowLanes, g), bg1 = _mm512_permutex2var_ps(b, highLanes, g);
                const __m512 ra0 = _mm512_permutex2var_ps(r, lowLanes, a), ra1 = _mm512_permutex2var_ps(r, highLanes, a);
                const __m512i firstFour = LaneIndices<Path>({0, 1, 16, 17, 2, 3, 18, 19, 4, 5, 20, 21, 6, 7, 22, 23});
                const __m512i nextFour = LaneIndices<Path>({8, 9, 24, 25, 10, 11, 26, 27, 12, 13, 28, 29, 14, 15, 30, 31});
                float* const o = reinterpret_cast<float*>(out);
                _mm512_storeu_ps(o, _mm512_permutex2var_ps(bg0, firstFour, ra0));
                _mm512_storeu_ps(o + 16, _mm512_permutex2var_ps(bg0, nextFour, ra0));
                _mm512_storeu_ps(o + 32, _mm512_permutex2var_ps(bg1, firstFour, ra1));
                _mm512_storeu_ps(o + 48, _mm512_permutex2var_ps(bg1, nextFour, ra1));
                return;
            }
        }
#endif
#if defined(__AVX2__)
        if constexpr (W == 8) {
            if (count == W) {
                // A 4x4 transpose in each half gives pixels i and i + 4 of a
                // register's halves.
                const __m256 b = reinterpret_cast<__m256>(v.b), g = reinterpret_cast<__m256>(v.g);
                const __m256 r = reinterpret_cast<__m256>(v.r), a = reinterpret_cast<__m256>(v.a);
                const __m256 bgLow = _mm256_unpacklo_ps(b, g), bgHigh = _mm256_unpackhi_ps(b, g);
                const __m256 raLow = _mm256_unpacklo_ps(r, a), raHigh = _mm256_unpackhi_ps(r, a);
                const __m256 p04 = _mm256_shuffle_ps(bgLow, raLow, 0x44), p15 = _mm256_shuffle_ps(bgLow, raLow, 0xEE);
                const __m256 p26 = _mm256_shuffle_ps(bgHigh, raHigh, 0x44), p37 = _mm256_shuffle_ps(bgHigh, raHigh, 0xEE);
                float* const o = reinterpret_cast<float*>(out);
                _mm256_storeu_ps(o, _mm256_permute2f128_ps(p04, p15, 0x20));
                _mm256_storeu_ps(o + 8, _mm256_permute2f128_ps(p26, p37, 0x20));
                _mm256_storeu_ps(o + 16, _mm256_permute2f128_ps(p04, p15, 0x31));
                _mm256_storeu_ps(o + 24, _mm256_permute2f128_ps(p26, p37, 0x31));
                return;
            }
        }
#endif
        float buffer[4 * W];
        #pragma GCC unroll 8
        for (int i = 0; i < W; ++i) {
            buffer[4 * i] = v.b[i];
            buffer[4 * i + 1] = v.g[i];
            buffer[4 * i + 2] = v.r[i];
            buffer[4 * i + 3] = v.a[i];
        }
        CopyOut<Path>(out, buffer, count, 16);
    }
}

// ---------------------------------------------------------------------------
// Bilinear reads.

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
    return t;
}

// The two input rows a set of reads at one vertical position interpolates:
// their indices, and without narrow offsets also their byte offsets from the
// top row (narrow ones are worked out only where a read gathers).
template <class Path, bool Narrow>
struct RowPair {
    IntLanes<Path> top;
    IntLanes<Path> bottom;
    std::int64_t top64[Narrow ? 1 : Path::kWidth];
    std::int64_t bottom64[Narrow ? 1 : Path::kWidth];
    FloatLanes<Path> fy;
    // Every lane reads the same two rows: the reads can then come from a few
    // plain loads of those rows instead of gathers.
    bool sameRows = false;
    std::int32_t topRow = 0;  // lane 0's rows
    std::int32_t bottomRow = 0;
    // The lanes' top rows are two neighbouring rows (a curved row crosses
    // from one input row into the next within the step).
    bool adjacentRows = false;
    // The highest and the lowest row any lane reads, where sameRows or
    // adjacentRows holds. These three are set by FindSpanOfRows, for the
    // reads of the picture only.
    std::int32_t firstRow = 0;
    std::int32_t lastRow = 0;
};

template <class Path, bool Narrow>
inline RowPair<Path, Narrow> RowsAt(const KernelFrameContext& f, FloatLanes<Path> py) {
    const AxisTaps<Path> t = Axis<Path, Narrow>(py, f.hMax, f.height - 1);
    RowPair<Path, Narrow> rows;
    rows.top = t.i0;
    rows.bottom = t.i1;
    if constexpr (!Narrow) {
        for (int i = 0; i < Path::kWidth; ++i) {
            rows.top64[i] = static_cast<std::int64_t>(t.i0[i]) * f.inputRowbytes;
            rows.bottom64[i] = static_cast<std::int64_t>(t.i1[i]) * f.inputRowbytes;
        }
    }
    rows.sameRows = AllLanes<Path>(t.i0 == SplatInt<Path>(t.i0[0]));
    rows.topRow = t.i0[0];
    rows.bottomRow = t.i1[0];
    rows.fy = t.f;
    return rows;
}

// Sets the span of rows of reads whose lanes share their rows or lie on two
// neighbouring ones.
template <class Path, bool Narrow>
inline void FindSpanOfRows(RowPair<Path, Narrow>& rows, std::int32_t height) {
    rows.firstRow = rows.topRow;
    rows.lastRow = rows.bottomRow;
    if (rows.sameRows) return;
    // Lane 0 on the upper of the two rows or on the lower one.
    const IntLanes<Path> fromLaneZero = rows.top - SplatInt<Path>(rows.topRow);
    const bool down = AllLanes<Path>((fromLaneZero & ~1) == 0);
    const bool up = !down && AllLanes<Path>(((fromLaneZero + 1) & ~1) == 0);
    rows.adjacentRows = down || up;
    rows.firstRow = up ? rows.topRow - 1 : rows.topRow;
    const std::int32_t belowSecond = rows.firstRow + 2;
    rows.lastRow = belowSecond < height - 1 ? belowSecond : height - 1;
}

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

// 8-bit reads from the two rows every lane shares, where the lanes lie on
// consecutive columns, each with its right neighbour: the four pixels of the
// lanes are four plain loads of the same stored words a gather would load.
template <class Path, PixelFormatKind Kind>
inline bool BilinearFromConsecutiveColumns(const KernelFrameContext& f, const RowPair<Path, true>& rows,
                                           const AxisTaps<Path>& x, Colour<Path>& result) {
    const std::int32_t first = x.i0[0];
    if (!AllLanes<Path>((x.i0 == LaneIndex<Path>() + first) & (x.i1 == x.i0 + 1))) return false;
    auto load = [](const std::uint8_t* at) {
        UintLanes<Path> words;
        std::memcpy(&words, at, sizeof words);
        return words;
    };
    const std::int64_t left = static_cast<std::int64_t>(first) * 4;
    const std::uint8_t* const topRow = f.input + rows.topRow * f.inputRowbytes + left;
    const std::uint8_t* const bottomRow = f.input + rows.bottomRow * f.inputRowbytes + left;
    result = BilinearOfWords<Path, Kind>(load(topRow), load(topRow + 4), load(bottomRow), load(bottomRow + 4), x.f,
                                         rows.fy);
    return true;
}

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
    constexpr int kWindow = 32;
    if (f.width < kWindow) return false;
    const std::int32_t start = x.i0[0] < f.width - kWindow ? x.i0[0] : f.width - kWindow;
    const IntLanes<Path> left = x.i0 - start;
    const IntLanes<Path> right = x.i1 - start;
    // Both indices of every lane in [0, 32): as unsigned numbers, so negative
    // ones fail too.
    if (!AllLanes<Path>(((left | right) & ~(kWindow - 1)) == 0)) return false;
    const std::uint8_t* const top = f.input + rows.topRow * f.inputRowbytes + static_cast<std::int64_t>(start) * 4;
    const std::uint8_t* const bottom = f.input + rows.bottomRow * f.inputRowbytes + static_cast<std::int64_t>(start) * 4;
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

// Float and 16-bit, where every lane's right neighbour is the next pixel of
// the row: one load per lane and row brings both of its pixels in that row.
template <class Path, PixelFormatKind Kind>
    requires(Path::kWidth == 16)
inline bool BilinearFromPixelPairs(const KernelFrameContext& f, const RowPair<Path, true>& rows, const AxisTaps<Path>& x,
                                   Colour<Path>& result) {
    constexpr std::int32_t bpp = kBytesPerPixel<Kind>;
    if (!AllLanes<Path>(x.i1 == x.i0 + 1)) return false;
    const IntLanes<Path> columnBytes = x.i0 * bpp;
    ColourAlpha<Path> corner[4];  // t00, t10, t01, t11
    #pragma GCC unroll 2
    for (int r = 0; r < 2; ++r) {
        const std::uint8_t* const row = f.input + (r == 0 ? rows.topRow : rows.bottomRow) * f.inputRowbytes;
        if constexpr (Kind == PixelFormatKind::BGRA32F) {
            // Lanes i and i + 8 share a register, each half the lane's pixel
            // and its neighbour; an 8x8 transpose in each half sorts them.
            __m512 m[8];
            #pragma GCC unroll 8
            for (int i = 0; i < 8; ++i) {
                const __m256 low = _mm256_loadu_ps(reinterpret_cast<const float*>(row + columnBytes[i]));
                const __m256 high = _mm256_loadu_ps(reinterpret_cast<const float*>(row + columnBytes[i + 8]));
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
                    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + columnBytes[lane]));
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
    result = InterpolateColours<Path>(Straight<Path>(corner[0]), Straight<Path>(corner[1]), Straight<Path>(corner[2]),
                                      Straight<Path>(corner[3]), x.f, rows.fy);
    return true;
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
    constexpr int kWindow = 16;
    if (f.width < kWindow) return false;
    const std::int32_t start = x.i0[0] < f.width - kWindow ? x.i0[0] : f.width - kWindow;
    const __m256i left = reinterpret_cast<__m256i>(x.i0 - start);
    const __m256i right = reinterpret_cast<__m256i>(x.i1 - start);
    // Both indices of every lane in [0, 16): as unsigned numbers, so negative
    // ones fail too.
    const __m256i either = _mm256_or_si256(left, right);
    if (_mm256_testz_si256(either, _mm256_set1_epi32(~(kWindow - 1))) == 0) return false;

    const __m256i seven = _mm256_set1_epi32(7);
    const __m256i leftHigh = _mm256_cmpgt_epi32(left, seven);
    const __m256i rightHigh = _mm256_cmpgt_epi32(right, seven);
    auto pick = [](__m256i low, __m256i high, __m256i index, __m256i useHigh) {
        return reinterpret_cast<UintLanes<Path>>(_mm256_blendv_epi8(
            _mm256_permutevar8x32_epi32(low, index), _mm256_permutevar8x32_epi32(high, index), useHigh));
    };
    const std::uint8_t* const top = topRow + static_cast<std::int64_t>(start) * 4;
    const std::uint8_t* const bottom = bottomRow + static_cast<std::int64_t>(start) * 4;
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
template <class Path, PixelFormatKind Kind>
    requires(Path::kWidth == 8)
inline bool BilinearFromPixelPairs(const KernelFrameContext& f, const RowPair<Path, true>& rows, const AxisTaps<Path>& x,
                                   Colour<Path>& result) {
    constexpr std::int32_t bpp = kBytesPerPixel<Kind>;
    if (!AllLanes<Path>(x.i1 == x.i0 + 1)) return false;
    const IntLanes<Path> columnBytes = x.i0 * bpp;
    ColourAlpha<Path> corner[4];  // t00, t10, t01, t11
    #pragma GCC unroll 8
    for (int r = 0; r < 2; ++r) {
        const std::uint8_t* const row = f.input + (r == 0 ? rows.topRow : rows.bottomRow) * f.inputRowbytes;
        if constexpr (Kind == PixelFormatKind::BGRA32F) {
            __m256 pairs[8];
            #pragma GCC unroll 8
            for (int i = 0; i < 8; ++i) pairs[i] = _mm256_loadu_ps(reinterpret_cast<const float*>(row + columnBytes[i]));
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
                const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + columnBytes[i]));
                const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + columnBytes[i + 4]));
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
    result = InterpolateColours<Path>(Straight<Path>(corner[0]), Straight<Path>(corner[1]), Straight<Path>(corner[2]),
                                      Straight<Path>(corner[3]), x.f, rows.fy);
    return true;
}
#endif

// A bilinear read straight from the stored pixels, at the columns `x`.
template <class Path, PixelFormatKind Kind, bool Narrow>
inline Colour<Path> BilinearOfStored(const KernelFrameContext& f, const RowPair<Path, Narrow>& rows, const AxisTaps<Path>& x) {
    constexpr std::int32_t bpp = kBytesPerPixel<Kind>;
    if constexpr (Narrow) {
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
    if constexpr (Narrow) {
        const std::int32_t rowbytes = static_cast<std::int32_t>(f.inputRowbytes);
        top32 = rows.top * rowbytes;
        bottom32 = rows.bottom * rowbytes;
    }
    const Colour<Path> t00 =
        LoadStraight<Path, Kind, Narrow>(f.input, AddressesOf<Path, Narrow>(top32, rows.top64, x.i0, bpp));
    const Colour<Path> t10 =
        LoadStraight<Path, Kind, Narrow>(f.input, AddressesOf<Path, Narrow>(top32, rows.top64, x.i1, bpp));
    const Colour<Path> t01 =
        LoadStraight<Path, Kind, Narrow>(f.input, AddressesOf<Path, Narrow>(bottom32, rows.bottom64, x.i0, bpp));
    const Colour<Path> t11 =
        LoadStraight<Path, Kind, Narrow>(f.input, AddressesOf<Path, Narrow>(bottom32, rows.bottom64, x.i1, bpp));
    return InterpolateColours<Path>(t00, t10, t01, t11, x.f, rows.fy);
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

// The same read kept out of the row loop, for reads that rarely take it.
template <class Path, PixelFormatKind Kind, bool Narrow>
[[gnu::noinline]] Colour<Path> BilinearOfStoredOutOfLine(const KernelFrameContext& f, const RowPair<Path, Narrow>& rows,
                                                         const AxisTaps<Path>& x) {
    return BilinearOfStored<Path, Kind, Narrow>(f, rows, x);
}

// ---------------------------------------------------------------------------
// Converted rows.
//
// The reads of a chunk of a row land on a few input rows. Each of those is
// turned into straight colour once, over the columns the chunk reads, and a
// read whose lanes share their two rows takes its four pixels from there with
// plain loads. The converted values are those a read computes from the stored
// pixels, so only the work changes.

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
    float plane[kRowSlots][3][kSlotColumns];

    // Index of column 0 of a row's red plane, as if the plane held every
    // column; columns of the other channels follow at kSlotColumns steps.
    std::int32_t ColumnZero(std::int32_t row) const {
        return (row - firstRow) * 3 * kSlotColumns - firstColumn;
    }
    const float* Values() const { return &plane[0][0][0]; }
};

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

// The left column of a read's lanes and the fraction towards the next one.
template <class Path>
struct ColumnTaps {
    IntLanes<Path> i0;
    FloatLanes<Path> f;
};

// Where a read's four pixels lie in converted rows: the start of the plane
// of its upper and of its lower row, indexed by column, and, where its lanes
// span two neighbouring top rows, those of the lanes on the second one.
template <class Path, bool TwoRows>
struct ConvertedRowsOfRead {
    std::int32_t top = 0;
    std::int32_t bottom = 0;
    std::int32_t nextTop = 0;     // TwoRows only
    std::int32_t nextBottom = 0;  // TwoRows only
    IntLanes<Path> onNext;    // TwoRows only: the lanes whose top row is the second
};

// A read from converted rows: lane i's left column is i0[0] + i, or one
// further where a curved or stretched row skips a column. False where the
// columns do not follow that pattern. The rows must hold the columns from
// i0[0] to i0[0] + W + 1.
template <class Path, bool TwoRows>
inline bool BilinearFromConverted(const float* values, const ConvertedRowsOfRead<Path, TwoRows>& rows,
                                  const ColumnTaps<Path>& x, FloatLanes<Path> fy, Colour<Path>& result) {
    const IntLanes<Path> fromFirst = x.i0 - LaneIndex<Path>();
    const std::int32_t first = fromFirst[0];
    const IntLanes<Path> skip = fromFirst - first;
    const bool consecutive = AllLanes<Path>(skip == 0);
    if (!consecutive && !AllLanes<Path>((skip & ~1) == 0)) return false;
    const IntLanes<Path> further = skip != 0;

    // The pixels left and right of each lane in one row's plane, from the
    // second row's plane in the lanes on it.
    auto pair = [&](std::int32_t plane, std::int32_t nextPlane, FloatLanes<Path>& left, FloatLanes<Path>& right) {
        auto lanes = [&](std::int32_t offset) {
            const FloatLanes<Path> v = LoadLanes<Path>(values + (plane + first + offset));
            if constexpr (TwoRows) {
                return rows.onNext ? LoadLanes<Path>(values + (nextPlane + first + offset)) : v;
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
        const std::int32_t plane = p * kSlotColumns;
        FloatLanes<Path> c00, c10, c01, c11;
        pair(rows.top + plane, TwoRows ? rows.nextTop + plane : 0, c00, c10);
        pair(rows.bottom + plane, TwoRows ? rows.nextBottom + plane : 0, c01, c11);
        return Interpolate<Path>(c00, c10, c01, c11, x.f, fy);
    };
    if constexpr (!TwoRows) {
        if (consecutive) {
            // The common case written out on its own: the compiler keeps it
            // tighter than the general one with the pattern known.
            const float* const t = values + (rows.top + first);
            const float* const b = values + (rows.bottom + first);
            auto plain = [&](int p) {
                return Interpolate<Path>(LoadLanes<Path>(t + p * kSlotColumns), LoadLanes<Path>(t + p * kSlotColumns + 1),
                                         LoadLanes<Path>(b + p * kSlotColumns), LoadLanes<Path>(b + p * kSlotColumns + 1),
                                         x.f, fy);
            };
            result = {plain(0), plain(1), plain(2)};
            return true;
        }
    }
    result = {channel(0), channel(1), channel(2)};
    return true;
}

// The same for lanes on two neighbouring rows, which few reads are: kept out
// of the row loop. The rows must be among the converted ones.
template <class Path, bool Narrow>
[[gnu::noinline, gnu::flatten]] bool BilinearFromConvertedTwoRows(const ConvertedRows<Path>& cache,
                                                                  const RowPair<Path, Narrow>& rows,
                                                                  const ColumnTaps<Path>& x, Colour<Path>& result) {
    ConvertedRowsOfRead<Path, true> held;
    held.top = cache.ColumnZero(rows.firstRow);
    held.bottom = cache.ColumnZero(rows.firstRow + 1);
    held.nextTop = held.bottom;
    held.nextBottom = cache.ColumnZero(rows.lastRow);
    held.onNext = rows.top != SplatInt<Path>(rows.firstRow);
    return BilinearFromConverted<Path, true>(cache.Values(), held, x, rows.fy, result);
}

// ---------------------------------------------------------------------------
// The row.

// The stored pixels under the step from column x0; lanes past the row's end
// read its last pixel again and are not written.
template <class Path, PixelFormatKind Kind>
inline ColourAlpha<Path> LoadStep(const std::uint8_t* sourceRow, std::int32_t x0, std::int32_t width) {
    return LoadColumns<Path, Kind>(sourceRow, x0, width - 1);
}

enum Tap { kBase, kBlurPlus, kBlurMinus, kChromaPlus, kChromaMinus, kGhost, kGlowPlus, kGlowMinus, kTapCount };

// The reads at one vertical position: the six of the picture, the glow's
// upper and its lower one.
enum TapRows { kPictureRows, kGlowPlusRows, kGlowMinusRows, kTapRowsCount };
inline constexpr int kTapRowsOf[kTapCount] = {kPictureRows, kPictureRows, kPictureRows, kPictureRows,
                                              kPictureRows, kPictureRows, kGlowPlusRows, kGlowMinusRows};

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
