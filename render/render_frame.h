// Renders one frame for PF_Cmd_RENDER in the given pixel format: checks the
// buffers, copies the frame unchanged at an effect amount of 0, and otherwise
// runs the kernel on a snapshot of the parameters.
#pragma once

#include "plugin/host_api.h"
#include "render/pixel_format_kind.h"

template <PixelFormatKind Kind>
PF_Err RenderFrame(PF_InData* in_data, PF_ParamDef* params[], PF_LayerDef* output);

extern template PF_Err RenderFrame<PixelFormatKind::ARGB8>(PF_InData*, PF_ParamDef*[], PF_LayerDef*);
extern template PF_Err RenderFrame<PixelFormatKind::ARGB16>(PF_InData*, PF_ParamDef*[], PF_LayerDef*);
extern template PF_Err RenderFrame<PixelFormatKind::BGRA8>(PF_InData*, PF_ParamDef*[], PF_LayerDef*);
extern template PF_Err RenderFrame<PixelFormatKind::BGRA32F>(PF_InData*, PF_ParamDef*[], PF_LayerDef*);
