// The 39 parameter records the effect registers, taken once per process from a
// parameter setup through EffectMain with a well-behaved host.
#pragma once

#include "plugin/host_api.h"

#include <vector>

const std::vector<PF_ParamDef>& RegisteredParams();
