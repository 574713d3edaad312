#include "test_image.h"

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
    const std::int64_t bytes = size_ > 0 ? size_ : 1;
#if !defined(_WIN32)
    if (layout.guard != Guard::None) {
        const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
        const std::size_t body = (static_cast<std::size_t>(bytes) + page - 1) / page * page;
        mappingSize_ = body + 2 * page;
        mapping_ = mmap(nullptr, mappingSize_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapping_ == MAP_FAILED) throw std::runtime_error("mmap failed");
        auto* start = static_cast<std::uint8_t*>(mapping_);
        mprotect(start, page, PROT_NONE);
        mprotect(start + page + body, page, PROT_NONE);
        base_ = layout.guard == Guard::Before ? start + page : start + page + body - bytes;
    }
#endif
    if (base_ == nullptr) {
        plain_.resize(static_cast<std::size_t>(bytes));
        base_ = plain_.data();
    }
    void* data = layout.downward ? base_ + stride_ * (Height() - 1) : base_;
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

}  // namespace ofx_host
