// The command entry point the host calls for every command, and the boundary
// that turns every exception raised below it into a host error code.
#pragma once

#include "plugin/host_api.h"

VORNEL_EXPORT PF_Err EffectMain(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data, PF_ParamDef* params[],
                                PF_LayerDef* output, void* extra);
