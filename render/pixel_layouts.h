// How each PixelFormatKind stores a pixel: where its four channels sit, how a
// stored value maps to a normalised float (1.0 = full intensity) and back.
// All four layouts are little-endian, as on every platform the hosts run on.
#pragma once

#include "render/colour.h"
#include "render/pixel_format_info.h"
#include "render/pixel_format_kind.h"

#include <cstdint>
#include <cstring>

namespace pixel_layout_detail {

// The stored value of 1 in the 8-bit and in the 16-bit layouts.
inline constexpr float kByteFullScale = FormatInfo(PixelFormatKind::BGRA8).fullScale;
inline constexpr float kWordFullScale = FormatInfo(PixelFormatKind::ARGB16).fullScale;

using Int4 = std::int32_t __attribute__((vector_size(16)));
using Word4 = std::uint16_t __attribute__((vector_size(8)));

// Every byte's normalised value, k / 255 as a single-precision division,
// worked out once by the compiler: the same values a division at run time
// gives, without its cost in the 32 reads per pixel.
struct ByteScale {
    float value[256];
    constexpr ByteScale() : value() {
        for (int k = 0; k < 256; ++k) value[k] = static_cast<float>(k) / kByteFullScale;
    }
};
inline constexpr ByteScale kByteScale{};

// The four channels of a pixel as normalised lanes in memory order, each
// converted and scaled exactly as a single channel is.
inline Float4 LoadBytes(const std::uint8_t* p) {
    const float* scale = kByteScale.value;
    return Float4{scale[p[0]], scale[p[1]], scale[p[2]], scale[p[3]]};
}

inline Float4 LoadWords(const std::uint8_t* p) {
    Word4 w;
    std::memcpy(&w, p, sizeof w);
    // Widened to 32-bit integers first, which converts to float in one step.
    return __builtin_convertvector(__builtin_convertvector(w, Int4), Float4) * (1.0f / kWordFullScale);
}

inline Float4 LoadFloats(const std::uint8_t* p) {
    Float4 f;
    std::memcpy(&f, p, sizeof f);
    return f;
}

// Memory order to red, green, blue, alpha.
inline Float4 FromArgb(Float4 v) { return PermuteLanes<1, 2, 3, 0>(v); }
inline Float4 FromBgra(Float4 v) { return PermuteLanes<2, 1, 0, 3>(v); }

inline Rgba ToRgba(Float4 v) { return {v[0], v[1], v[2], v[3]}; }

inline void PutByte(std::uint8_t* p, int offset, float v) {
    p[offset] = static_cast<std::uint8_t>(static_cast<std::int32_t>(v * kByteFullScale + 0.5f));
}

inline void PutWord(std::uint8_t* p, int offset, float v) {
    const auto w = static_cast<std::uint16_t>(static_cast<std::int32_t>(v * kWordFullScale + 0.5f));
    std::memcpy(p + offset, &w, sizeof w);
}

inline void PutFloat(std::uint8_t* p, int offset, float v) {
    std::memcpy(p + offset, &v, sizeof v);
}

}  // namespace pixel_layout_detail

template <PixelFormatKind Kind>
struct PixelLayout;

template <>
struct PixelLayout<PixelFormatKind::ARGB8> {
    static constexpr int kBytesPerPixel = FormatInfo(PixelFormatKind::ARGB8).bytesPerPixel;
    // Red, green, blue, alpha, normalised.
    static Float4 LoadLanes(const std::uint8_t* p) {
        using namespace pixel_layout_detail;
        return FromArgb(LoadBytes(p));
    }
    // Values must lie in [0, 1].
    static void Store(std::uint8_t* p, float r, float g, float b, float a) {
        using namespace pixel_layout_detail;
        PutByte(p, 1, r);
        PutByte(p, 2, g);
        PutByte(p, 3, b);
        PutByte(p, 0, a);
    }
};

template <>
struct PixelLayout<PixelFormatKind::ARGB16> {
    static constexpr int kBytesPerPixel = FormatInfo(PixelFormatKind::ARGB16).bytesPerPixel;
    static Float4 LoadLanes(const std::uint8_t* p) {
        using namespace pixel_layout_detail;
        return FromArgb(LoadWords(p));
    }
    static void Store(std::uint8_t* p, float r, float g, float b, float a) {
        using namespace pixel_layout_detail;
        PutWord(p, 2, r);
        PutWord(p, 4, g);
        PutWord(p, 6, b);
        PutWord(p, 0, a);
    }
};

template <>
struct PixelLayout<PixelFormatKind::BGRA8> {
    static constexpr int kBytesPerPixel = FormatInfo(PixelFormatKind::BGRA8).bytesPerPixel;
    static Float4 LoadLanes(const std::uint8_t* p) {
        using namespace pixel_layout_detail;
        return FromBgra(LoadBytes(p));
    }
    static void Store(std::uint8_t* p, float r, float g, float b, float a) {
        using namespace pixel_layout_detail;
        PutByte(p, 2, r);
        PutByte(p, 1, g);
        PutByte(p, 0, b);
        PutByte(p, 3, a);
    }
};

template <>
struct PixelLayout<PixelFormatKind::BGRA32F> {
    static constexpr int kBytesPerPixel = FormatInfo(PixelFormatKind::BGRA32F).bytesPerPixel;
    static Float4 LoadLanes(const std::uint8_t* p) {
        using namespace pixel_layout_detail;
        return FromBgra(LoadFloats(p));
    }
    static void Store(std::uint8_t* p, float r, float g, float b, float a) {
        using namespace pixel_layout_detail;
        PutFloat(p, 8, r);
        PutFloat(p, 4, g);
        PutFloat(p, 0, b);
        PutFloat(p, 12, a);
    }
};

template <PixelFormatKind Kind>
inline constexpr int kBytesPerPixel = PixelLayout<Kind>::kBytesPerPixel;

