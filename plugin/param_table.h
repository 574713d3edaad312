// The effect's parameters, one row each in ParamIndex order: identifier,
// type, Spanish label, range, default and the RenderParams field a slider
// fills. Parameter setup, the render snapshot, the presets, the command line
// and the frei0r filter all read this table, so a parameter is described here
// once.
#pragma once

#include "plugin/host_api.h"
#include "plugin/param_index.h"
#include "render/render_params.h"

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
    float dephault;
    bool percent;                 // shown as a percentage
    float RenderParams::*field;   // sliders only
};

// Rows name their enumerator once; the macro spells it as text too.
#define VORNEL_PARAM(id) id, #id
inline constexpr std::array<ParamRow, PARAM_COUNT> kParamTable{{
    // identifier                         type                   label                     min  max    default  %
    {VORNEL_PARAM(INPUT),                 PF_Param_LAYER,        "",                       0,   0,     0,   false, nullptr},
    {VORNEL_PARAM(PRESET),                PF_Param_POPUP,        "Preset",                 1,   8,     1,   false, nullptr},
    {VORNEL_PARAM(AMOUNT),                PF_Param_FLOAT_SLIDER, "Cantidad del efecto",    0,   100,   100, true,  &RenderParams::amount},
    {VORNEL_PARAM(GROUP_COLOR),           PF_Param_GROUP_START,  "Color y resplandor",     0,   0,     0,   false, nullptr},
    {VORNEL_PARAM(COLOR_BLEED),           PF_Param_FLOAT_SLIDER, "Sangrado de color",      0,   200,   65,  false, &RenderParams::colorBleed},
    {VORNEL_PARAM(HORIZONTAL_BLUR),       PF_Param_FLOAT_SLIDER, "Desenfoque horizontal",  0,   100,   18,  false, &RenderParams::horizontalBlur},
    {VORNEL_PARAM(GLOW),                  PF_Param_FLOAT_SLIDER, "Resplandor",             0,   100,   12,  false, &RenderParams::glow},
    {VORNEL_PARAM(SATURATION),            PF_Param_FLOAT_SLIDER, "Saturacion",             0,   200,   85,  false, &RenderParams::saturation},
    {VORNEL_PARAM(TEMPERATURE),           PF_Param_FLOAT_SLIDER, "Temperatura",            -100, 100,  4,   false, &RenderParams::temperature},
    {VORNEL_PARAM(TINT),                  PF_Param_FLOAT_SLIDER, "Tinte verde / magenta",  -100, 100,  0,   false, &RenderParams::tint},
    {VORNEL_PARAM(GROUP_COLOR_END),       PF_Param_GROUP_END,    "",                       0,   0,     0,   false, nullptr},
    {VORNEL_PARAM(GROUP_NOISE),           PF_Param_GROUP_START,  "Ruido de cinta",         0,   0,     0,   false, nullptr},
    {VORNEL_PARAM(STATIC_NOISE),          PF_Param_FLOAT_SLIDER, "Ruido estatico",         0,   100,   18,  false, &RenderParams::staticNoise},
    {VORNEL_PARAM(COLOR_NOISE),           PF_Param_FLOAT_SLIDER, "Ruido de color",         0,   100,   8,   false, &RenderParams::colorNoise},
    {VORNEL_PARAM(BOTTOM_NOISE),          PF_Param_FLOAT_SLIDER, "Ruido inferior",         0,   100,   25,  false, &RenderParams::bottomNoise},
    {VORNEL_PARAM(BOTTOM_BAND_HEIGHT),    PF_Param_FLOAT_SLIDER, "Altura banda inferior",  0,   30,    3,   false, &RenderParams::bottomBandHeight},
    {VORNEL_PARAM(TAPE_DAMAGE),           PF_Param_FLOAT_SLIDER, "Deterioro de cinta",     0,   100,   12,  false, &RenderParams::tapeDamage},
    {VORNEL_PARAM(SEED),                  PF_Param_FLOAT_SLIDER, "Semilla aleatoria",      0,   10000, 42,  false, &RenderParams::seed},
    {VORNEL_PARAM(GROUP_NOISE_END),       PF_Param_GROUP_END,    "",                       0,   0,     0,   false, nullptr},
    {VORNEL_PARAM(GROUP_DISTORTION),      PF_Param_GROUP_START,  "Distorsion",             0,   0,     0,   false, nullptr},
    {VORNEL_PARAM(HORIZONTAL_JITTER),     PF_Param_FLOAT_SLIDER, "Temblor horizontal",     0,   100,   8,   false, &RenderParams::horizontalJitter},
    {VORNEL_PARAM(WAVE),                  PF_Param_FLOAT_SLIDER, "Ondulacion",             0,   100,   6,   false, &RenderParams::wave},
    {VORNEL_PARAM(TOP_WARP),              PF_Param_FLOAT_SLIDER, "Deformacion superior",   0,   100,   10,  false, &RenderParams::topWarp},
    {VORNEL_PARAM(VERTICAL_JITTER),       PF_Param_FLOAT_SLIDER, "Temblor vertical",       0,   100,   3,   false, &RenderParams::verticalJitter},
    {VORNEL_PARAM(GHOST),                 PF_Param_FLOAT_SLIDER, "Imagen fantasma",        0,   100,   12,  false, &RenderParams::ghost},
    {VORNEL_PARAM(CHROMA_SHIFT),          PF_Param_FLOAT_SLIDER, "Desfase de color",       -100, 100,  8,   false, &RenderParams::chromaShift},
    {VORNEL_PARAM(GROUP_DISTORTION_END),  PF_Param_GROUP_END,    "",                       0,   0,     0,   false, nullptr},
    {VORNEL_PARAM(GROUP_CRT),             PF_Param_GROUP_START,  "Pantalla CRT",           0,   0,     0,   false, nullptr},
    {VORNEL_PARAM(CURVATURE),             PF_Param_FLOAT_SLIDER, "Curvatura",              0,   100,   12,  false, &RenderParams::curvature},
    {VORNEL_PARAM(SCANLINES),             PF_Param_FLOAT_SLIDER, "Intensidad scanlines",   0,   100,   18,  false, &RenderParams::scanlines},
    {VORNEL_PARAM(LINE_COUNT),            PF_Param_FLOAT_SLIDER, "Numero de lineas",       100, 1080,  480, false, &RenderParams::lineCount},
    {VORNEL_PARAM(RGB_MASK),              PF_Param_FLOAT_SLIDER, "Mascara RGB",            0,   100,   12,  false, &RenderParams::rgbMask},
    {VORNEL_PARAM(VIGNETTE),              PF_Param_FLOAT_SLIDER, "Vineta",                 0,   100,   20,  false, &RenderParams::vignette},
    {VORNEL_PARAM(FLICKER),               PF_Param_FLOAT_SLIDER, "Parpadeo",               0,   100,   3,   false, &RenderParams::flicker},
    {VORNEL_PARAM(GROUP_CRT_END),         PF_Param_GROUP_END,    "",                       0,   0,     0,   false, nullptr},
    {VORNEL_PARAM(GROUP_FINAL),           PF_Param_GROUP_START,  "Ajustes finales",        0,   0,     0,   false, nullptr},
    {VORNEL_PARAM(EXPOSURE_EV),           PF_Param_FLOAT_SLIDER, "Exposicion EV",          -4,  4,     0,   false, &RenderParams::exposureEv},
    {VORNEL_PARAM(CONTRAST),              PF_Param_FLOAT_SLIDER, "Contraste",              0,   200,   100, false, &RenderParams::contrast},
    {VORNEL_PARAM(BRIGHTNESS),            PF_Param_FLOAT_SLIDER, "Brillo",                 -100, 100,  0,   false, &RenderParams::brightness},
    {VORNEL_PARAM(GROUP_FINAL_END),       PF_Param_GROUP_END,    "",                       0,   0,     0,   false, nullptr},
}};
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
static_assert(kSliderCount == 28 && sizeof(RenderParams) == kSliderCount * sizeof(float),
              "every RenderParams field is filled by exactly one slider");
