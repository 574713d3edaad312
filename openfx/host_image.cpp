/*
 * Turns the property set of a host image into a HostImage and refuses images that could not be
 * addressed correctly. ReadHostImage makes every check before it writes to `result`, so a refused
 * image leaves `result` unchanged. HeldImage::Fetch obtains the handle whose properties can then
 * be read, and the pixels may be used only while that HeldImage lives.
 */
#include "openfx/host_image.h"

#include "openfx/properties.h"

#include <optional>

namespace {

std::optional<OfxDepth> DepthNamed(std::string_view name) {
    if (name == kOfxBitDepthByte) return OfxDepth::Byte;
    if (name == kOfxBitDepthShort) return OfxDepth::Short;
    if (name == kOfxBitDepthFloat) return OfxDepth::Float;
    return std::nullopt;
}

}  // namespace

OfxStatus ReadHostImage(const OfxPropertySuiteV1& properties, OfxPropertySetHandle image, HostImage& result) {
    const Properties props(properties, image);
    if (!props.valid()) return kOfxStatFailed;
    const auto components = props.String(kOfxImageEffectPropComponents);
    const auto depthName = props.String(kOfxImageEffectPropPixelDepth);
    if (!components || *components != kOfxImageComponentRGBA || !depthName) return kOfxStatErrImageFormat;
    const auto depth = DepthNamed(*depthName);
    if (!depth) return kOfxStatErrImageFormat;

    const auto data = props.Pointer(kOfxImagePropData);
    const auto bounds = props.Ints4(kOfxImagePropBounds);
    const auto rowBytes = props.Int(kOfxImagePropRowBytes);
    if (!data || *data == nullptr || !bounds || !rowBytes) return kOfxStatFailed;
    const auto [x1, y1, x2, y2] = *bounds;
    if (x2 < x1 || y2 < y1) return kOfxStatFailed;
    // Widened before subtracting, since bounds from -2000000000 to 2000000000 would overflow an
    // int. The limit below then keeps HostImage::Width() and Height() within 32 bits.
    const std::int64_t width = static_cast<std::int64_t>(x2) - x1;
    const std::int64_t height = static_cast<std::int64_t>(y2) - y1;
    if (width > 0x7FFFFFFF || height > 0x7FFFFFFF) return kOfxStatFailed;
    // Negative row bytes mean rows that go down in memory, so the size alone is compared: 1920
    // Byte pixels need at least 7680. A single row has no next row, so its spacing is not checked.
    const std::int64_t span = *rowBytes < 0 ? -static_cast<std::int64_t>(*rowBytes) : *rowBytes;
    if (height > 1 && span < width * BytesPerPixel(*depth)) return kOfxStatFailed;

    const auto premultiplication = props.String(kOfxImageEffectPropPreMultiplication);
    result.data = static_cast<std::uint8_t*>(*data);
    result.bounds = {x1, y1, x2, y2};
    result.rowBytes = *rowBytes;
    result.depth = *depth;
    // Only the unpremultiplied name gives Straight; an opaque image or a missing property counts
    // as premultiplied.
    result.alpha = premultiplication && *premultiplication == kOfxImageUnPreMultiplied ? AlphaForm::Straight
                                                                                       : AlphaForm::Premultiplied;
    return kOfxStatOK;
}

// Call it once per object: handle_ is overwritten, and the destructor releases only the handle
// held last.
OfxStatus HeldImage::Fetch(OfxImageClipHandle clip, OfxTime time) {
    const OfxStatus status = effects_.clipGetImage(clip, time, nullptr, &handle_);
    if (status != kOfxStatOK) {
        // Clears whatever a failed call left behind, so that the destructor does not release an
        // image that was never obtained.
        handle_ = nullptr;
        return status;
    }
    return handle_ != nullptr ? kOfxStatOK : kOfxStatFailed;
}
