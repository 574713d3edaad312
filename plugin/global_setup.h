// PF_Cmd_GLOBAL_SETUP: tells the host the effect's version and capabilities and,
// in Premiere Pro, the two pixel formats it renders.
#pragma once

#include "plugin/host_api.h"

// May throw the plain error code of a suite that cannot be acquired.
PF_Err GlobalSetup(PF_InData* in_data, PF_OutData* out_data);
