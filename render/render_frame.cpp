/*
 * Turns a host render call into one RenderImage call. RenderFrame only fixes the format at compile
 * time and forwards to RenderFrameOfKind. That function dereferences the records without testing
 * them, so CheckRenderRecords must have returned PF_Err_NONE first.
 */
#include "render/render_frame.h"

#include "plugin/param_index.h"
#include "render/abort_check.h"
#include "render/frame_time.h"
#include "render/render_image.h"
#include "render/render_params_snapshot.h"

PF_Err CheckRenderRecords(const PF_InData* in_data, PF_ParamDef* const params[], const PF_LayerDef* output) {
    // The order matters: in_data and the array are tested before anything is read through them,
    // and SliderRecordsPresent indexes the array.
    if (in_data == nullptr || params == nullptr || params[INPUT] == nullptr || output == nullptr ||
        !SliderRecordsPresent(params)) {
        return PF_Err_BAD_CALLBACK_PARAM;
    }
    if (in_data->inter.abort == nullptr) return PF_Err_INVALID_CALLBACK;
    return PF_Err_NONE;
}

PF_Err RenderFrameOfKind(PixelFormatKind kind, PF_InData* in_data, PF_ParamDef* params[], PF_LayerDef* output) {
    const FrameTime time =
        FrameTimeOfHostClock(in_data->current_time, in_data->time_step, in_data->time_scale);
    return RenderImage(kind, ReadRenderParams(params), time, params[INPUT]->u.ld, *output, AbortHookOf(*in_data));
}

template <PixelFormatKind Kind>
PF_Err RenderFrame(PF_InData* in_data, PF_ParamDef* params[], PF_LayerDef* output) {
    return RenderFrameOfKind(Kind, in_data, params, output);
}

// The template's body is visible only here, so each format declared extern in the header needs its
// instantiation.
template PF_Err RenderFrame<PixelFormatKind::ARGB8>(PF_InData*, PF_ParamDef*[], PF_LayerDef*);
template PF_Err RenderFrame<PixelFormatKind::ARGB16>(PF_InData*, PF_ParamDef*[], PF_LayerDef*);
template PF_Err RenderFrame<PixelFormatKind::BGRA8>(PF_InData*, PF_ParamDef*[], PF_LayerDef*);
template PF_Err RenderFrame<PixelFormatKind::BGRA32F>(PF_InData*, PF_ParamDef*[], PF_LayerDef*);
