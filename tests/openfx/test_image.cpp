/*
 * Builds in-memory pictures for the host to hand out, fills them with repeatable content and
 * checks their row padding afterwards. The constructor fixes stride and size, picks the storage,
 * then publishes the same geometry through the property set. The pixel address function and the
 * published data pointer and row bytes both derive from that stride and base, so they must change
 * together. Filling goes through the pixel address function and leaves padding alone, so a padding
 * check needs the whole buffer filled with a known byte first.
 */
#include "test_image.h"

#include <cmath>
#include <cstring>
#include <stdexcept>

#if !defined(_WIN32)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace ofx_host {

int BytesPerChannel(const std::string& depth) {
    if (depth == "OfxBitDepthByte") return 1;
    if (depth == "OfxBitDepthShort") return 2;
    return 4;
}

TestImage::TestImage(const ImageLayout& layout) : layout_(layout) {
    stride_ = static_cast<std::int64_t>(Width()) * PixelBytes() + layout.padding;
    size_ = stride_ * Height();
    // An empty picture still gets one byte, so neither mmap nor the vector is asked for zero bytes
    // and the base is a real address.
    const std::int64_t bytes = size_ > 0 ? size_ : 1;
#if !defined(_WIN32)
    if (layout.guard != Guard::None) {
        const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
        // Rounds up to whole pages: 5000 bytes with 4096-byte pages give 8192, and two guard pages
        // are added around that.
        const std::size_t body = (static_cast<std::size_t>(bytes) + page - 1) / page * page;
        mappingSize_ = body + 2 * page;
        mapping_ = mmap(nullptr, mappingSize_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        // A throw here skips the destructor, so the failed mapping is never passed to munmap.
        if (mapping_ == MAP_FAILED) throw std::runtime_error("mmap failed");
        auto* start = static_cast<std::uint8_t*>(mapping_);
        mprotect(start, page, PROT_NONE);
        mprotect(start + page + body, page, PROT_NONE);
        // Guard pages work at page granularity, so just one end can touch the picture. In the
        // 5000-byte example, After starts it 3192 bytes into the body so that its last byte meets
        // the upper guard.
        base_ = layout.guard == Guard::Before ? start + page : start + page + body - bytes;
    }
#endif
    if (base_ == nullptr) {
        plain_.resize(static_cast<std::size_t>(bytes));
        base_ = plain_.data();
    }
    void* data = layout.downward ? base_ + stride_ * (Height() - 1) : base_;
    // With no rows the formula above would step one stride below the base.
    if (Height() == 0) data = base_;
    props.SetPointer("OfxImagePropData", data);
    props.SetInt("OfxImagePropBounds", {layout.x1, layout.y1, layout.x2, layout.y2});
    props.SetInt("OfxImagePropRegionOfDefinition", {layout.x1, layout.y1, layout.x2, layout.y2});
    props.SetInt("OfxImagePropRowBytes", {static_cast<int>(layout.downward ? -stride_ : stride_)});
    props.SetString("OfxImageEffectPropPixelDepth", {layout.depth});
    props.SetString("OfxImageEffectPropComponents", {"OfxImageComponentRGBA"});
    props.SetString("OfxImageEffectPropPreMultiplication", {layout.premultiplication});
    props.SetDouble("OfxImagePropPixelAspectRatio", {1.0});
    props.SetString("OfxImagePropField", {"OfxImageFieldNone"});
    props.SetString("OfxImagePropUniqueIdentifier", {"test"});
    props.SetDouble("OfxImageEffectPropRenderScale", {1.0, 1.0});
}

TestImage::~TestImage() {
#if !defined(_WIN32)
    if (mapping_ != nullptr) munmap(mapping_, mappingSize_);
#endif
}

std::uint8_t* TestImage::Pixel(int x, int y) const {
    // The bottom row y1 maps to the last row in memory when downward: for y1 = -2 and y2 = 2, y =
    // -2 gives row 3. Coordinates are not range-checked.
    const std::int64_t row = layout_.downward ? (layout_.y2 - 1 - y) : (y - layout_.y1);
    return base_ + row * stride_ + static_cast<std::int64_t>(x - layout_.x1) * PixelBytes();
}

void TestImage::FillAll(std::uint8_t value) {
    if (size_ > 0) std::memset(base_, value, static_cast<std::size_t>(size_));
}

bool TestImage::PaddingHolds(std::uint8_t value) const {
    for (int r = 0; r < Height(); ++r) {
        const std::uint8_t* pad = base_ + r * stride_ + static_cast<std::int64_t>(Width()) * PixelBytes();
        for (int i = 0; i < layout_.padding; ++i) {
            if (pad[i] != value) return false;
        }
    }
    return true;
}

namespace {

std::uint32_t Mix(std::uint32_t x) {
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}

}  // namespace

void FillPattern(TestImage& image, int variant) {
    const ImageLayout& l = image.layout();
    for (int y = l.y1; y < l.y2; ++y) {
        for (int x = l.x1; x < l.x2; ++x) {
            std::uint8_t* p = image.Pixel(x, y);
            const std::uint32_t h = Mix(static_cast<std::uint32_t>((x * 7919 + y * 104729) ^ variant * 31337));
            // Alpha from the left edge (0) to the right (full), with a random wobble.
            const double alphaShare = (x == l.x1) ? 0.0 : (x == l.x2 - 1 ? 1.0 : ((h >> 24) & 0xFF) / 255.0);
            for (int c = 0; c < 4; ++c) {
                const std::uint32_t r = Mix(h + static_cast<std::uint32_t>(c));
                if (l.depth == "OfxBitDepthByte") {
                    p[c] = c == 3 ? static_cast<std::uint8_t>(std::lround(alphaShare * 255)) : static_cast<std::uint8_t>(r);
                } else if (l.depth == "OfxBitDepthShort") {
                    const auto w = static_cast<std::uint16_t>(c == 3 ? std::lround(alphaShare * 65535) : (r & 0xFFFF));
                    // Copied bytewise because padding or the guard placement can leave the channel
                    // unaligned.
                    std::memcpy(p + 2 * c, &w, 2);
                } else {
                    // Colour spans -0.2 to 1.3; alpha stays within 0 to 1.
                    const float v = c == 3 ? static_cast<float>(alphaShare)
                                           : static_cast<float>((r & 0xFFFF) / 65535.0 * 1.5 - 0.2);
                    std::memcpy(p + 4 * c, &v, 4);
                }
            }
            // Premultiplied pictures keep colour at most alpha where the depth cannot go beyond 1.
            if (l.premultiplication == "OfxImageAlphaPremultiplied" && l.depth == "OfxBitDepthByte") {
                // Needs the alpha stored by the loop above. Truncation keeps the bound: 255 at
                // alpha 128 becomes 128, and 200 becomes 100.
                for (int c = 0; c < 3; ++c) p[c] = static_cast<std::uint8_t>(p[c] * p[3] / 255);
            }
        }
    }
}

}  // namespace ofx_host
