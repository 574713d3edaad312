// The eight ready-made looks of the PRESET popup: their names and the values
// each writes into 27 sliders, one row per slider in parameter order, one
// column per preset.
#pragma once

#include "plugin/param_table.h"

#include <array>
#include <cstddef>
#include <string_view>

// Choices of the PRESET popup, numbered from 1.
inline constexpr const char* kPresetChoices =
    "VHS clasico|VHS limpio|Televisor CRT|Cinta danada|Verde analogico|Magenta|"
    "Blanco y negro|Cine calido";
inline constexpr int kPresetCount = 8;

// The name of popup value `choice` (1 to kPresetCount), cut from the choices text.
constexpr std::string_view PresetName(int choice) {
    std::string_view rest = kPresetChoices;
    for (int skipped = 1; skipped < choice; ++skipped) rest.remove_prefix(rest.find('|') + 1);
    return rest.substr(0, rest.find('|'));
}

struct PresetRow {
    ParamIndex index;
    std::array<double, kPresetCount> values;  // columns 1 to 8 of the popup
};

// Columns: VHS clasico, VHS limpio, Televisor CRT, Cinta danada, Verde
// analogico, Magenta, Blanco y negro, Cine calido. Column 1 equals the
// parameter defaults. Rows that are the same in every column are still
// written, so any preset resets them.
inline constexpr std::array<PresetRow, 27> kPresetTable{{
    {COLOR_BLEED, {65, 65, 25, 65, 65, 65, 65, 65}},
    {HORIZONTAL_BLUR, {18, 18, 18, 18, 18, 18, 18, 18}},
    {GLOW, {12, 12, 12, 12, 12, 12, 12, 22}},
    {SATURATION, {85, 85, 85, 85, 65, 80, 0, 72}},
    {TEMPERATURE, {4, 4, 4, 4, 4, -12, 0, 22}},
    {TINT, {0, 0, 0, 0, -35, 35, 0, 0}},
    {STATIC_NOISE, {18, 5, 18, 48, 22, 18, 18, 10}},
    {COLOR_NOISE, {8, 2, 8, 8, 8, 8, 0, 8}},
    {BOTTOM_NOISE, {25, 0, 25, 80, 25, 25, 25, 25}},
    {BOTTOM_BAND_HEIGHT, {3, 3, 3, 7, 3, 3, 3, 3}},
    {TAPE_DAMAGE, {12, 0, 12, 72, 12, 12, 12, 12}},
    {SEED, {42, 42, 42, 42, 42, 42, 42, 42}},
    {HORIZONTAL_JITTER, {8, 2, 8, 40, 8, 8, 8, 8}},
    {WAVE, {6, 6, 6, 6, 6, 6, 6, 6}},
    {TOP_WARP, {10, 10, 10, 65, 10, 10, 10, 10}},
    {VERTICAL_JITTER, {3, 3, 3, 20, 3, 3, 3, 3}},
    {GHOST, {12, 12, 12, 12, 12, 12, 12, 12}},
    {CHROMA_SHIFT, {8, 8, 8, 8, 8, 8, 8, 8}},
    {CURVATURE, {12, 0, 55, 12, 12, 12, 12, 0}},
    {SCANLINES, {18, 18, 38, 18, 18, 18, 18, 18}},
    {LINE_COUNT, {480, 480, 480, 480, 480, 480, 480, 480}},
    {RGB_MASK, {12, 0, 42, 12, 12, 12, 12, 0}},
    {VIGNETTE, {20, 20, 40, 20, 20, 20, 20, 20}},
    {FLICKER, {3, 3, 3, 3, 3, 3, 3, 3}},
    {EXPOSURE_EV, {0, 0, 0, 0, 0, 0, 0, 0}},
    {CONTRAST, {100, 100, 100, 100, 100, 100, 115, 112}},
    {BRIGHTNESS, {0, 0, 0, 0, 0, 0, 0, 0}},
}};

// The rows are the sliders after AMOUNT, in parameter order; every value lies
// in its slider's range and column 1 is the slider's default.
constexpr bool PresetTableFitsTheParameters() {
    std::size_t row = 0;
    for (const ParamIndex index : kSliderIndices) {
        if (index == AMOUNT) continue;
        const PresetRow& preset = kPresetTable[row++];
        const ParamRow& param = kParamTable[preset.index];
        if (preset.index != index) return false;
        if (preset.values[0] != param.dephault) return false;
        for (const double value : preset.values) {
            if (value < param.minimum || value > param.maximum) return false;
        }
    }
    return row == kPresetTable.size();
}
static_assert(PresetTableFitsTheParameters());
static_assert(kParamTable[PRESET].maximum == kPresetCount && PresetName(kPresetCount) == "Cine calido");
