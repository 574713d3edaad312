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
    switch (kind) {
        case PixelFormatKind::ARGB8:
            return RenderPlainKernel<PixelFormatKind::ARGB8>(w, h, timeSeconds, frameIndex, params, input, output,
                                                            abortCheck);
        case PixelFormatKind::ARGB16:
            return RenderPlainKernel<PixelFormatKind::ARGB16>(w, h, timeSeconds, frameIndex, params, input, output,
                                                             abortCheck);
        case PixelFormatKind::BGRA8:
            return RenderPlainKernel<PixelFormatKind::BGRA8>(w, h, timeSeconds, frameIndex, params, input, output,
                                                            abortCheck);
        case PixelFormatKind::BGRA32F:
            return RenderPlainKernel<PixelFormatKind::BGRA32F>(w, h, timeSeconds, frameIndex, params, input, output,
                                                              abortCheck);
    }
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
    switch (kind) {
        case PixelFormatKind::ARGB8:
            return RenderKernelOnPath<PixelFormatKind::ARGB8>(path, w, h, timeSeconds, frameIndex, params, input,
                                                             output, abortCheck);
        case PixelFormatKind::ARGB16:
            return RenderKernelOnPath<PixelFormatKind::ARGB16>(path, w, h, timeSeconds, frameIndex, params, input,
                                                              output, abortCheck);
        case PixelFormatKind::BGRA8:
            return RenderKernelOnPath<PixelFormatKind::BGRA8>(path, w, h, timeSeconds, frameIndex, params, input,
                                                             output, abortCheck);
        case PixelFormatKind::BGRA32F:
            return RenderKernelOnPath<PixelFormatKind::BGRA32F>(path, w, h, timeSeconds, frameIndex, params, input,
                                                               output, abortCheck);
    }
}

// The format taken from the output buffer.
inline void RenderOnPath(KernelPath path, const host::FrameBuffer& input, host::FrameBuffer& output,
                         const RenderParams& params, double timeSeconds, std::int64_t frameIndex) {
    RenderLayersOnPath(path, output.kind(), input.layer(), output.layer(), params, timeSeconds, frameIndex);
}
