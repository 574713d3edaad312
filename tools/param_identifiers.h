// The identifiers of the ParamIndex enumerators as text, for the command line
// (--set COLOR_BLEED=40) and the parameter listing. Only the names live here:
// labels, ranges and defaults are read from what the effect registers.
#pragma once

#include "plugin/param_index.h"

#include <array>
#include <optional>
#include <string_view>

namespace vornel {

// In enumeration order, so kParamIdentifiers[SEED] is "SEED".
inline constexpr std::array<std::string_view, PARAM_COUNT> kParamIdentifiers{
    "INPUT",
    "PRESET",
    "AMOUNT",
    "GROUP_COLOR",
    "COLOR_BLEED",
    "HORIZONTAL_BLUR",
    "GLOW",
    "SATURATION",
    "TEMPERATURE",
    "TINT",
    "GROUP_COLOR_END",
    "GROUP_NOISE",
    "STATIC_NOISE",
    "COLOR_NOISE",
    "BOTTOM_NOISE",
    "BOTTOM_BAND_HEIGHT",
    "TAPE_DAMAGE",
    "SEED",
    "GROUP_NOISE_END",
    "GROUP_DISTORTION",
    "HORIZONTAL_JITTER",
    "WAVE",
    "TOP_WARP",
    "VERTICAL_JITTER",
    "GHOST",
    "CHROMA_SHIFT",
    "GROUP_DISTORTION_END",
    "GROUP_CRT",
    "CURVATURE",
    "SCANLINES",
    "LINE_COUNT",
    "RGB_MASK",
    "VIGNETTE",
    "FLICKER",
    "GROUP_CRT_END",
    "GROUP_FINAL",
    "EXPOSURE_EV",
    "CONTRAST",
    "BRIGHTNESS",
    "GROUP_FINAL_END",
};

// Spot checks that the list did not slip against the enumeration.
static_assert(kParamIdentifiers[PRESET] == "PRESET");
static_assert(kParamIdentifiers[GROUP_NOISE_END] == "GROUP_NOISE_END");
static_assert(kParamIdentifiers[SEED] == "SEED");
static_assert(kParamIdentifiers[LINE_COUNT] == "LINE_COUNT");
static_assert(kParamIdentifiers[GROUP_FINAL_END] == "GROUP_FINAL_END");

// The index whose identifier matches `name`, ignoring case.
std::optional<ParamIndex> FindParamIdentifier(std::string_view name);

}  // namespace vornel
