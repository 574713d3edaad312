// The command line's --preset and --set, checked against the parameter table.
#pragma once

#include "plugin/host_api.h"
#include "plugin/param_index.h"

#include <string_view>
#include <utility>

namespace vornel {

// "3", "Televisor CRT", "televisor crt", a unique start of the name or of one
// of its words ("cinta", "crt") -> popup value (1-based); UsageError
// otherwise, naming the nearest preset to a misspelt name.
A_long ResolvePreset(std::string_view text);

// "SEED=7" -> slider and value, checked against the slider's range; whole
// numbers only where the effect uses a whole number (SEED); UsageError otherwise.
std::pair<ParamIndex, double> ResolveSetting(std::string_view assignment);

// Sliders of which the effect uses only the whole part.
bool TakesWholeNumbers(ParamIndex index);

}  // namespace vornel
