// Copies the host's slider values into a RenderParams once per frame.
#pragma once

#include "plugin/host_api.h"
#include "render/render_params.h"

// The slider's 64-bit value rounded to the nearest 32-bit float.
float SliderValue(PF_ParamDef* const params[], int index);

// True when the record of every one of the 28 sliders is present.
bool SliderRecordsPresent(PF_ParamDef* const params[]);

// All 28 sliders; their records must be present.
RenderParams ReadRenderParams(PF_ParamDef* const params[]);
