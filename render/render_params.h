// The slider values of one frame, copied once per frame from the host's
// parameter records. Values stay in slider units (amount 100 means 100 %);
// each stage scales the fields it reads itself.
#pragma once

struct RenderParams {
    // Every field at its slider's default, as the parameter table gives it.
    RenderParams();

    float amount;
    float colorBleed;
    float horizontalBlur;
    float glow;
    float saturation;
    float temperature;
    float tint;
    float staticNoise;
    float colorNoise;
    float bottomNoise;
    float bottomBandHeight;
    float tapeDamage;
    float seed;
    float horizontalJitter;
    float wave;
    float topWarp;
    float verticalJitter;
    float ghost;
    float chromaShift;
    float curvature;
    float scanlines;
    float lineCount;
    float rgbMask;
    float vignette;
    float flicker;
    float exposureEv;
    float contrast;
    float brightness;
};
