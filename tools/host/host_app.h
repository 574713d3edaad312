// Which host application renders a frame of each pixel format, and what
// Premiere Pro's pixel-format suite calls that format.
#pragma once

#include "plugin/host_api.h"
#include "render/pixel_format_kind.h"

namespace host {

enum class HostApp {
    AfterEffects,  // ARGB 8 and 16 bits per channel; formats told by the deep flag
    PremierePro,   // 'PrMr'; BGRA 8-bit and 32-bit float through the pixel-format suite
};

// The application that renders frames of this kind.
HostApp HostAppFor(PixelFormatKind kind);

// What the pixel-format suite reports for a frame of this kind. ARGB frames
// have no Premiere Pro format the effect declares; they report kUndeclaredFormat.
constexpr PrPixelFormat kUndeclaredFormat = 0x3F3F3F3F;  // '????', the host's own code
PrPixelFormat PremiereFormatOf(PixelFormatKind kind);

}  // namespace host
