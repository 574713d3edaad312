#include "tools/params_command.h"

#include "plugin/param_table.h"
#include "plugin/preset_table.h"
#include "tools/value_parsing.h"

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

std::string DescribeParameters() {
    std::string out = "Parameters (" + std::to_string(kParamTable.size()) + "):\n";
    out += "index  " + Pad("identifier", 22) + Pad("label", 28) + Pad("range", 14) + "default\n";
    for (const ParamRow& row : kParamTable) {
        std::string label = row.label;
        std::string range;
        std::string dephault;
        switch (row.type) {
            case PF_Param_LAYER: label = "(input layer)"; break;
            case PF_Param_POPUP: {
                const int choice = static_cast<int>(row.dephault);
                range = FormatNumber(row.minimum) + " to " + FormatNumber(row.maximum);
                dephault = std::to_string(choice) + " (" + std::string(PresetName(choice)) + ")";
                break;
            }
            case PF_Param_FLOAT_SLIDER:
                range = FormatNumber(row.minimum) + " to " + FormatNumber(row.maximum);
                dephault = FormatNumber(row.dephault);
                if (row.percent) dephault += " %";
                break;
            case PF_Param_GROUP_START: label += " (group)"; break;
            case PF_Param_GROUP_END: label = "(end of group)"; break;
            default: break;
        }
        std::string line = PadLeft(std::to_string(row.index), 5) + "  " + Pad(std::string(row.identifier), 22) +
                           Pad(label, 28) + Pad(range, 14) + dephault;
        line.erase(line.find_last_not_of(' ') + 1);
        out += line + "\n";
    }

    out += "\nPresets (" + std::to_string(kPresetCount) + "):\n";
    for (int choice = 1; choice <= kPresetCount; ++choice) {
        out += PadLeft(std::to_string(choice), 5) + "  " + std::string(PresetName(choice)) + "\n";
    }

    // One row per slider a preset writes, one column per preset.
    out += "\nValues each preset sets:\n";
    out += Pad("identifier", 22);
    for (int choice = 1; choice <= kPresetCount; ++choice) out += PadLeft(std::to_string(choice), 6);
    out += "\n";
    for (const PresetRow& row : kPresetTable) {
        out += Pad(std::string(kParamTable[row.index].identifier), 22);
        for (const double value : row.values) out += PadLeft(FormatNumber(value), 6);
        out += "\n";
    }
    return out;
}

}  // namespace vornel
