/*
 * Lays out one block of memory as guard, rows with their padding, guard, all prefilled with the
 * sentinel, and describes it to the effect in a PF_LayerDef. Pixel access goes through RowOffset,
 * which hides whether rows run up or down in memory, so y = 0 is the top row for callers. Channels
 * are found by the offsets of the format's info. The check for stray writes goes the other way,
 * from a byte's offset back to its place in a row.
 */
#include "tests/hosts/frame_buffer.h"

#include "render/pixel_format_info.h"

#include <cmath>
#include <cstring>
#include <stdexcept>

namespace host {

namespace {

// A small counter-based generator for test content; not the effect's hash.
std::uint32_t Mix(std::uint32_t x) {
    // Each step can be undone in 32 bits (a xor with a shifted copy, or a multiplication by an odd
    // number), so different inputs give different results.
    x ^= x >> 17;
    x *= 0xED5AD4BBu;
    x ^= x >> 11;
    x *= 0xAC4C1B51u;
    x ^= x >> 15;
    return x;
}

}  // namespace

FrameBuffer::FrameBuffer(PixelFormatKind kind, const FrameShape& shape)
    : kind_(kind), shape_(shape) {
    if (shape.width < 0 || shape.height < 0 || shape.rowPadding < 0 || shape.guardBytes < 0) {
        throw std::invalid_argument("frame dimensions must not be negative");
    }
    // Computed in 64 bits to avoid int overflow. A row of 10 four-byte pixels with 8 bytes of
    // padding has a stride of 48.
    stride_ = static_cast<std::int64_t>(shape.width) * BytesPerPixel(kind) + shape.rowPadding;
    const std::int64_t size = 2 * static_cast<std::int64_t>(shape.guardBytes) + stride_ * shape.height;
    // An empty frame without guards still gets one byte, so that data() has real storage to point
    // to.
    storage_.assign(static_cast<std::size_t>(size > 0 ? size : 1), kSentinel);

    // The layer points into storage_, so the vector must not be resized after this line.
    layer_.data = storage_.data() + RowOffset(0);
    // Row y lies at data + y * rowbytes in both directions. With 3 rows, stride 48, guard 64 and
    // bottomUp, row 0 is at offset 160 and row 2 at 160 - 2 * 48 = 64.
    layer_.rowbytes = static_cast<A_long>(shape.bottomUp ? -stride_ : stride_);
    layer_.width = shape.width;
    layer_.height = shape.height;
    layer_.world_flags = kind == PixelFormatKind::ARGB16 ? PF_WorldFlag_DEEP : 0;
}

std::int64_t FrameBuffer::RowOffset(std::int32_t y) const {
    const std::int64_t memoryRow = shape_.bottomUp ? shape_.height - 1 - y : y;
    return shape_.guardBytes + memoryRow * stride_;
}

std::uint8_t* FrameBuffer::PixelAddress(std::int32_t x, std::int32_t y) {
    return storage_.data() + RowOffset(y) + static_cast<std::int64_t>(x) * bytesPerPixel();
}

const std::uint8_t* FrameBuffer::PixelAddress(std::int32_t x, std::int32_t y) const {
    return storage_.data() + RowOffset(y) + static_cast<std::int64_t>(x) * bytesPerPixel();
}

// The integer casts drop any fraction and do not clamp, so callers round beforehand and keep
// values within the format's range. The coordinates are not checked either.
void FrameBuffer::SetStored(std::int32_t x, std::int32_t y, const std::array<double, 4>& rgba) {
    std::uint8_t* p = PixelAddress(x, y);
    const PixelFormatInfo& format = FormatInfo(kind_);
    for (int c = 0; c < 4; ++c) {
        std::uint8_t* q = p + format.channelOffsets[c];
        switch (format.channel) {
            case ChannelType::UInt8:
                *q = static_cast<std::uint8_t>(rgba[c]);
                break;
            case ChannelType::UInt16: {
                const auto w = static_cast<std::uint16_t>(rgba[c]);
                // Padding and guard sizes are arbitrary, so q may be unaligned for a 16-bit word;
                // memcpy works at any address.
                std::memcpy(q, &w, sizeof w);
                break;
            }
            case ChannelType::Float32: {
                const auto f = static_cast<float>(rgba[c]);
                std::memcpy(q, &f, sizeof f);
                break;
            }
        }
    }
}

// Reverses SetStored. A double represents every 8-bit, 16-bit and float value exactly, so results
// can be compared for equality.
std::array<double, 4> FrameBuffer::GetStored(std::int32_t x, std::int32_t y) const {
    const std::uint8_t* p = PixelAddress(x, y);
    const PixelFormatInfo& format = FormatInfo(kind_);
    std::array<double, 4> rgba{};
    for (int c = 0; c < 4; ++c) {
        const std::uint8_t* q = p + format.channelOffsets[c];
        switch (format.channel) {
            case ChannelType::UInt8:
                rgba[c] = *q;
                break;
            case ChannelType::UInt16: {
                std::uint16_t w;
                std::memcpy(&w, q, sizeof w);
                rgba[c] = w;
                break;
            }
            case ChannelType::Float32: {
                float f;
                std::memcpy(&f, q, sizeof f);
                rgba[c] = f;
                break;
            }
        }
    }
    return rgba;
}

void FrameBuffer::FillPattern(std::uint32_t seed) {
    const double full = FormatInfo(kind_).fullScale;
    const bool integral = FormatInfo(kind_).channel != ChannelType::Float32;
    for (std::int32_t y = 0; y < shape_.height; ++y) {
        for (std::int32_t x = 0; x < shape_.width; ++x) {
            // Row and column form one number, (x 3, y 2) giving 131077; no two pixels share one in
            // frames up to 65535 on a side.
            std::uint32_t h = Mix(seed ^ Mix(static_cast<std::uint32_t>(y) * 65537u + static_cast<std::uint32_t>(x)));
            // Mostly opaque, some partly transparent and a few fully clear pixels.
            const std::uint32_t kindOfAlpha = h % 8;
            // Remainders 0 to 4 give opaque, 5 and 6 partial, 7 clear. The partial amount uses the
            // bits from 3 upwards, which the choice of case did not use.
            double alpha = kindOfAlpha < 5 ? full : kindOfAlpha < 7 ? full * ((h >> 3) % 256) / 255.0 : 0.0;
            // Floored before the colours are derived from it, so they are bounded by the alpha
            // that is really stored.
            if (integral) alpha = std::floor(alpha);
            std::array<double, 4> rgba{};
            for (int c = 0; c < 3; ++c) {
                // Advancing h for each channel keeps red, green and blue from being equal; the
                // fraction below runs from 0 to 1, so a colour reaches alpha at most.
                h = Mix(h + 0x9E3779B9u);
                double value = alpha * (h % 1024) / 1023.0;
                if (integral) value = std::floor(value);
                rgba[c] = value;
            }
            rgba[3] = alpha;
            SetStored(x, y, rgba);
        }
    }
}

void FrameBuffer::FillPixelBytes(std::uint8_t value) {
    for (std::int32_t y = 0; y < shape_.height; ++y) {
        // Works on raw bytes, not channel values: 0x80 in a 16-bit layout makes every word 0x8080.
        std::memset(storage_.data() + RowOffset(y), value,
                    static_cast<std::size_t>(shape_.width) * bytesPerPixel());
    }
}

std::vector<std::uint8_t> FrameBuffer::RowBytes(std::int32_t y) const {
    const std::uint8_t* row = storage_.data() + RowOffset(y);
    return {row, row + static_cast<std::ptrdiff_t>(shape_.width) * bytesPerPixel()};
}

std::vector<std::uint8_t> FrameBuffer::PixelBytes() const {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(static_cast<std::size_t>(shape_.width) * shape_.height * bytesPerPixel());
    for (std::int32_t y = 0; y < shape_.height; ++y) {
        const auto row = RowBytes(y);
        bytes.insert(bytes.end(), row.begin(), row.end());
    }
    return bytes;
}

bool FrameBuffer::IsPixelByte(std::size_t offset) const {
    // Counts from the first row in memory; every row has the same layout, so direction doesn't
    // matter. With 40 pixel bytes in a stride of 48 and a guard of 64, offset 106 gives 42, which
    // is padding.
    const auto o = static_cast<std::int64_t>(offset) - shape_.guardBytes;
    // Besides excluding both guards, this returns before the modulo below when the stride is 0.
    if (o < 0 || o >= stride_ * shape_.height) return false;
    return o % stride_ < static_cast<std::int64_t>(shape_.width) * bytesPerPixel();
}

bool FrameBuffer::OutsidePixelsUntouched() const {
    for (std::size_t i = 0; i < storage_.size(); ++i) {
        if (!IsPixelByte(i) && storage_[i] != kSentinel) return false;
    }
    return true;
}

}  // namespace host
