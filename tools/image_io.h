// Still images through OpenImageIO: PNG, TIFF, OpenEXR, JPEG, DPX and the
// other formats it reads and writes. Files with straight alpha are
// premultiplied on the way in and un-premultiplied on the way out; a file
// without alpha reads as opaque.
#pragma once

#include "tools/frame.h"

#include <string>

namespace vornel {

enum class FileSampleType { UInt8, UInt16, Half, Float };

struct StillInfo {
    std::int32_t width = 0;
    std::int32_t height = 0;
    int channels = 0;
    bool hasAlpha = false;
    FileSampleType sampleType = FileSampleType::UInt8;
    std::string formatName;  // OpenImageIO's: "png", "gif", "openexr", ...
    int subimages = 1;       // the frames of a GIF, the parts of an OpenEXR file, the pages of a TIFF
};

// True when OpenImageIO reads `path` as a still image (not a movie).
bool IsStillImagePath(const std::string& path);
// True when OpenImageIO can write a still image with the extension of `path`.
bool IsStillImageOutputPath(const std::string& path);

StillInfo ProbeStill(const std::string& path);  // throws ToolError if unreadable
// The pixel format a host would render this image in: 8-bit files in argb8,
// deeper integers in argb16, half and float in bgra32f.
PixelFormatKind DefaultFormatFor(FileSampleType type);

Frame ReadStill(const std::string& path, PixelFormatKind kind);

struct StillWriteOptions {
    bool withAlpha = true;                      // else colour over black, three channels
    FileSampleType floatType = FileSampleType::Float;  // for bgra32f frames
};

// `path` is written whole; its extension chooses the format, `displayName`
// names the file in messages.
void WriteStill(const std::string& path, const std::string& displayName, const Frame& frame,
                const StillWriteOptions& options);

}  // namespace vornel
