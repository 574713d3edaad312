// The effect's controls as the host shows them: type, Spanish label, range and
// default of each parameter, in ParamIndex order from PRESET on.
#pragma once

#include "plugin/host_api.h"
#include "plugin/param_index.h"

#include <array>

// One row of kParamDefinitions, which ParamsSetup walks from first to last, turning each row into
// one add_param call. FillRecord reads the index, type and name of every row, but the other fields
// only for the types that use them.
struct ParamDefinition {
    // Becomes the id the host stores in projects, so a released parameter must keep its value.
    ParamIndex index;
    PF_ParamType type;
    // Must not be null even for a group end, since FillRecord copies it with strncpy. Text beyond
    // 31 characters is cut.
    const char* name;   // empty for group ends
    // Minimum and maximum each fill two host fields, the valid range and the range the slider
    // shows, so the two are the same.
    float minimum;      // sliders only
    float maximum;
    // For a slider, both the starting value and the default; for the popup, the choice number
    // counted from 1.
    float dephault;
    // Sets only a display flag: AMOUNT still runs from 0 to 100, not 0 to 1.
    bool percent;       // shown as a percentage
};

// Choices of the PRESET popup, numbered from 1.
inline constexpr const char* kPresetChoices =
    "VHS clasico|VHS limpio|Televisor CRT|Cinta danada|Verde analogico|Magenta|"
    "Blanco y negro|Cine calido";
// Must match the names in kPresetChoices, where seven bars separate eight names. The popup gets
// its number of choices from here, not from the maximum in the PRESET row.
inline constexpr int kPresetCount = 8;

// INPUT has no row, hence PARAM_COUNT - 1 = 39 entries. Row order is registration order, so a
// group's sliders must stay between its start and end rows.
inline constexpr std::array<ParamDefinition, PARAM_COUNT - 1> kParamDefinitions{{
    {PRESET, PF_Param_POPUP, "Preset", 1, 8, 1, false},
    {AMOUNT, PF_Param_FLOAT_SLIDER, "Cantidad del efecto", 0, 100, 100, true},
    {GROUP_COLOR, PF_Param_GROUP_START, "Color y resplandor", 0, 0, 0, false},
    {COLOR_BLEED, PF_Param_FLOAT_SLIDER, "Sangrado de color", 0, 200, 65, false},
    {HORIZONTAL_BLUR, PF_Param_FLOAT_SLIDER, "Desenfoque horizontal", 0, 100, 18, false},
    {GLOW, PF_Param_FLOAT_SLIDER, "Resplandor", 0, 100, 12, false},
    {SATURATION, PF_Param_FLOAT_SLIDER, "Saturacion", 0, 200, 85, false},
    {TEMPERATURE, PF_Param_FLOAT_SLIDER, "Temperatura", -100, 100, 4, false},
    {TINT, PF_Param_FLOAT_SLIDER, "Tinte verde / magenta", -100, 100, 0, false},
    {GROUP_COLOR_END, PF_Param_GROUP_END, "", 0, 0, 0, false},
    {GROUP_NOISE, PF_Param_GROUP_START, "Ruido de cinta", 0, 0, 0, false},
    {STATIC_NOISE, PF_Param_FLOAT_SLIDER, "Ruido estatico", 0, 100, 18, false},
    {COLOR_NOISE, PF_Param_FLOAT_SLIDER, "Ruido de color", 0, 100, 8, false},
    {BOTTOM_NOISE, PF_Param_FLOAT_SLIDER, "Ruido inferior", 0, 100, 25, false},
    {BOTTOM_BAND_HEIGHT, PF_Param_FLOAT_SLIDER, "Altura banda inferior", 0, 30, 3, false},
    {TAPE_DAMAGE, PF_Param_FLOAT_SLIDER, "Deterioro de cinta", 0, 100, 12, false},
    {SEED, PF_Param_FLOAT_SLIDER, "Semilla aleatoria", 0, 10000, 42, false},
    {GROUP_NOISE_END, PF_Param_GROUP_END, "", 0, 0, 0, false},
    {GROUP_DISTORTION, PF_Param_GROUP_START, "Distorsion", 0, 0, 0, false},
    {HORIZONTAL_JITTER, PF_Param_FLOAT_SLIDER, "Temblor horizontal", 0, 100, 8, false},
    {WAVE, PF_Param_FLOAT_SLIDER, "Ondulacion", 0, 100, 6, false},
    {TOP_WARP, PF_Param_FLOAT_SLIDER, "Deformacion superior", 0, 100, 10, false},
    {VERTICAL_JITTER, PF_Param_FLOAT_SLIDER, "Temblor vertical", 0, 100, 3, false},
    {GHOST, PF_Param_FLOAT_SLIDER, "Imagen fantasma", 0, 100, 12, false},
    {CHROMA_SHIFT, PF_Param_FLOAT_SLIDER, "Desfase de color", -100, 100, 8, false},
    {GROUP_DISTORTION_END, PF_Param_GROUP_END, "", 0, 0, 0, false},
    {GROUP_CRT, PF_Param_GROUP_START, "Pantalla CRT", 0, 0, 0, false},
    {CURVATURE, PF_Param_FLOAT_SLIDER, "Curvatura", 0, 100, 12, false},
    {SCANLINES, PF_Param_FLOAT_SLIDER, "Intensidad scanlines", 0, 100, 18, false},
    {LINE_COUNT, PF_Param_FLOAT_SLIDER, "Numero de lineas", 100, 1080, 480, false},
    {RGB_MASK, PF_Param_FLOAT_SLIDER, "Mascara RGB", 0, 100, 12, false},
    {VIGNETTE, PF_Param_FLOAT_SLIDER, "Vineta", 0, 100, 20, false},
    {FLICKER, PF_Param_FLOAT_SLIDER, "Parpadeo", 0, 100, 3, false},
    {GROUP_CRT_END, PF_Param_GROUP_END, "", 0, 0, 0, false},
    {GROUP_FINAL, PF_Param_GROUP_START, "Ajustes finales", 0, 0, 0, false},
    {EXPOSURE_EV, PF_Param_FLOAT_SLIDER, "Exposicion EV", -4, 4, 0, false},
    {CONTRAST, PF_Param_FLOAT_SLIDER, "Contraste", 0, 200, 100, false},
    {BRIGHTNESS, PF_Param_FLOAT_SLIDER, "Brillo", -100, 100, 0, false},
    {GROUP_FINAL_END, PF_Param_GROUP_END, "", 0, 0, 0, false},
}};

// Each row sits at its own index - 1, so the table reads like the enumeration.
constexpr bool ParamDefinitionsInOrder() {
    for (std::size_t i = 0; i < kParamDefinitions.size(); ++i) {
        // Row 0 must be PRESET (1) and row 38 GROUP_FINAL_END (39). A forgotten row leaves a
        // zeroed last entry whose index 0 fails here.
        if (kParamDefinitions[i].index != static_cast<int>(i) + 1) return false;
    }
    return true;
}
// Stops the build when a row is missing or misplaced; labels, ranges and defaults are not
// compared.
static_assert(ParamDefinitionsInOrder());
