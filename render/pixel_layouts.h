// How each PixelFormatKind stores a pixel: where its four channels sit, how a
// stored value maps to a normalised float (1.0 = full intensity) and back.
// All four layouts are little-endian, as on every platform the hosts run on.
#pragma once

#include "render/colour.h"
#include "render/pixel_format_kind.h"

#include <cstdint>
#include <cstring>

namespace pixel_layout_detail {

// Every byte's normalised value, k / 255 as a single-precision division,
// worked out once by the compiler: the same values a division at run time
// gives, without its cost in the 32 reads per pixel.
struct ByteScale {
    float value[256];
    constexpr ByteScale() : value() {
        for (int k = 0; k < 256; ++k) value[k] = static_cast<float>(k) / 255.0f;
    }
};
inline constexpr ByteScale kByteScale{};

inline float Byte(const std::uint8_t* p, int offset) { return kByteScale.value[p[offset]]; }

inline float Word(const std::uint8_t* p, int offset) {
    std::uint16_t w;
    std::memcpy(&w, p + offset, sizeof w);
    return static_cast<float>(w) * (1.0f / 32768.0f);
}

inline float Float(const std::uint8_t* p, int offset) {
    float f;
    std::memcpy(&f, p + offset, sizeof f);
    return f;
}

inline void PutByte(std::uint8_t* p, int offset, float v) {
    p[offset] = static_cast<std::uint8_t>(static_cast<std::int32_t>(v * 255.0f + 0.5f));
}

inline void PutWord(std::uint8_t* p, int offset, float v) {
    const auto w = static_cast<std::uint16_t>(static_cast<std::int32_t>(v * 32768.0f + 0.5f));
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
    static constexpr int kBytesPerPixel = 4;
    static Rgba Load(const std::uint8_t* p) {
        using namespace pixel_layout_detail;
        return {Byte(p, 1), Byte(p, 2), Byte(p, 3), Byte(p, 0)};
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
    static constexpr int kBytesPerPixel = 8;
    static Rgba Load(const std::uint8_t* p) {
        using namespace pixel_layout_detail;
        return {Word(p, 2), Word(p, 4), Word(p, 6), Word(p, 0)};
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
    static constexpr int kBytesPerPixel = 4;
    static Rgba Load(const std::uint8_t* p) {
        using namespace pixel_layout_detail;
        return {Byte(p, 2), Byte(p, 1), Byte(p, 0), Byte(p, 3)};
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
    static constexpr int kBytesPerPixel = 16;
    static Rgba Load(const std::uint8_t* p) {
        using namespace pixel_layout_detail;
        return {Float(p, 8), Float(p, 4), Float(p, 0), Float(p, 12)};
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
