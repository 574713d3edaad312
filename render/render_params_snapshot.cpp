#include "render/render_params_snapshot.h"

#include "plugin/param_definitions.h"
#include "plugin/param_index.h"

float SliderValue(PF_ParamDef* const params[], int index) {
    return static_cast<float>(params[index]->u.fs_d.value);
}

bool SliderRecordsPresent(PF_ParamDef* const params[]) {
    for (const ParamDefinition& definition : kParamDefinitions) {
        if (definition.type == PF_Param_FLOAT_SLIDER && params[definition.index] == nullptr) return false;
    }
    return true;
}

RenderParams ReadRenderParams(PF_ParamDef* const params[]) {
    RenderParams p;
    p.amount = SliderValue(params, AMOUNT);
    p.colorBleed = SliderValue(params, COLOR_BLEED);
    p.horizontalBlur = SliderValue(params, HORIZONTAL_BLUR);
    p.glow = SliderValue(params, GLOW);
    p.saturation = SliderValue(params, SATURATION);
    p.temperature = SliderValue(params, TEMPERATURE);
    p.tint = SliderValue(params, TINT);
    p.staticNoise = SliderValue(params, STATIC_NOISE);
    p.colorNoise = SliderValue(params, COLOR_NOISE);
    p.bottomNoise = SliderValue(params, BOTTOM_NOISE);
    p.bottomBandHeight = SliderValue(params, BOTTOM_BAND_HEIGHT);
    p.tapeDamage = SliderValue(params, TAPE_DAMAGE);
    p.seed = SliderValue(params, SEED);
    p.horizontalJitter = SliderValue(params, HORIZONTAL_JITTER);
    p.wave = SliderValue(params, WAVE);
    p.topWarp = SliderValue(params, TOP_WARP);
    p.verticalJitter = SliderValue(params, VERTICAL_JITTER);
    p.ghost = SliderValue(params, GHOST);
    p.chromaShift = SliderValue(params, CHROMA_SHIFT);
    p.curvature = SliderValue(params, CURVATURE);
    p.scanlines = SliderValue(params, SCANLINES);
    p.lineCount = SliderValue(params, LINE_COUNT);
    p.rgbMask = SliderValue(params, RGB_MASK);
    p.vignette = SliderValue(params, VIGNETTE);
    p.flicker = SliderValue(params, FLICKER);
    p.exposureEv = SliderValue(params, EXPOSURE_EV);
    p.contrast = SliderValue(params, CONTRAST);
    p.brightness = SliderValue(params, BRIGHTNESS);
    return p;
}
