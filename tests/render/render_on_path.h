// Renders a frame through one kernel path or through the plain path: for the
// tests that compare the paths with the plain rendering, here and in the
// Windows build, and for the benchmark.
#pragma once

#include "tests/hosts/frame_buffer.h"
#include "tests/hosts/host_session.h"
#include "render/abort_check.h"
#include "render/kernel_path.h"
#include "render/plain_kernel.h"
#include "render/render_kernel.h"

#include <cstdint>

// The plain path (the truth), any two frames of the format `kind` and the
// output's size.
inline void RenderLayersPlain(PixelFormatKind kind, const PF_LayerDef& input, const PF_LayerDef& output,
                              const RenderParams& params, double timeSeconds, std::int64_t frameIndex) {
    host::HostSession session;
    PF_Err result = PF_Err_NONE;
    const AbortCheck abortCheck(result, session.in_data());
    const std::int32_t w = output.width;
    const std::int32_t h = output.height;
    WithPixelFormat(kind, [&](auto format) {
        RenderPlainKernel<decltype(format)::kind>(w, h, timeSeconds, frameIndex, params, input, output, abortCheck);
    });
}

inline void RenderPlain(const host::FrameBuffer& input, host::FrameBuffer& output, const RenderParams& params,
                        double timeSeconds, std::int64_t frameIndex) {
    RenderLayersPlain(output.kind(), input.layer(), output.layer(), params, timeSeconds, frameIndex);
}

// A kernel path, any two frames of the format `kind` and the output's size.
inline void RenderLayersOnPath(KernelPath path, PixelFormatKind kind, const PF_LayerDef& input,
                               const PF_LayerDef& output, const RenderParams& params, double timeSeconds,
                               std::int64_t frameIndex) {
    host::HostSession session;
    PF_Err result = PF_Err_NONE;
    const AbortCheck abortCheck(result, session.in_data());
    const std::int32_t w = output.width;
    const std::int32_t h = output.height;
    WithPixelFormat(kind, [&](auto format) {
        RenderKernelOnPath<decltype(format)::kind>(path, w, h, timeSeconds, frameIndex, params, input, output,
                                                   abortCheck);
    });
}

// The format taken from the output buffer.
inline void RenderOnPath(KernelPath path, const host::FrameBuffer& input, host::FrameBuffer& output,
                         const RenderParams& params, double timeSeconds, std::int64_t frameIndex) {
    RenderLayersOnPath(path, output.kind(), input.layer(), output.layer(), params, timeSeconds, frameIndex);
}
