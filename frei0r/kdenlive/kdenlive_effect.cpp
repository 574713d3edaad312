// Writes Kdenlive's description of the frei0r filter, an effect XML that
// Kdenlive reads from its effects folders: the name, the preset list, the
// frame rate list and the 28 sliders with their Spanish labels. Each slider
// is shown in the panel's units through the description's own scaling
// (shown = value * factor + offset), so its range and default are those of
// the After Effects panel while the project stores frei0r's 0..1.
//
// Usage: vornel_kdenlive_effect OUTPUT.xml
#include "frei0r/filter_params.h"
#include "frei0r/slider_scale.h"
#include "plugin/param_table.h"
#include "plugin/preset_table.h"

#include <charconv>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

namespace {

using namespace vornel_frei0r;

// Shortest text that reads back as the same double, whatever the locale.
std::string Exact(double value) {
    char text[64];
    const auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

// The rates Kdenlive projects use; 0 keeps the millisecond rule.
constexpr const char* kFrameRateList = "0;23.976;24;25;29.97;30;48;50;59.94;60";
constexpr const char* kFrameRateNames =
    "Desde el tiempo,23.976,24,25,29.97,30,48,50,59.94,60";

std::string Describe() {
    std::string xml =
        "<?xml version=\"1.0\"?>\n"
        "<!DOCTYPE kpartgui>\n"
        "<effect tag=\"frei0r.vornel\" id=\"frei0r.vornel\" type=\"video\">\n"
        "    <name>Vornel Plugin</name>\n"
        "    <description>Cinta de video analogica en un televisor CRT: sangrado de color, ruido de cinta, "
        "temblor, scanlines, mascara RGB y ajustes finales, con ocho presets</description>\n"
        "    <author>Pelmar</author>\n";

    std::string presetValues;
    std::string presetNames;
    for (int choice = 1; choice <= kPresetCount; ++choice) {
        presetValues += (choice > 1 ? ";" : "") + std::to_string(choice);
        presetNames += (choice > 1 ? "," : "") + std::string(PresetName(choice));
    }
    xml += "    <parameter type=\"list\" name=\"preset\" default=\"1\" paramlist=\"" + presetValues + "\">\n";
    xml += "        <paramlistdisplay>" + presetNames + "</paramlistdisplay>\n";
    xml += "        <name>" + std::string(kParamTable[PRESET].label) + "</name>\n";
    xml += "    </parameter>\n";
    xml += "    <parameter type=\"list\" name=\"frame_rate\" default=\"0\" paramlist=\"" + std::string(kFrameRateList) +
           "\">\n";
    xml += "        <paramlistdisplay>" + std::string(kFrameRateNames) + "</paramlistdisplay>\n";
    xml += "        <name>Cuadros por segundo del clip</name>\n";
    xml += "    </parameter>\n";
    // MLT hands frei0r filters the time in seconds.
    xml += "    <parameter type=\"fixed\" name=\"time_scale\" default=\"1\"/>\n";

    for (std::size_t k = 0; k < kSliderCount; ++k) {
        const ParamRow& row = SliderRow(k);
        const std::string name = kFilterParamTexts[FIRST_SLIDER_PARAM + k].name.c_str();
        xml += "    <parameter type=\"constant\" name=\"" + name + "\" default=\"" + Exact(NormalisedDefault(row)) +
               "\" min=\"" + Exact(row.minimum) + "\" max=\"" + Exact(row.maximum) + "\" factor=\"" +
               Exact(SliderRange(row)) + "\" offset=\"" + Exact(row.minimum) + "\" decimals=\"2\"" +
               (row.percent ? " suffix=\"%\"" : "") + ">\n";
        xml += "        <name>" + std::string(row.label) + "</name>\n";
        xml += "    </parameter>\n";
    }
    return xml + "</effect>\n";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: vornel_kdenlive_effect OUTPUT.xml\n";
        return 2;
    }
    const std::string temporary = std::string(argv[1]) + ".part";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << Describe();
        if (!out.flush()) {
            std::cerr << "vornel_kdenlive_effect: cannot write " << temporary << "\n";
            return 1;
        }
    }
    if (std::rename(temporary.c_str(), argv[1]) != 0) {
        std::cerr << "vornel_kdenlive_effect: cannot write " << argv[1] << "\n";
        return 1;
    }
    return 0;
}
