/*
 * Converts between format names and kinds, and ties a frame's kind, width and height to the size
 * of its byte buffer. The constructor and Reshape both size that buffer through FrameByteCount,
 * and Layer describes it to the host without copying pixels.
 */
#include "tools/frame.h"

#include "render/pixel_format_info.h"
#include "plugin/text_folding.h"

#include <array>

namespace vornel {

std::string_view FormatName(PixelFormatKind kind) { return FormatInfo(kind).name; }

std::optional<PixelFormatKind> FindFormat(std::string_view name) {
    // Only the argument is folded, so the table's names must already be in folded form to match.
    const std::string folded = FoldForMatching(name);
    for (const PixelFormatInfo& format : kPixelFormats) {
        if (format.name == folded) return format.kind;
    }
    return std::nullopt;
}

std::size_t FrameByteCount(PixelFormatKind kind, std::int32_t width, std::int32_t height) {
    // Widened before multiplying: 32768 x 32768 pixels of 4 bytes make 4294967296, one more than
    // 32 bits hold.
    return static_cast<std::size_t>(width) * static_cast<std::size_t>(height) *
           static_cast<std::size_t>(BytesPerPixel(kind));
}

Frame::Frame(PixelFormatKind frameKind, std::int32_t frameWidth, std::int32_t frameHeight)
    : kind(frameKind), width(frameWidth), height(frameHeight),
      bytes(FrameByteCount(frameKind, frameWidth, frameHeight)) {}

void Frame::Reshape(PixelFormatKind newKind, std::int32_t newWidth, std::int32_t newHeight) {
    kind = newKind;
    width = newWidth;
    height = newHeight;
    // A growing buffer may move, which leaves the data pointer of an earlier Layer() record
    // dangling.
    bytes.resize(FrameByteCount(newKind, newWidth, newHeight));
}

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
