/*
 * Turns fuzz bytes into a frame in three stages: sizes and layout flags are decoded into a
 * FrameSpec, MakeFrame builds a buffer from it, and FillContent writes the pixels. The spec's kind
 * is not read from the input, so a caller that wants another format than the default sets it
 * before MakeFrame. Sizes may stay negative in the spec and are clamped only for the allocation.
 */
#include "fuzz/fuzz_frame.h"

#include <array>
#include <cstring>
#include <limits>

namespace {

std::int32_t Fold(std::int16_t raw, const SizeLimits& limits) {
    if (raw >= limits.minimum && raw <= limits.maximum) return raw;
    const std::int32_t span = limits.folded - limits.minimum + 1;
    // The second modulo is needed because % keeps the sign of a negative raw. With limits -4 to
    // 320 folded to 40, span is 45: 1000 gives -4 + 10 = 6, and -5 gives -4 + 40 = 36.
    return limits.minimum + (static_cast<std::int32_t>(raw) % span + span) % span;
}

constexpr std::array<float, 12> kSpecialFloats{
    std::numeric_limits<float>::quiet_NaN(), -std::numeric_limits<float>::infinity(),
    std::numeric_limits<float>::infinity(),  -0.0f,
    std::numeric_limits<float>::denorm_min(), 5e-7f,  // below the alpha threshold
    -2.5f, 2.5f, 1e30f, -1e30f, 1.0f, 0.0f,
};

}  // namespace

void ReadFrameLayout(FuzzInput& input, FrameSpec& spec) {
    const std::uint8_t padding = input.U8();
    const std::uint8_t flags = input.U8();
    // Any padding, not only whole pixels: rows need not be aligned.
    spec.rowPadding = (flags & 0x08) ? padding % 64 : 0;
    spec.bottomUp = (flags & 0x01) != 0;
    spec.tight = (flags & 0x02) != 0;
    spec.noPixels = (flags & 0x04) != 0;
}

void FoldSizes(std::int16_t rawWidth, std::int16_t rawHeight, const SizeLimits& limits, std::int32_t& width,
               std::int32_t& height) {
    width = Fold(rawWidth, limits);
    height = Fold(rawHeight, limits);
    // Only the height is cut, and the positive width guards the division. With maxArea 1024,
    // 320x320 becomes 320x3; a width above maxArea still keeps one row.
    if (width > 0 && height > 0 && static_cast<std::int64_t>(width) * height > limits.maxArea) {
        height = limits.maxArea / width > 0 ? limits.maxArea / width : 1;
    }
}

FrameSpec ReadFrameSpec(FuzzInput& input, const SizeLimits& limits) {
    FrameSpec spec;
    // Named locals fix the read order, width first; as call arguments the two reads could happen
    // in either order.
    const std::int16_t rawWidth = input.I16();
    const std::int16_t rawHeight = input.I16();
    FoldSizes(rawWidth, rawHeight, limits, spec.width, spec.height);
    ReadFrameLayout(input, spec);
    return spec;
}

std::unique_ptr<host::FrameBuffer> MakeFrame(const FrameSpec& spec) {
    host::FrameShape shape;
    shape.width = spec.width > 0 ? spec.width : 0;
    shape.height = spec.height > 0 ? spec.height : 0;
    shape.rowPadding = spec.rowPadding;
    // A frame without rows has no last row to start from: laid out upwards,
    // its record would point below its buffer, perhaps at another frame's
    // pixels, and the host stand-in, which tells frames apart by address,
    // would take one for the other. It keeps its pixels' address and only
    // states its rows upwards.
    shape.bottomUp = spec.bottomUp && shape.height > 0;
    shape.guardBytes = spec.tight ? 0 : 64;
    auto frame = std::make_unique<host::FrameBuffer>(spec.kind, shape);
    if (spec.bottomUp && shape.height == 0) frame->layer().rowbytes = -frame->layer().rowbytes;
    // The stated sizes go in after construction, so a negative one reaches the record without
    // affecting the allocation.
    frame->layer().width = spec.width;
    frame->layer().height = spec.height;
    if (spec.noPixels) frame->layer().data = nullptr;
    return frame;
}

ContentKind ContentKindFrom(std::uint8_t mode) { return static_cast<ContentKind>(mode % 4); }

void FillContent(host::FrameBuffer& frame, ContentKind kind, std::uint32_t seed,
                 const std::vector<std::uint8_t>& raw) {
    const std::int32_t width = frame.width();
    const std::size_t rowSpan = static_cast<std::size_t>(width) * static_cast<std::size_t>(frame.bytesPerPixel());
    switch (kind) {
        case ContentKind::Pattern:
            frame.FillPattern(seed);
            return;
        case ContentKind::OneByte:
            frame.FillPixelBytes(static_cast<std::uint8_t>(seed));
            return;
        case ContentKind::SpecialFloats:
            if (frame.kind() == PixelFormatKind::BGRA32F) {
                std::uint32_t pick = seed;
                for (std::int32_t y = 0; y < frame.height(); ++y) {
                    for (std::int32_t x = 0; x < width; ++x) {
                        std::uint8_t* pixel = frame.PixelAddress(x, y);
                        for (int c = 0; c < 4; ++c) {
                            // Unsigned wraparound is intended. The pick uses the upper 16 bits
                            // because the low bits of such a generator repeat after few steps.
                            pick = pick * 1664525u + 1013904223u;
                            const float value = kSpecialFloats[(pick >> 16) % kSpecialFloats.size()];
                            // Row padding can be any byte count, so the pixel may not be aligned
                            // for a float store.
                            std::memcpy(pixel + 4 * c, &value, sizeof value);
                        }
                    }
                }
                return;
            }
            // Integer formats cannot hold these values and get the raw bytes instead.
            [[fallthrough]];
        case ContentKind::RawBytes: {
            std::size_t next = 0;
            for (std::int32_t y = 0; y < frame.height(); ++y) {
                std::uint8_t* row = frame.PixelAddress(0, y);
                for (std::size_t i = 0; i < rowSpan; ++i) {
                    // The position carries over between rows: with 3 raw bytes and 8-byte rows,
                    // the second row starts at raw[2]. Empty raw takes the seed's low byte,
                    // avoiding a modulo by zero.
                    row[i] = raw.empty() ? static_cast<std::uint8_t>(seed) : raw[next++ % raw.size()];
                }
            }
            return;
        }
    }
}
