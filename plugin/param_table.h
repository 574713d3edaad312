// The effect's parameters, one row each in ParamIndex order: identifier,
// type, Spanish label, range and default, and the RenderParams field a slider
// fills. Parameter setup, the presets, the command line and the other host
// adapters all read this table, so a parameter is described here once. The
// sliders' fields and defaults come from slider_fields.h, the part of the set
// the render core reads.
#pragma once

#include "plugin/host_api.h"
#include "plugin/param_index.h"
#include "plugin/slider_fields.h"

#include <array>
#include <cstddef>
#include <string_view>

struct ParamRow {
    ParamIndex index;
    std::string_view identifier;  // the enumerator's name: "COLOR_BLEED"
    PF_ParamType type;
    const char* label;            // as the host shows it; empty for the input and group ends
    float minimum;                // sliders and the popup
    float maximum;
    bool percent;                 // shown as a percentage
    float dephault = 0;           // the popup's here; a slider's from kSliderFields
    float RenderParams::*field = nullptr;  // sliders only, from kSliderFields
};

// The rows below with each slider's field and default from kSliderFields.
constexpr std::array<ParamRow, PARAM_COUNT> WithSliderFields(std::array<ParamRow, PARAM_COUNT> rows) {
    for (const SliderField& slider : kSliderFields) {
        rows[static_cast<std::size_t>(slider.index)].field = slider.field;
        rows[static_cast<std::size_t>(slider.index)].dephault = slider.dephault;
    }
    return rows;
}

// Rows name their enumerator once; the macro spells it as text too.
#define VORNEL_PARAM(id) id, #id
inline constexpr std::array<ParamRow, PARAM_COUNT> kParamTable = WithSliderFields({{
    // identifier                         type                   label                     min  max    %      popup default
    {VORNEL_PARAM(INPUT),                 PF_Param_LAYER,        "",                       0,   0,     false},
    {VORNEL_PARAM(PRESET),                PF_Param_POPUP,        "Preset",                 1,   8,     false, 1},
    {VORNEL_PARAM(AMOUNT),                PF_Param_FLOAT_SLIDER, "Cantidad del efecto",    0,   100,   true},
    {VORNEL_PARAM(GROUP_COLOR),           PF_Param_GROUP_START,  "Color y resplandor",     0,   0,     false},
    {VORNEL_PARAM(COLOR_BLEED),           PF_Param_FLOAT_SLIDER, "Sangrado de color",      0,   200,   false},
    {VORNEL_PARAM(HORIZONTAL_BLUR),       PF_Param_FLOAT_SLIDER, "Desenfoque horizontal",  0,   100,   false},
    {VORNEL_PARAM(GLOW),                  PF_Param_FLOAT_SLIDER, "Resplandor",             0,   100,   false},
    {VORNEL_PARAM(SATURATION),            PF_Param_FLOAT_SLIDER, "Saturacion",             0,   200,   false},
    {VORNEL_PARAM(TEMPERATURE),           PF_Param_FLOAT_SLIDER, "Temperatura",            -100, 100,  false},
    {VORNEL_PARAM(TINT),                  PF_Param_FLOAT_SLIDER, "Tinte verde / magenta",  -100, 100,  false},
    {VORNEL_PARAM(GROUP_COLOR_END),       PF_Param_GROUP_END,    "",                       0,   0,     false},
    {VORNEL_PARAM(GROUP_NOISE),           PF_Param_GROUP_START,  "Ruido de cinta",         0,   0,     false},
    {VORNEL_PARAM(STATIC_NOISE),          PF_Param_FLOAT_SLIDER, "Ruido estatico",         0,   100,   false},
    {VORNEL_PARAM(COLOR_NOISE),           PF_Param_FLOAT_SLIDER, "Ruido de color",         0,   100,   false},
    {VORNEL_PARAM(BOTTOM_NOISE),          PF_Param_FLOAT_SLIDER, "Ruido inferior",         0,   100,   false},
    {VORNEL_PARAM(BOTTOM_BAND_HEIGHT),    PF_Param_FLOAT_SLIDER, "Altura banda inferior",  0,   30,    false},
    {VORNEL_PARAM(TAPE_DAMAGE),           PF_Param_FLOAT_SLIDER, "Deterioro de cinta",     0,   100,   false},
    {VORNEL_PARAM(SEED),                  PF_Param_FLOAT_SLIDER, "Semilla aleatoria",      0,   10000, false},
    {VORNEL_PARAM(GROUP_NOISE_END),       PF_Param_GROUP_END,    "",                       0,   0,     false},
    {VORNEL_PARAM(GROUP_DISTORTION),      PF_Param_GROUP_START,  "Distorsion",             0,   0,     false},
    {VORNEL_PARAM(HORIZONTAL_JITTER),     PF_Param_FLOAT_SLIDER, "Temblor horizontal",     0,   100,   false},
    {VORNEL_PARAM(WAVE),                  PF_Param_FLOAT_SLIDER, "Ondulacion",             0,   100,   false},
    {VORNEL_PARAM(TOP_WARP),              PF_Param_FLOAT_SLIDER, "Deformacion superior",   0,   100,   false},
    {VORNEL_PARAM(VERTICAL_JITTER),       PF_Param_FLOAT_SLIDER, "Temblor vertical",       0,   100,   false},
    {VORNEL_PARAM(GHOST),                 PF_Param_FLOAT_SLIDER, "Imagen fantasma",        0,   100,   false},
    {VORNEL_PARAM(CHROMA_SHIFT),          PF_Param_FLOAT_SLIDER, "Desfase de color",       -100, 100,  false},
    {VORNEL_PARAM(GROUP_DISTORTION_END),  PF_Param_GROUP_END,    "",                       0,   0,     false},
    {VORNEL_PARAM(GROUP_CRT),             PF_Param_GROUP_START,  "Pantalla CRT",           0,   0,     false},
    {VORNEL_PARAM(CURVATURE),             PF_Param_FLOAT_SLIDER, "Curvatura",              0,   100,   false},
    {VORNEL_PARAM(SCANLINES),             PF_Param_FLOAT_SLIDER, "Intensidad scanlines",   0,   100,   false},
    {VORNEL_PARAM(LINE_COUNT),            PF_Param_FLOAT_SLIDER, "Numero de lineas",       100, 1080,  false},
    {VORNEL_PARAM(RGB_MASK),              PF_Param_FLOAT_SLIDER, "Mascara RGB",            0,   100,   false},
    {VORNEL_PARAM(VIGNETTE),              PF_Param_FLOAT_SLIDER, "Vineta",                 0,   100,   false},
    {VORNEL_PARAM(FLICKER),               PF_Param_FLOAT_SLIDER, "Parpadeo",               0,   100,   false},
    {VORNEL_PARAM(GROUP_CRT_END),         PF_Param_GROUP_END,    "",                       0,   0,     false},
    {VORNEL_PARAM(GROUP_FINAL),           PF_Param_GROUP_START,  "Ajustes finales",        0,   0,     false},
    {VORNEL_PARAM(EXPOSURE_EV),           PF_Param_FLOAT_SLIDER, "Exposicion EV",          -4,  4,     false},
    {VORNEL_PARAM(CONTRAST),              PF_Param_FLOAT_SLIDER, "Contraste",              0,   200,   false},
    {VORNEL_PARAM(BRIGHTNESS),            PF_Param_FLOAT_SLIDER, "Brillo",                 -100, 100,  false},
    {VORNEL_PARAM(GROUP_FINAL_END),       PF_Param_GROUP_END,    "",                       0,   0,     false},
}});
#undef VORNEL_PARAM

constexpr bool IsSlider(const ParamRow& row) { return row.type == PF_Param_FLOAT_SLIDER; }

inline constexpr std::size_t kSliderCount = [] {
    std::size_t count = 0;
    for (const ParamRow& row : kParamTable) count += IsSlider(row) ? 1 : 0;
    return count;
}();

// The sliders in parameter order: slider k fills the k-th RenderParams field.
inline constexpr std::array<ParamIndex, kSliderCount> kSliderIndices = [] {
    std::array<ParamIndex, kSliderCount> indices{};
    std::size_t next = 0;
    for (const ParamRow& row : kParamTable) {
        if (IsSlider(row)) indices[next++] = row.index;
    }
    return indices;
}();

// What the rest of the code relies on: each row sits at its own index, every
// slider and only a slider names a field, and no field is named twice.
constexpr bool ParamTableIsConsistent() {
    for (std::size_t i = 0; i < kParamTable.size(); ++i) {
        const ParamRow& row = kParamTable[i];
        if (row.index != static_cast<int>(i)) return false;
        if (IsSlider(row) != (row.field != nullptr)) return false;
        if (IsSlider(row) && !(row.minimum <= row.dephault && row.dephault <= row.maximum)) return false;
        for (std::size_t j = 0; j < i; ++j) {
            if (row.field != nullptr && kParamTable[j].field == row.field) return false;
        }
    }
    return true;
}
static_assert(ParamTableIsConsistent());
static_assert(kSliderCount == kSliderFields.size(), "every slider fills a RenderParams field");
