// What code around the effect needs to know of each pixel format: its name,
// the size of a pixel and where each channel sits in it. The kernel's own
// layouts (pixel_layouts.h) agree with this table; a test checks it.
#pragma once

#include "render/pixel_format_kind.h"

#include <array>
#include <cstddef>

struct PixelFormatInfo {
    PixelFormatKind kind;
    const char* name;                   // "argb8", "argb16", "bgra8", "bgra32f"
    int bytesPerPixel;
    std::array<int, 4> channelOffsets;  // byte offsets of red, green, blue, alpha
    float fullScale;                    // the stored value of 1: 255, 32768 (16-bit) or 1 (float)
};

// In PixelFormatKind order.
inline constexpr std::array<PixelFormatInfo, 4> kPixelFormats{{
    {PixelFormatKind::ARGB8, "argb8", 4, {1, 2, 3, 0}, 255.0f},
    {PixelFormatKind::ARGB16, "argb16", 8, {2, 4, 6, 0}, 32768.0f},
    {PixelFormatKind::BGRA8, "bgra8", 4, {2, 1, 0, 3}, 255.0f},
    {PixelFormatKind::BGRA32F, "bgra32f", 16, {8, 4, 0, 12}, 1.0f},
}};

constexpr const PixelFormatInfo& FormatInfo(PixelFormatKind kind) {
    return kPixelFormats[static_cast<std::size_t>(kind)];
}

constexpr bool PixelFormatsInKindOrder() {
    for (std::size_t i = 0; i < kPixelFormats.size(); ++i) {
        if (static_cast<std::size_t>(kPixelFormats[i].kind) != i) return false;
    }
    return true;
}
static_assert(PixelFormatsInKindOrder());
