// Rendered frames as files, so the frames a Windows build renders can be
// compared with the native build's: a 20-byte head ("VRNLFRM1", then the
// layout, width and height as 32-bit little-endian values) and the pixels'
// bytes exactly as stored, rows top to bottom, without padding.
#pragma once

#include "render/pixel_format_kind.h"
#include "tests/hosts/frame_buffer.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace host_checks {

// "argb8", "argb16", "bgra8", "bgra32f".
const char* KindName(PixelFormatKind kind);

struct FrameFile {
    PixelFormatKind kind = PixelFormatKind::ARGB8;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<std::uint8_t> pixels;  // width * height * bytes per pixel
};

// Writes through a temporary file renamed into place, so a failed write
// leaves no partial file under `path`. Returns an empty string or the error.
std::string WriteFrameFile(const std::string& path, const host::FrameBuffer& frame);

// The frame, or nothing with `error` saying what is wrong with the file.
std::optional<FrameFile> ReadFrameFile(const std::string& path, std::string& error);

}  // namespace host_checks
