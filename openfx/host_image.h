// An image the host hands over, as its property set describes it: pixels
// addressed from the bottom-left corner of its bounds, rows going up by a
// signed number of bytes, RGBA in one of three depths.
#pragma once

#include "openfx/host_suites.h"

#include <cstdint>

enum class OfxDepth { Byte, Short, Float };

// How colour relates to alpha. An opaque image's alpha is full everywhere,
// so its colour is premultiplied too.
enum class AlphaForm { Premultiplied, Straight };

constexpr int BytesPerPixel(OfxDepth depth) {
    return depth == OfxDepth::Byte ? 4 : depth == OfxDepth::Short ? 8 : 16;
}

struct HostImage {
    std::uint8_t* data = nullptr;  // pixel (bounds.x1, bounds.y1)
    OfxRectI bounds{};
    std::int64_t rowBytes = 0;
    OfxDepth depth = OfxDepth::Byte;
    AlphaForm alpha = AlphaForm::Premultiplied;

    std::int32_t Width() const { return bounds.x2 - bounds.x1; }
    std::int32_t Height() const { return bounds.y2 - bounds.y1; }
    // (x, y) in the host's pixel coordinates, inside the bounds.
    std::uint8_t* Pixel(std::int32_t x, std::int32_t y) const {
        return data + (static_cast<std::int64_t>(y) - bounds.y1) * rowBytes +
               (static_cast<std::int64_t>(x) - bounds.x1) * BytesPerPixel(depth);
    }
};

// The image's description, checked: pixels present, RGBA, a depth of the
// three, bounds not inverted and rows at least a row of pixels apart
// (kOfxStatFailed, or kOfxStatErrImageFormat for components and depths).
OfxStatus ReadHostImage(const OfxPropertySuiteV1& properties, OfxPropertySetHandle image, HostImage& result);

// Holds an image fetched with clipGetImage and releases it once.
class HeldImage {
public:
    explicit HeldImage(const OfxImageEffectSuiteV1& effects) : effects_(effects) {}
    ~HeldImage() {
        if (handle_ != nullptr) effects_.clipReleaseImage(handle_);
    }
    HeldImage(const HeldImage&) = delete;
    HeldImage& operator=(const HeldImage&) = delete;

    // The image of `clip` at `time`; kOfxStatFailed when the host answers OK without one.
    OfxStatus Fetch(OfxImageClipHandle clip, OfxTime time);
    OfxPropertySetHandle handle() const { return handle_; }

private:
    const OfxImageEffectSuiteV1& effects_;
    OfxPropertySetHandle handle_ = nullptr;
};
