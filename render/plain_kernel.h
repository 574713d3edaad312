// The plain path: every pixel on its own, through the render core's scalar
// stages one after another (frame_access.h, sampling.h,
// glow_noise_balance.h, display_composite.h). It is the truth the vector
// paths are held to: each of them must give exactly its bytes. Far slower
// than they are, so only the tests and the benchmark call it.
#pragma once

#include "plugin/host_api.h"
#include "render/abort_check.h"
#include "render/clamp_unit.h"
#include "render/display_composite.h"
#include "render/frame_access.h"
#include "render/frame_values.h"
#include "render/glow_noise_balance.h"
#include "render/hash.h"
#include "render/pixel_format_kind.h"
#include "render/render_params.h"
#include "render/row_values.h"
#include "render/sampling.h"

#include <cstdint>

// The same frames and values as RenderKernel takes, and the same abort poll
// at the start of every row.
template <PixelFormatKind Kind>
void RenderPlainKernel(std::int32_t width, std::int32_t height, double timeSeconds, std::int64_t frameIndex,
                       const RenderParams& params, const PF_LayerDef& input, const PF_LayerDef& output,
                       const AbortCheck& abortCheck) {
    if (!(width > 0) || !(height > 0)) return;
    const InputFrame<Kind> in(input, width, height);
    const OutputFrame<Kind> out(output);
    const FrameValues frame = ComputeFrameValues(params, timeSeconds, frameIndex);
    const SamplingFrameValues sampling = ComputeSamplingFrameValues(frame, params, width, height);
    const BalanceFrameValues balance = ComputeBalanceFrameValues(params);
    const DisplayFrameValues display = ComputeDisplayFrameValues(params, height);

    for (std::int32_t y = 0; y < height; ++y) {
        if (abortCheck() != PF_Err_NONE) return;
        const RowValues row = ComputeRowValues(frame, params, y, width, height);
        const float scanFactor = ComputeScanFactor(display, params, row.v);
        PixelTapCaches caches;
        for (std::int32_t x = 0; x < width; ++x) {
            const Rgba src = in.ReadPixel(x, y);
            if (frame.mix == 0.0f) {
                out.WritePixel(x, y, ClampUnit(src.r), ClampUnit(src.g), ClampUnit(src.b), ClampUnit(src.a));
                continue;
            }
            const PixelGeometry geometry = ComputePixelGeometry(sampling, row, x);
            Rgb composite;
            Rgb glowSample;
            SampleColours(in, sampling, geometry.sx, geometry.sy, caches, composite, glowSample);
            const Rgb balanced = ApplyGlowNoiseBalance(composite, glowSample, PixelSeed(frame.frameSeed, x, y, width),
                                                       row.inBand, row.damaged, balance);
            const DisplayPixel pixel = {x, geometry.nx, geometry.ny, geometry.outside, {src.r, src.g, src.b}, src.a};
            const CompositeColour shown = ApplyDisplayAndComposite(balanced, pixel, scanFactor, display, frame, params);
            out.WritePixel(x, y, shown.outColour.r, shown.outColour.g, shown.outColour.b, shown.outAlpha);
        }
    }
}
