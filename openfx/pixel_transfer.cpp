/*
 * Converts a run of pixels between a host row and a renderer row, one pixel at a time, with no
 * state kept between calls. Reading reorders the channels and multiplies straight colour by alpha;
 * writing reverses both steps. Bytes go through integer helpers, while shorts and floats share one
 * pair of float helpers, shorts being widened before and rounded after. Callers pass the first
 * pixel and a count, so row padding and row direction are their concern.
 */
#include "openfx/pixel_transfer.h"

#include "render/straight_alpha8.h"

#include <cstring>

namespace {

// Rendered pixels keep blue, green, red, alpha; host pixels red, green, blue, alpha.
constexpr int kRenderedPlace[4] = {2, 1, 0, 3};  // of host channel c

// Copies instead of casting the pointer, because a byte pointer need not be aligned for float and
// a cast read would break the aliasing rules.
void LoadFloats(const std::uint8_t* from, float (&values)[4]) { std::memcpy(values, from, sizeof values); }
void StoreFloats(const float (&values)[4], std::uint8_t* to) { std::memcpy(to, values, sizeof values); }

// Host RGBA floats into rendered BGRA floats, premultiplied.
void ToRendered(AlphaForm alpha, const float (&rgba)[4], std::uint8_t* rendered) {
    float bgra[4];
    // Straight (1, 0.5, 0) at alpha 0.5 is stored as blue 0, green 0.25, red 0.5.
    for (int c = 0; c < 3; ++c) bgra[kRenderedPlace[c]] = alpha == AlphaForm::Straight ? rgba[c] * rgba[3] : rgba[c];
    bgra[3] = rgba[3];
    StoreFloats(bgra, rendered);
}

// Rendered BGRA floats into host RGBA floats, divided by alpha for straight colour.
void FromRendered(AlphaForm alpha, const std::uint8_t* rendered, float (&rgba)[4]) {
    float bgra[4];
    LoadFloats(rendered, bgra);
    const float a = bgra[3];
    for (int c = 0; c < 3; ++c) {
        const float v = bgra[kRenderedPlace[c]];
        // Zero, negative and NaN alpha fail the test and give black, so nothing is divided by
        // zero; 0.25 at alpha 0.5 comes back as 0.5.
        rgba[c] = alpha == AlphaForm::Straight ? (a > 0 ? v / a : 0.0f) : v;
    }
    rgba[3] = a;
}

}  // namespace

float ShortToFloat(std::uint16_t word) { return static_cast<float>(word) / 65535.0f; }

std::uint16_t FloatToShort(float value) {
    // The negated comparison also catches NaN, which becomes 0 and does not reach the integer
    // cast.
    if (!(value > 0.0f)) return 0;
    if (!(value < 1.0f)) return 65535;
    // 0.5 gives 32767.5 + 0.5 = 32768; the two tests above keep the result within 16 bits.
    return static_cast<std::uint16_t>(static_cast<std::int32_t>(value * 65535.0f + 0.5f));
}

void ReadHostRow(OfxDepth depth, AlphaForm alpha, const std::uint8_t* host, std::uint8_t* rendered, std::int32_t count) {
    for (std::int32_t x = 0; x < count; ++x) {
        const std::uint8_t* from = host + static_cast<std::int64_t>(x) * BytesPerPixel(depth);
        std::uint8_t* to = rendered + static_cast<std::int64_t>(x) * RenderedBytesPerPixel(depth);
        switch (depth) {
            case OfxDepth::Byte: {
                const std::uint32_t a = from[3];
                for (int c = 0; c < 3; ++c) {
                    to[kRenderedPlace[c]] = static_cast<std::uint8_t>(
                        alpha == AlphaForm::Straight ? Premultiply8(from[c], a) : from[c]);
                }
                to[3] = from[3];
                break;
            }
            case OfxDepth::Short: {
                std::uint16_t words[4];
                std::memcpy(words, from, sizeof words);
                const float rgba[4] = {ShortToFloat(words[0]), ShortToFloat(words[1]), ShortToFloat(words[2]),
                                       ShortToFloat(words[3])};
                ToRendered(alpha, rgba, to);
                break;
            }
            case OfxDepth::Float: {
                float rgba[4];
                LoadFloats(from, rgba);
                ToRendered(alpha, rgba, to);
                break;
            }
        }
    }
}

void WriteHostRow(OfxDepth depth, AlphaForm alpha, const std::uint8_t* rendered, std::uint8_t* host, std::int32_t count) {
    for (std::int32_t x = 0; x < count; ++x) {
        const std::uint8_t* from = rendered + static_cast<std::int64_t>(x) * RenderedBytesPerPixel(depth);
        std::uint8_t* to = host + static_cast<std::int64_t>(x) * BytesPerPixel(depth);
        switch (depth) {
            case OfxDepth::Byte: {
                const std::uint32_t a = from[3];
                for (int c = 0; c < 3; ++c) {
                    // One table serves both directions because swapping red and blue is its own
                    // inverse: host channel 0 reads rendered byte 2.
                    const std::uint32_t v = from[kRenderedPlace[c]];
                    to[c] = static_cast<std::uint8_t>(alpha == AlphaForm::Straight ? Unpremultiply8(v, a) : v);
                }
                to[3] = from[3];
                break;
            }
            case OfxDepth::Short: {
                float rgba[4];
                FromRendered(alpha, from, rgba);
                // Values are clamped here, whereas the Float case stores those below 0 or above 1
                // as they come.
                const std::uint16_t words[4] = {FloatToShort(rgba[0]), FloatToShort(rgba[1]), FloatToShort(rgba[2]),
                                                FloatToShort(rgba[3])};
                std::memcpy(to, words, sizeof words);
                break;
            }
            case OfxDepth::Float: {
                float rgba[4];
                FromRendered(alpha, from, rgba);
                StoreFloats(rgba, to);
                break;
            }
        }
    }
}
