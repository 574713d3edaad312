// The 28 float sliders as the render snapshot knows them: the RenderParams
// field each one fills and the value it holds until the host sets one, its
// default. The render core reads the host's records through this table; the
// parameter table (param_table.h) takes each slider's field and default from it
// and adds what the host shows: type, label, range.
#pragma once

#include "plugin/param_index.h"
#include "render/render_params.h"

#include <array>

struct SliderField {
    ParamIndex index;
    float RenderParams::*field;
    float dephault;
};

// In parameter order, which is the order of the RenderParams fields.
inline constexpr std::array<SliderField, 28> kSliderFields{{
    {AMOUNT,             &RenderParams::amount,           100},
    {COLOR_BLEED,        &RenderParams::colorBleed,       65},
    {HORIZONTAL_BLUR,    &RenderParams::horizontalBlur,   18},
    {GLOW,               &RenderParams::glow,             12},
    {SATURATION,         &RenderParams::saturation,       85},
    {TEMPERATURE,        &RenderParams::temperature,      4},
    {TINT,               &RenderParams::tint,             0},
    {STATIC_NOISE,       &RenderParams::staticNoise,      18},
    {COLOR_NOISE,        &RenderParams::colorNoise,       8},
    {BOTTOM_NOISE,       &RenderParams::bottomNoise,      25},
    {BOTTOM_BAND_HEIGHT, &RenderParams::bottomBandHeight, 3},
    {TAPE_DAMAGE,        &RenderParams::tapeDamage,       12},
    {SEED,               &RenderParams::seed,             42},
    {HORIZONTAL_JITTER,  &RenderParams::horizontalJitter, 8},
    {WAVE,               &RenderParams::wave,             6},
    {TOP_WARP,           &RenderParams::topWarp,          10},
    {VERTICAL_JITTER,    &RenderParams::verticalJitter,   3},
    {GHOST,              &RenderParams::ghost,            12},
    {CHROMA_SHIFT,       &RenderParams::chromaShift,      8},
    {CURVATURE,          &RenderParams::curvature,        12},
    {SCANLINES,          &RenderParams::scanlines,        18},
    {LINE_COUNT,         &RenderParams::lineCount,        480},
    {RGB_MASK,           &RenderParams::rgbMask,          12},
    {VIGNETTE,           &RenderParams::vignette,         20},
    {FLICKER,            &RenderParams::flicker,          3},
    {EXPOSURE_EV,        &RenderParams::exposureEv,       0},
    {CONTRAST,           &RenderParams::contrast,         100},
    {BRIGHTNESS,         &RenderParams::brightness,       0},
}};

static_assert(sizeof(RenderParams) == kSliderFields.size() * sizeof(float),
              "every RenderParams field is filled by one slider");

// Rows in parameter order, each field named once.
constexpr bool SliderFieldsAreConsistent() {
    for (std::size_t i = 0; i < kSliderFields.size(); ++i) {
        if (i > 0 && !(kSliderFields[i - 1].index < kSliderFields[i].index)) return false;
        for (std::size_t j = 0; j < i; ++j) {
            if (kSliderFields[j].field == kSliderFields[i].field) return false;
        }
    }
    return true;
}
static_assert(SliderFieldsAreConsistent());
