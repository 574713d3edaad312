// Helpers for tests that run the effect through a host personality.
#pragma once

#include "plugin/effect_main.h"
#include "plugin/host_api.h"
#include "render/pixel_format_info.h"
#include "render/render_frame.h"
#include "tests/hosts/effect_host.h"
#include "tests/hosts/frame_buffer.h"

#include <cstring>
#include <vector>

namespace plugin_tests {

inline constexpr PixelFormatKind kAllKinds[] = {PixelFormatKind::ARGB8, PixelFormatKind::ARGB16,
                                                 PixelFormatKind::BGRA8, PixelFormatKind::BGRA32F};

inline const char* KindName(PixelFormatKind kind) { return FormatInfo(kind).name; }

// A frame small enough to render quickly, with padded rows so that writes
// beyond a row's pixels would show.
inline host::FrameShape SmallShape() { return host::FrameShape{19, 11, 12, false, 64}; }

// Every byte of a record, to tell whether a command wrote to it.
template <typename Record>
std::vector<unsigned char> BytesOf(const Record& record) {
    std::vector<unsigned char> bytes(sizeof record);
    std::memcpy(bytes.data(), &record, sizeof record);
    return bytes;
}

// Fills out_data with a pattern no command writes on its own.
inline void FillWithPattern(PF_OutData& out) { std::memset(&out, 0x5A, sizeof out); }

// The render driver of `kind` called directly, as a reference for what the
// command must produce.
inline PF_Err RenderDirectly(PixelFormatKind kind, PF_InData* in_data, PF_ParamDef** params, PF_LayerDef* output) {
    return RenderFrameOfKind(kind, in_data, params, output);
}

}  // namespace plugin_tests
