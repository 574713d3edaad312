// Rows between the host's RGBA pixels and the frames the effect renders.
//
// 8-bit images render as BGRA8 and floats as BGRA32F: only the channel order
// changes. 16-bit images (0 to 65535) render as BGRA32F: a word w is the
// float w / 65535 (one single-precision division), and a rendered value v,
// which lies in [0, 1], is stored as trunc(v * 65535 + 0.5). Straight colour
// is premultiplied on the way in and divided by alpha on the way out, as the
// vornel tool does for files: in integers for bytes, in floats otherwise.
#pragma once

#include "openfx/host_image.h"
#include "render/pixel_format_kind.h"

#include <cstdint>

constexpr PixelFormatKind RenderedKind(OfxDepth depth) {
    return depth == OfxDepth::Byte ? PixelFormatKind::BGRA8 : PixelFormatKind::BGRA32F;
}

constexpr int RenderedBytesPerPixel(OfxDepth depth) { return depth == OfxDepth::Byte ? 4 : 16; }

// `count` host pixels into rendered pixels of RenderedKind(depth).
void ReadHostRow(OfxDepth depth, AlphaForm alpha, const std::uint8_t* host, std::uint8_t* rendered, std::int32_t count);
// `count` rendered pixels into host pixels.
void WriteHostRow(OfxDepth depth, AlphaForm alpha, const std::uint8_t* rendered, std::uint8_t* host, std::int32_t count);

// The 16-bit rule, one word and one value.
float ShortToFloat(std::uint16_t word);
std::uint16_t FloatToShort(float value);
