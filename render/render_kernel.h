// The per-frame loop shared by all four pixel formats: frame values once, an
// abort poll and the row values at the start of each row, then every pixel
// through sampling, glow/noise/balance and display/composite.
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

// Flattened: every stage is inlined into the pixel loop, so the compiler can
// overlap the long division and interpolation chains of neighbouring taps.
template <PixelFormatKind Kind>
[[gnu::flatten]] void RenderKernel(std::int32_t width, std::int32_t height, double timeSeconds,
                  std::int64_t frameIndex, const RenderParams& params, const PF_LayerDef& input,
                  const PF_LayerDef& output, const AbortCheck& abortCheck) {
    if (!(width > 0) || !(height > 0)) return;

    const FrameValues frame = ComputeFrameValues(params, timeSeconds, frameIndex, width, height);
    const SamplingFrameValues sampling = ComputeSamplingFrameValues(frame, params, width, height);
    const BalanceFrameValues balance = ComputeBalanceFrameValues(params);
    const DisplayFrameValues display = ComputeDisplayFrameValues(params, height);
    const InputFrame<Kind> source(input, width, height);
    const OutputFrame<Kind> target(output);

    for (std::int32_t y = 0; y < height; ++y) {
        if (abortCheck() != PF_Err_NONE) return;
        const RowValues row = ComputeRowValues(frame, params, y, width, height);

        if (frame.mix == 0.0f) {
            for (std::int32_t x = 0; x < width; ++x) {
                const Rgba src = source.ReadPixel(x, y);
                target.WritePixel(x, y, ClampUnit(src.r), ClampUnit(src.g), ClampUnit(src.b),
                                  ClampUnit(src.a));
            }
            continue;
        }

        const float scanFactor = ComputeScanFactor(display, params, row.v);
        PixelTapCaches caches;
        for (std::int32_t x = 0; x < width; ++x) {
            const Rgba src = source.ReadPixel(x, y);
            const PixelGeometry geometry = ComputePixelGeometry(sampling, row, x);
            // Off-frame pixels are blacked out by the display stage, which
            // discards their colour; their taps need not be read.
            Rgb balanced = {0.0f, 0.0f, 0.0f};
            if (!geometry.outside) {
                Rgb composite;
                Rgb glowSample;
                SampleColours(source, sampling, geometry.sx, geometry.sy, caches, composite,
                              glowSample);
                const std::uint32_t pixelSeed = PixelSeed(frame.frameSeed, x, y, width);
                balanced = ApplyGlowNoiseBalance(composite, glowSample, pixelSeed, row.inBand,
                                                 row.damaged, balance);
            }
            const DisplayPixel pixel = {x, geometry.nx, geometry.ny, geometry.outside,
                                        {src.r, src.g, src.b}, src.a};
            const CompositeColour out =
                ApplyDisplayAndComposite(balanced, pixel, scanFactor, display, frame, params);
            target.WritePixel(x, y, out.outColour.r, out.outColour.g, out.outColour.b,
                              out.outAlpha);
        }
    }
}
