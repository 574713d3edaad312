// The per-frame loop shared by all four pixel formats: frame values once, an
// abort poll and the row values at the start of each row, then the row's
// pixels through sampling, glow/noise/balance and display/composite, several
// pixels per step on the widest vector path the processor has.
#pragma once

#include "plugin/host_api.h"
#include "render/abort_check.h"
#include "render/display_composite.h"
#include "render/frame_values.h"
#include "render/glow_noise_balance.h"
#include "render/kernel_context.h"
#include "render/kernel_path.h"
#include "render/kernel_rows.h"
#include "render/pixel_format_info.h"
#include "render/pixel_format_kind.h"
#include "render/pixel_layouts.h"
#include "render/render_params.h"
#include "render/row_range.h"
#include "render/row_values.h"
#include "render/sampling.h"

#include <cstdint>

// Whether the byte offset of every input pixel from the top row, up to the
// end of the pixel, fits in a signed 32-bit integer, and every column and row
// index is a float exactly (at most 2^24), so that a clamped position never
// truncates past the last index.
inline bool CompactFrame(std::int64_t rowbytes, std::int32_t width, std::int32_t height, int bytesPerPixel) {
    constexpr std::int32_t kExactInFloat = 1 << 24;
    if (width > kExactInFloat || height > kExactInFloat) return false;
    const std::int64_t rowSpan = rowbytes < 0 ? -rowbytes : rowbytes;
    const std::int64_t farthest = rowSpan * (static_cast<std::int64_t>(height) - 1) +
                                  static_cast<std::int64_t>(width) * bytesPerPixel;
    return farthest <= 0x7FFFFFFF;
}

// Renders on the given path, which the processor must support: the rows of
// `rows` that lie in the frame, or all of them.
template <PixelFormatKind Kind>
void RenderKernelOnPath(KernelPath path, std::int32_t width, std::int32_t height, double timeSeconds,
                        std::int64_t frameIndex, const RenderParams& params, const PF_LayerDef& input,
                        const PF_LayerDef& output, const AbortCheck& abortCheck, RowRange rows = {}) {
    if (!(width > 0) || !(height > 0)) return;

    const FrameValues frame = ComputeFrameValues(params, timeSeconds, frameIndex);
    const SamplingFrameValues sampling = ComputeSamplingFrameValues(frame, params, width, height);
    const BalanceFrameValues balance = ComputeBalanceFrameValues(params);
    const DisplayFrameValues display = ComputeDisplayFrameValues(params, height);

    const KernelFrameContext context = {
        .input = static_cast<const std::uint8_t*>(input.data),
        .inputRowbytes = input.rowbytes,
        .output = static_cast<std::uint8_t*>(output.data),
        .outputRowbytes = output.rowbytes,
        .width = width,
        .height = height,
        .wf = sampling.wf,
        .hf = sampling.hf,
        .wMax = static_cast<float>(width - 1),
        .hMax = static_cast<float>(height - 1),
        .compactFrame = CompactFrame(input.rowbytes, width, height, FormatInfo(Kind).bytesPerPixel),
        .mix = frame.mix,
        .gain = frame.gain,
        .frameSeed = frame.frameSeed,
        .k = sampling.k,
        .verticalShake = sampling.verticalShake,
        .blurOffset = sampling.blurOffset,
        .chromaOffset = sampling.chromaOffset,
        .bleedSpread = sampling.bleedSpread,
        .ghostOffset = sampling.ghostOffset,
        .glowDx = sampling.glowDx,
        .glowDy = sampling.glowDy,
        .saturation = sampling.saturation,
        .ghost = sampling.ghost,
        .glow = balance.glow,
        .staticNoise = balance.staticNoise,
        .bottomNoise = balance.bottomNoise,
        .tapeDamage = balance.tapeDamage,
        .colourScale = balance.colourScale,
        .warm = balance.warm,
        .tintRB = balance.tintRB,
        .tintG = balance.tintG,
        .contrast = params.contrast,
        .brightnessOffset = display.brightnessOffset,
        .maskDim = display.maskDim,
        .vignette = params.vignette,
    };
    auto renderRow = path == KernelPath::AVX512 ? &RenderRowAvx512
                     : path == KernelPath::AVX2 ? &RenderRowAvx2
                                                : &RenderRowSse2;

    const std::int32_t firstRow = rows.first > 0 ? rows.first : 0;
    const std::int32_t endRow = rows.end < height ? rows.end : height;
    for (std::int32_t y = firstRow; y < endRow; ++y) {
        if (abortCheck() != PF_Err_NONE) return;
        const RowValues row = ComputeRowValues(frame, params, y, width, height);
        const float ny = (row.v + row.v) - 1.0f;
        const KernelRowContext rowContext = {
            .y = y,
            .ny = ny,
            .curveX = (sampling.k * ny) * ny + 1.0f,
            .nySquared = ny * ny,
            .rowShift = row.rowShift,
            .scanFactor = ComputeScanFactor(display, params, row.v),
            .inBand = row.inBand,
            .damaged = row.damaged,
        };
        renderRow(Kind, context, rowContext);
    }
}

// Renders on the widest path this processor supports, detected per frame.
template <PixelFormatKind Kind>
void RenderKernel(std::int32_t width, std::int32_t height, double timeSeconds, std::int64_t frameIndex,
                  const RenderParams& params, const PF_LayerDef& input, const PF_LayerDef& output,
                  const AbortCheck& abortCheck, RowRange rows = {}) {
    RenderKernelOnPath<Kind>(DetectKernelPath(), width, height, timeSeconds, frameIndex, params, input,
                             output, abortCheck, rows);
}
