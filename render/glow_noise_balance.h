// Glow from bright areas, tape noise (static, bottom band, damage streaks and
// per-channel colour noise) and the temperature/tint balance.
#pragma once

#include "render/colour.h"
#include "render/hash.h"
#include "render/noise_keys.h"
#include "render/render_params.h"
#include "render/sampling.h"

#include <cstdint>


inline float PixelNoise(std::uint32_t pixelSeed, std::uint32_t offset) {
    return RandomSigned(pixelSeed + offset);
}

// What the stage reads of the parameters, with the terms that depend on the
// frame alone worked out once per frame.
struct BalanceFrameValues {
    float glow;
    float staticNoise;
    float bottomNoise;
    float tapeDamage;
    float colourScale;  // colour noise per unit of noise
    float warm;         // temperature: added to red, taken from blue
    float tintRB;       // tint: added to red and blue
    float tintG;        // tint: taken from green
};

inline BalanceFrameValues ComputeBalanceFrameValues(const RenderParams& params) {
    return {params.glow,
            params.staticNoise,
            params.bottomNoise,
            params.tapeDamage,
            params.colorNoise * 0.0015f,
            params.temperature * 0.001f,
            params.tint * 0.0005f,
            params.tint * 0.001f};
}

// Returns the balanced straight colour; it is not clamped.
inline Rgb ApplyGlowNoiseBalance(const Rgb& composite, const Rgb& glowSample,
                                 std::uint32_t pixelSeed, bool inBand, bool damaged,
                                 const BalanceFrameValues& terms) {
    const float excess = Luma(glowSample) - 0.55f;
    const float glowStrength = ((excess > 0.0f ? excess : 0.0f) * terms.glow) * 0.015f;

    float sharedNoise = (PixelNoise(pixelSeed, kStaticNoiseOffset) * terms.staticNoise) * 0.0025f;
    if (inBand) {
        sharedNoise = sharedNoise + (PixelNoise(pixelSeed, kBandNoiseOffset) * terms.bottomNoise) * 0.009f;
    }
    if (damaged) {
        sharedNoise = sharedNoise + (PixelNoise(pixelSeed, kDamageNoiseOffset) * terms.tapeDamage) * 0.008f;
    }

    const float colourScale = terms.colourScale;
    const float warm = terms.warm;
    const float tintRB = terms.tintRB;
    const float tintG = terms.tintG;

    const float glowR = glowSample.r * glowStrength + composite.r;
    const float glowG = glowSample.g * glowStrength + composite.g;
    const float glowB = glowSample.b * glowStrength + composite.b;

    Rgb balanced;
    balanced.r = PixelNoise(pixelSeed, kColourNoiseRedOffset) * colourScale + sharedNoise + warm +
                 tintRB + glowR;
    balanced.g = PixelNoise(pixelSeed, kColourNoiseGreenOffset) * colourScale + sharedNoise -
                 tintG + glowG;
    balanced.b = PixelNoise(pixelSeed, kColourNoiseBlueOffset) * colourScale + sharedNoise - warm +
                 tintRB + glowB;
    return balanced;
}
