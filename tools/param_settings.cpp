#include "tools/param_settings.h"

#include "plugin/param_lookup.h"
#include "plugin/param_table.h"
#include "plugin/preset_table.h"
#include "tools/tool_error.h"
#include "tools/value_parsing.h"

#include <string>

namespace vornel {

A_long ResolvePreset(std::string_view text) {
    if (LooksLikePresetNumber(text)) return static_cast<A_long>(ParseInteger(text, 1, kPresetCount, "--preset"));
    if (const auto choice = FindPresetName(text)) return static_cast<A_long>(*choice);
    std::string known;
    for (int choice = 1; choice <= kPresetCount; ++choice) {
        known += (choice > 1 ? ", " : "") + std::to_string(choice) + " \"" + std::string(PresetName(choice)) + "\"";
    }
    throw UsageError("unknown preset '" + std::string(text) + "'; the presets are " + known);
}

std::pair<ParamIndex, double> ResolveSetting(std::string_view assignment) {
    const std::string what = "--set " + std::string(assignment);
    const auto eq = assignment.find('=');
    if (eq == std::string_view::npos || eq == 0) throw UsageError(what + ": expected NAME=VALUE, such as SEED=7");
    const std::string_view name = assignment.substr(0, eq);
    const auto index = FindParamIdentifier(name);
    if (!index) {
        throw UsageError("unknown parameter '" + std::string(name) + "' in " + what +
                         "; 'vornel params' lists them");
    }
    const ParamRow& row = kParamTable[*index];
    const std::string identifier(row.identifier);
    if (!IsSlider(row)) {
        throw UsageError(what + ": " + identifier + " is not a slider" +
                         (*index == PRESET ? "; choose presets with --preset" : ""));
    }
    const double value = ParseNumber(assignment.substr(eq + 1), what);
    if (value < row.minimum || value > row.maximum) {
        throw UsageError(what + ": " + identifier + " takes values from " + FormatNumber(row.minimum) + " to " +
                         FormatNumber(row.maximum));
    }
    return {*index, value};
}

}  // namespace vornel
