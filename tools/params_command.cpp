/*
 * Builds the whole `vornel params` text as one string from the parameter and preset tables. It
 * lists the parameters, then the preset names, then a grid of the values each preset writes, and
 * ends with the same sliders as the frei0r filter numbers and scales them. Columns line up only
 * because headings and rows are padded to the same widths, so a width has to change in both
 * places.
 */
#include "tools/params_command.h"

#include "frei0r/filter_params.h"
#include "frei0r/slider_scale.h"
#include "plugin/param_table.h"
#include "plugin/preset_table.h"
#include "tools/value_parsing.h"

#include <cstdio>

namespace vornel {

namespace {

// Text already at or over the width comes back uncut, which pushes the rest of its row to the
// right instead of losing characters.
std::string Pad(std::string text, std::size_t width) {
    // Labels are plain ASCII, so bytes are columns.
    if (text.size() < width) text.append(width - text.size(), ' ');
    return text;
}

std::string PadLeft(const std::string& text, std::size_t width) {
    return text.size() < width ? std::string(width - text.size(), ' ') + text : text;
}

// Whole numbers as digits, 1000000 included; fractions as written (0.001).
std::string Plain(double value) {
    // Nine significant digits keep 1000000 out of exponent form, which plain %g with its six would
    // print as 1e+06. From 1e+09 upwards the exponent appears here too.
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", value);
    return text;
}

// The frei0r filter's parameters in the order hosts number them: the text
// controls, then each slider's 0 to 1 with the units it spans and its value
// at the default.
std::string DescribeFrei0rParameters() {
    using namespace vornel_frei0r;
    std::string out = "\nfrei0r filter vornel.so (" + std::to_string(kFilterParamCount) +
                      " parameters; ffmpeg sets them by position, melt by name or position):\n";
    out += "position  " + Pad("name", 20) + Pad("value", 30) + "default\n";
    // Walks positions from 0, since position is how a host may address a parameter; the printed
    // number is the loop counter itself.
    for (int param = 0; param < kFilterParamCount; ++param) {
        std::string range;
        std::string dephault;
        if (param == PRESET_PARAM) {
            range = "text: 1 to " + std::to_string(kPresetCount) + " or a name";
            dephault = std::string(PresetName(1));
        } else if (param == FRAME_RATE_PARAM) {
            range = "text: 25, 30000/1001, 29.97";
            dephault = "0 (none: milliseconds)";
        } else if (param == TIME_SCALE_PARAM) {
            range = "text: units per second";
            dephault = "1 (ffmpeg: 1000)";
        } else {
            // The text controls are handled above, so what remains has to lie at or after
            // FIRST_SLIDER_PARAM; a smaller position would wrap to a huge index in the cast.
            const ParamRow& row = SliderRow(static_cast<std::size_t>(param - FIRST_SLIDER_PARAM));
            range = "0 to 1 for " + Plain(row.minimum) + " to " + Plain(row.maximum);
            // Shows the default twice: on the filter's 0 to 1 scale, then in the slider's own
            // units in brackets.
            dephault = Plain(NormalisedDefault(row)) + " (" + Plain(row.dephault) + ")";
        }
        out += PadLeft(std::to_string(param), 8) + "  " +
               Pad(kFilterParamTexts[static_cast<std::size_t>(param)].name.c_str(), 20) + Pad(range, 30) + dephault +
               "\n";
    }
    return out;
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
                // The table holds the popup's default as a number like any slider's, so it is cast
                // back to a choice before its name is looked up.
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
            // Other types keep their label and leave range and default blank.
            default: break;
        }
        std::string line = PadLeft(std::to_string(row.index), 5) + "  " + Pad(std::string(row.identifier), 22) +
                           Pad(label, 28) + Pad(range, 14) + dephault;
        // Rows without a default end in padding, which is cut here. The index digits guarantee a
        // character that is not a space.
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
    // Columns match the heading only while each row holds its values in choice order, one per
    // preset.
    for (const PresetRow& row : kPresetTable) {
        out += Pad(std::string(kParamTable[row.index].identifier), 22);
        for (const double value : row.values) out += PadLeft(FormatNumber(value), 6);
        out += "\n";
    }
    return out + DescribeFrei0rParameters();
}

}  // namespace vornel
