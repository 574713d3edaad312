// Registers the effect's 39 parameters with the host (PF_Cmd_PARAMS_SETUP).
#pragma once

#include "plugin/host_api.h"

PF_Err ParamsSetup(PF_InData* in_data, PF_OutData* out_data);
