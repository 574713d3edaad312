// The slider values of one frame, copied once per frame from the host's
// parameter records. Values stay in slider units (amount 100 means 100 %);
// each stage scales the fields it reads itself.
#pragma once

struct RenderParams {
    float amount = 100;
    float colorBleed = 65;
    float horizontalBlur = 18;
    float glow = 12;
    float saturation = 85;
    float temperature = 4;
    float tint = 0;
    float staticNoise = 18;
    float colorNoise = 8;
    float bottomNoise = 25;
    float bottomBandHeight = 3;
    float tapeDamage = 12;
    float seed = 42;
    float horizontalJitter = 8;
    float wave = 6;
    float topWarp = 10;
    float verticalJitter = 3;
    float ghost = 12;
    float chromaShift = 8;
    float curvature = 12;
    float scanlines = 18;
    float lineCount = 480;
    float rgbMask = 12;
    float vignette = 20;
    float flicker = 3;
    float exposureEv = 0;
    float contrast = 100;
    float brightness = 0;
};
