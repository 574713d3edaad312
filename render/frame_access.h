// Reading and writing pixels of the host's frames. A frame's top row starts at
// `data`; `rowbytes` is signed, so a negative value walks the rows upwards.
// Addresses are formed in 64-bit arithmetic.
#pragma once

#include "plugin/host_api.h"
#include "render/colour.h"
#include "render/pixel_layouts.h"

#include <cstdint>

template <PixelFormatKind Kind>
class InputFrame {
public:
    // width and height are those of the frame being rendered (the driver has
    // checked that the input has the same size).
    InputFrame(const PF_LayerDef& layer, std::int32_t width, std::int32_t height)
        : data_(static_cast<const std::uint8_t*>(layer.data)),
          rowbytes_(layer.rowbytes),
          width_(width),
          height_(height) {}

    std::int32_t width() const { return width_; }
    std::int32_t height() const { return height_; }

    // The stored pixel under (x, y), normalised but neither clamped nor
    // un-premultiplied. x and y must lie inside the frame.
    Rgba ReadPixel(std::int32_t x, std::int32_t y) const {
        return pixel_layout_detail::ToRgba(Layout::LoadLanes(At(x, y)));
    }

    // The straight colour of the pixel nearest to (x, y) inside the frame, with
    // its alpha as stored. Colour is divided by alpha; a pixel whose alpha is
    // at most 1e-6 (or not a number) has no recoverable colour and reads as
    // black.
    Rgba SampleUnpremultiplied(std::int32_t x, std::int32_t y) const {
        const Float4 stored = Layout::LoadLanes(At(ClampX(x), ClampY(y)));
        const Float4 colour = Straight(stored);
        return {colour[0], colour[1], colour[2], stored[3]};
    }

    // The straight colours of (x, y) and (x, y + 1), positions clamped as
    // SampleUnpremultiplied clamps them, in lanes 0 to 2 (lane 3 unspecified).
    void SampleColumnPair(std::int32_t x, std::int32_t y, Float4& top, Float4& bottom) const {
        const std::int64_t offset = static_cast<std::int64_t>(ClampX(x)) * Layout::kBytesPerPixel;
        top = Straight(Layout::LoadLanes(Row(ClampY(y)) + offset));
        bottom = Straight(Layout::LoadLanes(Row(ClampY(y + 1)) + offset));
    }

    // The four taps of a bilinear read: (x, y), (x + 1, y), (x, y + 1) and
    // (x + 1, y + 1).
    void SampleQuad(std::int32_t x, std::int32_t y, Float4& t00, Float4& t10, Float4& t01,
                    Float4& t11) const {
        SampleColumnPair(x, y, t00, t01);
        SampleColumnPair(x + 1, y, t10, t11);
    }

private:
    using Layout = PixelLayout<Kind>;

    static Float4 Straight(Float4 p) {
        // Divided unconditionally and selected afterwards: footage mixes
        // opaque and clear pixels unpredictably, and a branch would stall.
        const Float4 alpha = PermuteLanes<3, 3, 3, 3>(p);
        const Float4 straight = p / alpha;
        return alpha > 1e-6f ? straight : Float4{0.0f, 0.0f, 0.0f, 0.0f};
    }

    // Upper bound first, then lower, in signed integers.
    std::int32_t ClampX(std::int32_t x) const {
        const std::int32_t xc = x < width_ - 1 ? x : width_ - 1;
        return xc > 0 ? xc : 0;
    }
    std::int32_t ClampY(std::int32_t y) const {
        const std::int32_t yc = y < height_ - 1 ? y : height_ - 1;
        return yc > 0 ? yc : 0;
    }

    const std::uint8_t* Row(std::int32_t y) const { return data_ + static_cast<std::int64_t>(y) * rowbytes_; }

    const std::uint8_t* At(std::int32_t x, std::int32_t y) const {
        return Row(y) + static_cast<std::int64_t>(x) * Layout::kBytesPerPixel;
    }

    const std::uint8_t* data_;
    std::int64_t rowbytes_;
    std::int32_t width_;
    std::int32_t height_;
};

template <PixelFormatKind Kind>
class OutputFrame {
public:
    explicit OutputFrame(const PF_LayerDef& layer)
        : data_(static_cast<std::uint8_t*>(layer.data)), rowbytes_(layer.rowbytes) {}

    // Stores four values in [0, 1] into the pixel's own bytes only.
    void WritePixel(std::int32_t x, std::int32_t y, float r, float g, float b, float a) const {
        PixelLayout<Kind>::Store(data_ + static_cast<std::int64_t>(y) * rowbytes_ +
                                     static_cast<std::int64_t>(x) * kBytesPerPixel<Kind>,
                                 r, g, b, a);
    }

private:
    std::uint8_t* data_;
    std::int64_t rowbytes_;
};
