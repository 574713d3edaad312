// Lanes into stored pixels: values in [0, 1] rounded and packed as
// pixel_layouts.h stores one pixel, nothing written past the row's last one.
//
// Part of the vector row kernel (wide_row.h): every function is a template on
// the path tag, and nothing here includes a header with inline functions of
// its own, so the code built for AVX2 and AVX-512 keeps names of its own.
#pragma once

#include "render/pixel_format_kind.h"
#include "render/wide_lanes.h"
#include "render/wide_pixels.h"

#include <immintrin.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace wide_row {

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
            return reinterpret_cast<UintLanes<Path>>(TruncateToInt<Path>(c * kFullScale<Kind> + 0.5f));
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
            return reinterpret_cast<UintLanes<Path>>(TruncateToInt<Path>(c * kFullScale<Kind> + 0.5f)) & 0xFFFFu;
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

}  // namespace wide_row
