// The command line's --preset and --set, checked against the parameter table.
#pragma once

#include "plugin/host_api.h"
#include "plugin/param_index.h"

#include <string_view>
#include <utility>

namespace vornel {

// "3", "Televisor CRT", "televisor crt" -> popup value (1-based); UsageError otherwise.
A_long ResolvePreset(std::string_view text);

// "SEED=7" -> slider and value, checked against the slider's range; UsageError otherwise.
std::pair<ParamIndex, double> ResolveSetting(std::string_view assignment);

}  // namespace vornel
