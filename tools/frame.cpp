#include "tools/frame.h"

#include "tools/text_folding.h"

#include <array>

namespace vornel {

namespace {

struct FormatEntry {
    PixelFormatKind kind;
    std::string_view name;
    int bytesPerPixel;
};

constexpr std::array<FormatEntry, 4> kFormats{{
    {PixelFormatKind::ARGB8, "argb8", 4},
    {PixelFormatKind::ARGB16, "argb16", 8},
    {PixelFormatKind::BGRA8, "bgra8", 4},
    {PixelFormatKind::BGRA32F, "bgra32f", 16},
}};

const FormatEntry& Entry(PixelFormatKind kind) {
    for (const auto& entry : kFormats) {
        if (entry.kind == kind) return entry;
    }
    return kFormats[0];
}

}  // namespace

int BytesPerPixel(PixelFormatKind kind) { return Entry(kind).bytesPerPixel; }

std::string_view FormatName(PixelFormatKind kind) { return Entry(kind).name; }

std::optional<PixelFormatKind> FindFormat(std::string_view name) {
    const std::string folded = FoldForMatching(name);
    for (const auto& entry : kFormats) {
        if (entry.name == folded) return entry.kind;
    }
    return std::nullopt;
}

std::size_t FrameByteCount(PixelFormatKind kind, std::int32_t width, std::int32_t height) {
    return static_cast<std::size_t>(width) * static_cast<std::size_t>(height) *
           static_cast<std::size_t>(BytesPerPixel(kind));
}

Frame::Frame(PixelFormatKind frameKind, std::int32_t frameWidth, std::int32_t frameHeight)
    : kind(frameKind), width(frameWidth), height(frameHeight),
      bytes(FrameByteCount(frameKind, frameWidth, frameHeight)) {}

PF_LayerDef Frame::Layer() {
    PF_LayerDef layer{};
    layer.data = bytes.data();
    layer.rowbytes = static_cast<A_long>(width * BytesPerPixel(kind));
    layer.width = width;
    layer.height = height;
    layer.world_flags = kind == PixelFormatKind::ARGB16 ? PF_WorldFlag_DEEP : 0;
    return layer;
}

}  // namespace vornel
