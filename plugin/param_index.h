// Positions of the effect's parameters in the host's parameter array. The host
// stores projects by these ids, so the order and the values never change.
#pragma once

enum ParamIndex : int {
    INPUT = 0,
    PRESET,
    AMOUNT,
    GROUP_COLOR,
    COLOR_BLEED,
    HORIZONTAL_BLUR,
    GLOW,
    SATURATION,
    TEMPERATURE,
    TINT,
    GROUP_COLOR_END,
    GROUP_NOISE,
    STATIC_NOISE,
    COLOR_NOISE,
    BOTTOM_NOISE,
    BOTTOM_BAND_HEIGHT,
    TAPE_DAMAGE,
    SEED,
    GROUP_NOISE_END,
    GROUP_DISTORTION,
    HORIZONTAL_JITTER,
    WAVE,
    TOP_WARP,
    VERTICAL_JITTER,
    GHOST,
    CHROMA_SHIFT,
    GROUP_DISTORTION_END,
    GROUP_CRT,
    CURVATURE,
    SCANLINES,
    LINE_COUNT,
    RGB_MASK,
    VIGNETTE,
    FLICKER,
    GROUP_CRT_END,
    GROUP_FINAL,
    EXPOSURE_EV,
    CONTRAST,
    BRIGHTNESS,
    GROUP_FINAL_END,
    PARAM_COUNT  // 40: the input layer and the 39 parameters the effect adds
};

static_assert(PARAM_COUNT == 40);
