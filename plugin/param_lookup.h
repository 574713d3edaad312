// Parameters and presets found by the names people type: "color_bleed" finds
// COLOR_BLEED, "cinta DAÑADA" finds preset 4 "Cinta danada".
#pragma once

#include "plugin/param_index.h"

#include <optional>
#include <string_view>

namespace vornel {

// The parameter whose identifier matches `name`, ignoring case.
std::optional<ParamIndex> FindParamIdentifier(std::string_view name);

// The popup value (1-based) of the preset named `name`, ignoring case and accents.
std::optional<int> FindPresetName(std::string_view name);

// The popup value written as a whole number from 1 to the preset count
// ("3", "+3", "03"); nothing for other text.
std::optional<int> ParsePresetNumber(std::string_view text);

// True when `text` is digits only, so it means a preset number, right or wrong.
bool LooksLikePresetNumber(std::string_view text);

}  // namespace vornel
