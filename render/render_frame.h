// The After Effects and Premiere Pro render driver: one frame for
// PF_Cmd_RENDER in the given pixel format. It checks the host's records, takes
// a snapshot of the sliders and the frame's time from in_data, and hands them
// to the render core's entry (render_image.h) with the host's abort callback.
#pragma once

#include "plugin/host_api.h"
#include "render/pixel_format_kind.h"

// What a render call must bring before anything else is looked at: the
// records (in_data, the parameter array, the input layer's record, the 28
// slider records, the output) and the abort callback polled at every row.
// Returns 0, PF_Err_BAD_CALLBACK_PARAM for a missing record or
// PF_Err_INVALID_CALLBACK for a missing abort callback.
PF_Err CheckRenderRecords(const PF_InData* in_data, PF_ParamDef* const params[], const PF_LayerDef* output);

// The records must be those CheckRenderRecords accepts: the dispatcher checks
// them once, before it asks for any suite. Refuses what RenderImage refuses.
template <PixelFormatKind Kind>
PF_Err RenderFrame(PF_InData* in_data, PF_ParamDef* params[], PF_LayerDef* output);

extern template PF_Err RenderFrame<PixelFormatKind::ARGB8>(PF_InData*, PF_ParamDef*[], PF_LayerDef*);
extern template PF_Err RenderFrame<PixelFormatKind::ARGB16>(PF_InData*, PF_ParamDef*[], PF_LayerDef*);
extern template PF_Err RenderFrame<PixelFormatKind::BGRA8>(PF_InData*, PF_ParamDef*[], PF_LayerDef*);
extern template PF_Err RenderFrame<PixelFormatKind::BGRA32F>(PF_InData*, PF_ParamDef*[], PF_LayerDef*);

// The driver of a format known only at run time (the test hosts), with the
// same records; a value outside the four formats is PF_Err_BAD_CALLBACK_PARAM.
PF_Err RenderFrameOfKind(PixelFormatKind kind, PF_InData* in_data, PF_ParamDef* params[], PF_LayerDef* output);
