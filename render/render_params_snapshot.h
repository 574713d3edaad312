// Copies the host's slider values into a RenderParams once per frame.
#pragma once

#include "plugin/host_api.h"
#include "render/render_params.h"

// The slider's 64-bit value rounded to the nearest 32-bit float.
float SliderValue(PF_ParamDef* const params[], int index);

// All 28 sliders.
RenderParams ReadRenderParams(PF_ParamDef* const params[]);
