// Registration for hosts that register effects through a callback instead of
// reading the PiPL resource.
#pragma once

#include "plugin/host_api.h"

// Describes the effect to the host in one call of `callback`; returns its result.
VORNEL_EXPORT PF_Err PluginDataEntryFunction2(PF_PluginDataPtr inPtr, PF_PluginDataCB2 callback,
                                              SPBasicSuite* basicSuite, const char* hostName,
                                              const char* hostVersion);
