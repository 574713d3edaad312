#include "tools/effect_catalog.h"

#include "host/effect_host.h"
#include "plugin/effect_main.h"
#include "tools/effect_session.h"
#include "tools/param_identifiers.h"
#include "tools/text_folding.h"
#include "tools/tool_error.h"
#include "tools/value_parsing.h"

#include <cstring>

namespace vornel {

namespace {

std::vector<std::string> SplitChoices(const char* choices) {
    std::vector<std::string> names;
    if (!choices) return names;
    std::string_view text(choices);
    while (true) {
        const auto bar = text.find('|');
        names.emplace_back(text.substr(0, bar));
        if (bar == std::string_view::npos) return names;
        text.remove_prefix(bar + 1);
    }
}

}  // namespace

EffectCatalog::EffectCatalog() {
    host::EffectHost effect(host::HostApp::AfterEffects, &EffectMain);
    if (const PF_Err err = effect.About()) throw ToolError("the effect failed to describe itself: error " + DescribeEffectError(err));
    const auto& message = effect.out_data().return_msg;
    about_.assign(message, strnlen(message, sizeof message));
    if (const PF_Err err = effect.Start()) throw ToolError("the effect failed to start: error " + DescribeEffectError(err));

    host::ParameterRecords& params = effect.params();
    for (int i = 0; i < PARAM_COUNT; ++i) records_[static_cast<std::size_t>(i)] = params[i];
    presetNames_ = SplitChoices(params[PRESET].u.pd.u.namesptr);

    // Each preset on a fresh copy of the registered records, change flags
    // cleared as a host clears them, so the flags show what it wrote.
    const host::ParameterRecords registered = params;
    for (std::size_t preset = 0; preset < presetNames_.size(); ++preset) {
        params = registered;
        for (int i = 0; i < PARAM_COUNT; ++i) params[i].uu.change_flags = 0;
        if (const PF_Err err = effect.ChoosePreset(static_cast<A_long>(preset + 1))) {
            throw ToolError("the effect refused preset " + std::to_string(preset + 1) + ": error " +
                            DescribeEffectError(err));
        }
        std::vector<std::pair<ParamIndex, double>> written;
        for (int i = 0; i < PARAM_COUNT; ++i) {
            if (params[i].param_type == PF_Param_FLOAT_SLIDER && (params[i].uu.change_flags & PF_ChangeFlag_CHANGED_VALUE)) {
                written.emplace_back(static_cast<ParamIndex>(i), params[i].u.fs_d.value);
            }
        }
        presetValues_.push_back(std::move(written));
    }
}

A_long EffectCatalog::ResolvePreset(std::string_view text) const {
    const auto count = static_cast<std::int64_t>(presetNames_.size());
    if (!text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos) {
        return static_cast<A_long>(ParseInteger(text, 1, count, "--preset"));
    }
    const std::string wanted = FoldForMatching(text);
    for (std::size_t i = 0; i < presetNames_.size(); ++i) {
        if (FoldForMatching(presetNames_[i]) == wanted) return static_cast<A_long>(i + 1);
    }
    std::string known;
    for (std::size_t i = 0; i < presetNames_.size(); ++i) {
        known += (i ? ", " : "") + std::to_string(i + 1) + " \"" + presetNames_[i] + "\"";
    }
    throw UsageError("unknown preset '" + std::string(text) + "'; the presets are " + known);
}

std::pair<ParamIndex, double> EffectCatalog::ResolveSetting(std::string_view assignment) const {
    const std::string what = "--set " + std::string(assignment);
    const auto eq = assignment.find('=');
    if (eq == std::string_view::npos || eq == 0) throw UsageError(what + ": expected NAME=VALUE, such as SEED=7");
    const std::string_view name = assignment.substr(0, eq);
    const auto index = FindParamIdentifier(name);
    if (!index) {
        throw UsageError("unknown parameter '" + std::string(name) + "' in " + what +
                         "; 'vornel params' lists them");
    }
    const PF_ParamDef& record = records_[static_cast<std::size_t>(*index)];
    const std::string identifier(kParamIdentifiers[static_cast<std::size_t>(*index)]);
    if (record.param_type != PF_Param_FLOAT_SLIDER) {
        throw UsageError(what + ": " + identifier + " is not a slider" +
                         (*index == PRESET ? "; choose presets with --preset" : ""));
    }
    const double value = ParseNumber(assignment.substr(eq + 1), what);
    const double minimum = record.u.fs_d.valid_min;
    const double maximum = record.u.fs_d.valid_max;
    if (value < minimum || value > maximum) {
        throw UsageError(what + ": " + identifier + " takes values from " + FormatNumber(minimum) + " to " +
                         FormatNumber(maximum));
    }
    return {*index, value};
}

}  // namespace vornel
