#include "tools/params_command.h"

#include "tools/effect_catalog.h"
#include "tools/param_identifiers.h"
#include "tools/value_parsing.h"

#include <cstdio>
#include <map>

namespace vornel {

namespace {

std::string Pad(std::string text, std::size_t width) {
    // Labels are plain ASCII, so bytes are columns.
    if (text.size() < width) text.append(width - text.size(), ' ');
    return text;
}

std::string PadLeft(const std::string& text, std::size_t width) {
    return text.size() < width ? std::string(width - text.size(), ' ') + text : text;
}

}  // namespace

std::string DescribeParameters(const EffectCatalog& catalog) {
    const auto& records = catalog.records();
    const auto& names = catalog.presetNames();
    std::string out = "Parameters (" + std::to_string(records.size()) + "):\n";
    out += "index  " + Pad("identifier", 22) + Pad("label", 28) + Pad("range", 14) + "default\n";
    for (std::size_t i = 0; i < records.size(); ++i) {
        const PF_ParamDef& record = records[i];
        std::string label = record.name;
        std::string range;
        std::string dephault;
        switch (record.param_type) {
            case PF_Param_LAYER: label = "(input layer)"; break;
            case PF_Param_POPUP:
                range = "1 to " + std::to_string(record.u.pd.num_choices);
                dephault = std::to_string(record.u.pd.dephault);
                if (record.u.pd.dephault >= 1 && static_cast<std::size_t>(record.u.pd.dephault) <= names.size()) {
                    dephault += " (" + names[static_cast<std::size_t>(record.u.pd.dephault - 1)] + ")";
                }
                break;
            case PF_Param_FLOAT_SLIDER: {
                const PF_FloatSliderDef& slider = record.u.fs_d;
                range = FormatNumber(slider.valid_min) + " to " + FormatNumber(slider.valid_max);
                dephault = FormatNumber(slider.dephault);
                if (slider.display_flags & PF_ValueDisplayFlag_PERCENT) dephault += " %";
                break;
            }
            case PF_Param_GROUP_START: label += " (group)"; break;
            case PF_Param_GROUP_END: label = "(end of group)"; break;
            default: break;
        }
        std::string line = PadLeft(std::to_string(i), 5) + "  " + Pad(std::string(kParamIdentifiers[i]), 22) +
                           Pad(label, 28) + Pad(range, 14) + dephault;
        line.erase(line.find_last_not_of(' ') + 1);
        out += line + "\n";
    }

    out += "\nPresets (" + std::to_string(names.size()) + "):\n";
    for (std::size_t p = 0; p < names.size(); ++p) out += PadLeft(std::to_string(p + 1), 5) + "  " + names[p] + "\n";

    // One row per slider a preset writes, one column per preset.
    std::map<int, std::vector<std::string>> rows;
    const auto& values = catalog.presetValues();
    for (std::size_t p = 0; p < values.size(); ++p) {
        for (const auto& [index, value] : values[p]) {
            auto& row = rows[index];
            row.resize(values.size());
            row[p] = FormatNumber(value);
        }
    }
    out += "\nValues each preset sets:\n";
    out += Pad("identifier", 22);
    for (std::size_t p = 0; p < values.size(); ++p) out += PadLeft(std::to_string(p + 1), 6);
    out += "\n";
    for (const auto& [index, row] : rows) {
        out += Pad(std::string(kParamIdentifiers[static_cast<std::size_t>(index)]), 22);
        for (const auto& cell : row) out += PadLeft(cell.empty() ? "-" : cell, 6);
        out += "\n";
    }
    return out;
}

}  // namespace vornel
