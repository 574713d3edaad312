#include "render/render_frame.h"

#include "plugin/param_index.h"
#include "render/abort_check.h"
#include "render/frame_time.h"
#include "render/pixel_layouts.h"
#include "render/render_kernel.h"
#include "render/render_params.h"
#include "render/render_params_snapshot.h"

#include <cstdint>
#include <cstring>

namespace {

// At an effect amount of 0 the frame passes through byte for byte: whole row
// spans, no conversion and no clamping, and nothing beyond each row's pixels.
PF_Err CopyFrame(const PF_InData& in_data, const PF_LayerDef& input, const PF_LayerDef& output,
                 int bytesPerPixel) {
    const auto* src = static_cast<const std::uint8_t*>(input.data);
    auto* dst = static_cast<std::uint8_t*>(output.data);
    const std::size_t rowSpan =
        output.width > 0 ? static_cast<std::size_t>(output.width) * static_cast<std::size_t>(bytesPerPixel) : 0;
    for (A_long y = 0; y < output.height; ++y) {
        if (const PF_Err err = in_data.inter.abort(in_data.effect_ref)) return err;
        std::memcpy(dst + static_cast<std::int64_t>(y) * output.rowbytes,
                    src + static_cast<std::int64_t>(y) * input.rowbytes, rowSpan);
    }
    return PF_Err_NONE;
}

}  // namespace

PF_Err CheckRenderRecords(const PF_InData* in_data, PF_ParamDef* const params[], const PF_LayerDef* output) {
    if (in_data == nullptr || params == nullptr || params[INPUT] == nullptr || output == nullptr ||
        !SliderRecordsPresent(params)) {
        return PF_Err_BAD_CALLBACK_PARAM;
    }
    if (in_data->inter.abort == nullptr) return PF_Err_INVALID_CALLBACK;
    return PF_Err_NONE;
}

template <PixelFormatKind Kind>
PF_Err RenderFrame(PF_InData* in_data, PF_ParamDef* params[], PF_LayerDef* output) {
    if (const PF_Err err = CheckRenderRecords(in_data, params, output)) return err;
    const PF_LayerDef& input = params[INPUT]->u.ld;
    if (input.data == nullptr || output->data == nullptr || input.width != output->width ||
        input.height != output->height) {
        return PF_Err_BAD_CALLBACK_PARAM;
    }

    RenderParams snapshot;
    snapshot.amount = SliderValue(params, AMOUNT);
    // Compared as a float, so -0 and amounts too small for a float copy too.
    if (snapshot.amount == 0.0f) {
        return CopyFrame(*in_data, input, *output, kBytesPerPixel<Kind>);
    }
    snapshot = ReadRenderParams(params);

    const double timeSeconds = ComputeTimeSeconds(in_data->current_time, in_data->time_scale);
    const std::int64_t frameIndex = ComputeFrameIndex(in_data->current_time, in_data->time_step);

    PF_Err result = PF_Err_NONE;
    const AbortCheck abortCheck(result, *in_data);
    RenderKernel<Kind>(output->width, output->height, timeSeconds, frameIndex, snapshot, input,
                       *output, abortCheck);
    return result;
}

template PF_Err RenderFrame<PixelFormatKind::ARGB8>(PF_InData*, PF_ParamDef*[], PF_LayerDef*);
template PF_Err RenderFrame<PixelFormatKind::ARGB16>(PF_InData*, PF_ParamDef*[], PF_LayerDef*);
template PF_Err RenderFrame<PixelFormatKind::BGRA8>(PF_InData*, PF_ParamDef*[], PF_LayerDef*);
template PF_Err RenderFrame<PixelFormatKind::BGRA32F>(PF_InData*, PF_ParamDef*[], PF_LayerDef*);

PF_Err RenderFrameOfKind(PixelFormatKind kind, PF_InData* in_data, PF_ParamDef* params[], PF_LayerDef* output) {
    switch (kind) {
        case PixelFormatKind::ARGB8: return RenderFrame<PixelFormatKind::ARGB8>(in_data, params, output);
        case PixelFormatKind::ARGB16: return RenderFrame<PixelFormatKind::ARGB16>(in_data, params, output);
        case PixelFormatKind::BGRA8: return RenderFrame<PixelFormatKind::BGRA8>(in_data, params, output);
        case PixelFormatKind::BGRA32F: return RenderFrame<PixelFormatKind::BGRA32F>(in_data, params, output);
    }
    return PF_Err_BAD_CALLBACK_PARAM;
}
