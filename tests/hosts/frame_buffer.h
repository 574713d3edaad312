// Frames as a host hands them to an effect: any size and pixel format, rows
// padded or addressed upwards (negative rowbytes), with guard bytes around the
// pixels so a test can tell whether anything outside them was written.
#pragma once

#include "plugin/host_api.h"
#include "render/pixel_format_info.h"
#include "render/pixel_format_kind.h"

#include <array>
#include <cstdint>
#include <vector>

namespace host {

struct FrameShape {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t rowPadding = 0;     // bytes after each row's pixels
    bool bottomUp = false;           // negative rowbytes: the top row is last in memory
    std::int32_t guardBytes = 64;    // before and after the rows; 0 for a tight buffer
};

class FrameBuffer {
public:
    static constexpr std::uint8_t kSentinel = 0xA5;

    FrameBuffer(PixelFormatKind kind, const FrameShape& shape);
    FrameBuffer(PixelFormatKind kind, std::int32_t width, std::int32_t height)
        : FrameBuffer(kind, FrameShape{width, height}) {}

    FrameBuffer(const FrameBuffer&) = delete;
    FrameBuffer& operator=(const FrameBuffer&) = delete;

    PixelFormatKind kind() const { return kind_; }
    std::int32_t width() const { return shape_.width; }
    std::int32_t height() const { return shape_.height; }
    int bytesPerPixel() const { return BytesPerPixel(kind_); }

    // The record handed to the effect; ARGB16 frames carry the deep flag.
    PF_LayerDef& layer() { return layer_; }
    const PF_LayerDef& layer() const { return layer_; }

    std::uint8_t* PixelAddress(std::int32_t x, std::int32_t y);
    const std::uint8_t* PixelAddress(std::int32_t x, std::int32_t y) const;

    // Channel values as stored (bytes, 16-bit words or floats), red, green,
    // blue, alpha, whatever the layout's order in memory.
    void SetStored(std::int32_t x, std::int32_t y, const std::array<double, 4>& rgba);
    std::array<double, 4> GetStored(std::int32_t x, std::int32_t y) const;

    // Fills every pixel with deterministic varied values within the format's
    // range (premultiplied: colour never above alpha), alpha mostly opaque.
    void FillPattern(std::uint32_t seed);
    // Sets every byte of the pixels; padding and guards keep the sentinel.
    void FillPixelBytes(std::uint8_t value);

    // The pixels' bytes, rows top to bottom, without padding.
    std::vector<std::uint8_t> PixelBytes() const;
    std::vector<std::uint8_t> RowBytes(std::int32_t y) const;

    // True while every guard and padding byte still holds the sentinel.
    bool OutsidePixelsUntouched() const;

private:
    std::int64_t RowOffset(std::int32_t y) const;  // offset of row y in storage_
    bool IsPixelByte(std::size_t offset) const;

    PixelFormatKind kind_;
    FrameShape shape_;
    std::int64_t stride_;  // absolute rowbytes
    std::vector<std::uint8_t> storage_;
    PF_LayerDef layer_{};
};

}  // namespace host
