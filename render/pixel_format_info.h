// What code around the effect needs to know of each pixel format: its name,
// the size of a pixel, where each channel sits in it, what one channel is
// stored as and the stored value of full intensity. The kernel's own layouts
// (pixel_layouts.h) agree with this table; a test checks it.
#pragma once

#include "render/pixel_format_kind.h"

#include <array>
#include <cstddef>

// What one stored channel is.
enum class ChannelType {
    UInt8,    // a byte
    UInt16,   // a little-endian 16-bit word
    Float32,  // a 32-bit float
};

struct PixelFormatInfo {
    PixelFormatKind kind;
    const char* name;                   // "argb8", "argb16", "bgra8", "bgra32f"
    int bytesPerPixel;
    std::array<int, 4> channelOffsets;  // byte offsets of red, green, blue, alpha
    ChannelType channel;
    float fullScale;                    // the stored value of full intensity
};

// In PixelFormatKind order.
inline constexpr std::array<PixelFormatInfo, 4> kPixelFormats{{
    {PixelFormatKind::ARGB8, "argb8", 4, {1, 2, 3, 0}, ChannelType::UInt8, 255},
    {PixelFormatKind::ARGB16, "argb16", 8, {2, 4, 6, 0}, ChannelType::UInt16, 32768},
    {PixelFormatKind::BGRA8, "bgra8", 4, {2, 1, 0, 3}, ChannelType::UInt8, 255},
    {PixelFormatKind::BGRA32F, "bgra32f", 16, {8, 4, 0, 12}, ChannelType::Float32, 1},
}};

constexpr const PixelFormatInfo& FormatInfo(PixelFormatKind kind) {
    return kPixelFormats[static_cast<std::size_t>(kind)];
}

constexpr int BytesPerPixel(PixelFormatKind kind) { return FormatInfo(kind).bytesPerPixel; }

constexpr bool PixelFormatsInKindOrder() {
    for (std::size_t i = 0; i < kPixelFormats.size(); ++i) {
        if (static_cast<std::size_t>(kPixelFormats[i].kind) != i) return false;
    }
    return true;
}
static_assert(PixelFormatsInKindOrder());
