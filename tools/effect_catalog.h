// What the effect tells a host about itself: the parameters it registers
// (labels, ranges, defaults), the preset names in its popup and the values
// each preset writes, all found by running the effect's own commands. Used to
// list them and to check the user's --preset and --set against them.
#pragma once

#include "plugin/host_api.h"
#include "plugin/param_index.h"

#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vornel {

class EffectCatalog {
public:
    EffectCatalog();  // throws ToolError if the effect cannot be set up

    // The records after parameter setup, input layer at 0, indexed by ParamIndex.
    const std::array<PF_ParamDef, PARAM_COUNT>& records() const { return records_; }
    const std::vector<std::string>& presetNames() const { return presetNames_; }
    // Per preset (0-based), the sliders it writes and their values, in index order.
    const std::vector<std::vector<std::pair<ParamIndex, double>>>& presetValues() const { return presetValues_; }
    const std::string& aboutText() const { return about_; }

    // "3", "Televisor CRT", "televisor crt" -> popup value (1-based).
    A_long ResolvePreset(std::string_view text) const;
    // "SEED=7" -> slider and value, checked against the slider's valid range.
    std::pair<ParamIndex, double> ResolveSetting(std::string_view assignment) const;

private:
    std::array<PF_ParamDef, PARAM_COUNT> records_{};
    std::vector<std::string> presetNames_;
    std::vector<std::vector<std::pair<ParamIndex, double>>> presetValues_;
    std::string about_;
};

}  // namespace vornel
