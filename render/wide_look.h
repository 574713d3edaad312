// The look's formulas on lanes, after the reads: the mix of the picture's
// reads, glow, noise and balance (glow_noise_balance.h), and the display and
// composite (display_composite.h), each in the grouping the stage writes.
//
// Part of the vector row kernel (wide_row.h): every function is a template on
// the path tag, and nothing here includes a header with inline functions of
// its own, so the code built for AVX2 and AVX-512 keeps names of its own.
#pragma once

#include "render/noise_keys.h"
#include "render/wide_lanes.h"

#include <cstdint>

namespace wide_row {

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
inline FloatLanes<Path> Luma(const Colour<Path>& c) {
    return (c.r * 0.299f + c.g * 0.587f) + c.b * 0.114f;
}

// Average of a plus and a minus tap, written as a move from the minus tap.
template <class Path>
inline Colour<Path> AverageTaps(const Colour<Path>& plus, const Colour<Path>& minus) {
    return {(plus.r - minus.r) * 0.5f + minus.r, (plus.g - minus.g) * 0.5f + minus.g,
            (plus.b - minus.b) * 0.5f + minus.b};
}

}  // namespace wide_row
