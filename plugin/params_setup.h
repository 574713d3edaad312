// Registers the effect's 39 parameters with the host (PF_Cmd_PARAMS_SETUP).
// A host without an add_param callback gets PF_Err_INVALID_CALLBACK and
// nothing is registered.
#pragma once

#include "plugin/host_api.h"

PF_Err ParamsSetup(PF_InData* in_data, PF_OutData* out_data);
