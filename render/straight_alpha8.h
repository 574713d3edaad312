// 8-bit colour between the straight form of files and pipes and the
// premultiplied form of the effect's frames, rounded exactly in integers.
// Shared by the vornel tool and the frei0r filter, so both turn the same
// samples into the same stored pixels and back.
#pragma once

#include <cstdint>

// round(colour * alpha / 255), halves upwards.
constexpr std::uint32_t Premultiply8(std::uint32_t colour, std::uint32_t alpha) {
    return (2 * colour * alpha + 255) / 510;
}

// round(colour * 255 / alpha), at most 255; a transparent pixel has no colour.
constexpr std::uint32_t Unpremultiply8(std::uint32_t colour, std::uint32_t alpha) {
    if (alpha == 0) return 0;
    const std::uint32_t value = (2 * colour * 255 + alpha) / (2 * alpha);
    return value < 255 ? value : 255;
}
