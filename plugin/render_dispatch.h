// PF_Cmd_RENDER: picks the render driver for the frame's pixel layout, from the
// output's deep flag in After Effects and from the pixel-format suite in
// Premiere Pro.
#pragma once

#include "plugin/host_api.h"

// May throw the plain error code of a suite that cannot be acquired.
PF_Err RenderDispatch(PF_InData* in_data, PF_ParamDef* params[], PF_LayerDef* output);
