// What the per-row pixel loops read: the frames, and the frame and row values
// worked out once by the kernel in the grouping each stage writes. Plain data,
// so the loops compiled for each vector width share no code with the rest.
#pragma once

#include <cstdint>

struct KernelFrameContext {
    const std::uint8_t* input;  // top row of the input
    std::int64_t inputRowbytes;
    std::uint8_t* output;       // top row of the output
    std::int64_t outputRowbytes;
    std::int32_t width;
    std::int32_t height;
    float wf;    // width and height as floats
    float hf;
    float wMax;  // last column and row as floats
    float hMax;
    // Every pixel's offset from the input's top row fits in 32 bits and
    // every column and row index is exact as a float.
    bool compactFrame;

    float mix;
    float gain;
    std::uint32_t frameSeed;

    // Sampling.
    float k;              // curvature
    float verticalShake;  // pixels
    float blurOffset;
    float chromaOffset;
    float bleedSpread;
    float ghostOffset;
    float glowDx;
    float glowDy;
    float saturation;
    float ghost;

    // Glow, noise and balance.
    float glow;
    float staticNoise;
    float bottomNoise;
    float tapeDamage;
    float colourScale;
    float warm;
    float tintRB;
    float tintG;

    // Display.
    float contrast;
    float brightnessOffset;
    float maskDim;
    float vignette;
};

struct KernelRowContext {
    std::int32_t y;
    float ny;           // (v + v) - 1
    float curveX;       // (k * ny) * ny + 1, the row's horizontal stretch
    float nySquared;    // ny * ny, for the vignette
    float rowShift;
    float scanFactor;
    bool inBand;
    bool damaged;
};
