// Lanes of the vector row kernel: the path tags and their vector types (one
// pixel per lane), lane masks, conversions, minimum and maximum with the
// stages' NaN rules, and the division-free fraction n / (2^24 - 1).
//
// Part of the vector row kernel (wide_row.h): every function is a template on
// the path tag, and nothing here includes a header with inline functions of
// its own, so the code built for AVX2 and AVX-512 keeps names of its own.
#pragma once

#include "render/kernel_context.h"

#include <immintrin.h>

#include <cstdint>
#include <initializer_list>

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

// Every lane of `a` equals that of `b`: one comparison or test of the whole
// register and a branch, without a lane mask to compare.
template <class Path>
inline bool EqualLanes(IntLanes<Path> a, IntLanes<Path> b) {
    if constexpr (Path::kWidth == 16) {
#if defined(__AVX512F__)
        return _mm512_cmpneq_epi32_mask(reinterpret_cast<__m512i>(a), reinterpret_cast<__m512i>(b)) == 0;
#endif
    } else if constexpr (Path::kWidth == 8) {
#if defined(__AVX__)
        const __m256i differ = reinterpret_cast<__m256i>(a ^ b);
        return _mm256_testz_si256(differ, differ) != 0;
#endif
    } else {
        return AllLanes<Path>(a == b);
    }
}

// Every lane of `v` has all of `bits` set: on AVX2 one test of the whole
// register and a branch.
template <class Path>
inline bool AllBitsSet(IntLanes<Path> v, IntLanes<Path> bits) {
    if constexpr (Path::kWidth == 8) {
#if defined(__AVX__)
        return _mm256_testc_si256(reinterpret_cast<__m256i>(v), reinterpret_cast<__m256i>(bits)) != 0;
#endif
    } else {
        return EqualLanes<Path>(v & bits, bits);
    }
}

// No lane of `v` has any of `bits` set.
template <class Path>
inline bool NoBitsSet(IntLanes<Path> v, std::int32_t bits) {
    if constexpr (Path::kWidth == 16) {
#if defined(__AVX512F__)
        return _mm512_test_epi32_mask(reinterpret_cast<__m512i>(v), _mm512_set1_epi32(bits)) == 0;
#endif
    } else if constexpr (Path::kWidth == 8) {
#if defined(__AVX__)
        return _mm256_testz_si256(reinterpret_cast<__m256i>(v), _mm256_set1_epi32(bits)) != 0;
#endif
    } else {
        return AllLanes<Path>((v & bits) == 0);
    }
}

// Every lane of `v` equals `s` as floats compare: not where it is NaN. On
// sixteen lanes the comparison's mask register is tested as it is.
template <class Path>
inline bool EqualLanes(FloatLanes<Path> v, float s) {
    if constexpr (Path::kWidth == 16) {
#if defined(__AVX512F__)
        // Not equal or unordered: the negation of the ordered equality.
        return _mm512_cmp_ps_mask(reinterpret_cast<__m512>(v), _mm512_set1_ps(s), _CMP_NEQ_UQ) == 0;
#endif
    } else {
        return AllLanes<Path>(v == s);
    }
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

template <class Path>
struct Colour {
    FloatLanes<Path> r, g, b;
};

template <class Path>
struct ColourAlpha {
    FloatLanes<Path> r, g, b, a;
};

}  // namespace wide_row
