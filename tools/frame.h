// One frame in a host pixel layout, rows top to bottom and tightly packed:
// the buffers the tool hands to the effect and reads back.
#pragma once

#include "plugin/host_api.h"
#include "render/pixel_format_kind.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace vornel {

std::string_view FormatName(PixelFormatKind kind);  // "argb8", ...
std::optional<PixelFormatKind> FindFormat(std::string_view name);

struct Frame {
    Frame() = default;
    Frame(PixelFormatKind kind, std::int32_t width, std::int32_t height);

    PixelFormatKind kind = PixelFormatKind::ARGB8;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<std::uint8_t> bytes;

    // Makes this a frame of the given format and size, keeping its storage
    // when the byte count stays: a frame passed round for the next one costs
    // no allocation. The pixels are left as they are, to be overwritten.
    void Reshape(PixelFormatKind newKind, std::int32_t newWidth, std::int32_t newHeight);

    std::size_t PixelCount() const { return static_cast<std::size_t>(width) * static_cast<std::size_t>(height); }
    // The host's record for this frame; 16-bit frames carry the deep flag as
    // After Effects sets it.
    PF_LayerDef Layer();
};

std::size_t FrameByteCount(PixelFormatKind kind, std::int32_t width, std::int32_t height);

}  // namespace vornel
