// The look's formulas on lanes, after the reads: the mix of the picture's
// reads, glow, noise and balance (glow_noise_balance.h), and the display and
// composite (display_composite.h), each in the grouping the stage writes.
//
// Part of the vector row kernel (wide_row.h): every function is a template on
// the path tag, and nothing here includes a header with inline functions of
// its own, so the code built for AVX2 and AVX-512 keeps names of its own.
#pragma once

#include "render/kernel_context.h"
#include "render/noise_keys.h"
#include "render/wide_lanes.h"
#include "render/wide_taps.h"

#include <cstdint>

namespace wide_row {

// lowbias32, lane by lane, modulo 2^32.
template <class Path>
inline UintLanes<Path> HashU32(UintLanes<Path> x) {
    x ^= x >> 16;
    x *= 0x7FEB352Du;
    x ^= x >> 15;
    x *= 0x846CA68Bu;
    x ^= x >> 16;
    return x;
}

// The low 24 bits of a hash onto [-1, 1].
template <class Path>
inline FloatLanes<Path> HashToSigned(UintLanes<Path> h) {
    const FloatLanes<Path> q = Over2To24Minus1<Path>(reinterpret_cast<IntLanes<Path>>(h & 0xFFFFFFu));
    return (q + q) - 1.0f;
}

template <class Path>
inline FloatLanes<Path> PixelNoise(UintLanes<Path> pixelSeed, std::uint32_t offset) {
    return HashToSigned<Path>(HashU32<Path>(pixelSeed + offset));
}

template <class Path>
inline FloatLanes<Path> Luma(const Colour<Path>& c) {
    return (c.r * 0.299f + c.g * 0.587f) + c.b * 0.114f;
}

// Average of a plus and a minus tap, written as a move from the minus tap.
template <class Path>
inline Colour<Path> AverageTaps(const Colour<Path>& plus, const Colour<Path>& minus) {
    return {(plus.r - minus.r) * 0.5f + minus.r, (plus.g - minus.g) * 0.5f + minus.g,
            (plus.b - minus.b) * 0.5f + minus.b};
}

// The screen position of the step's pixels and where the curved, shifted
// picture samples them (ComputePixelGeometry in sampling.h).
template <class Path>
struct StepGeometry {
    FloatLanes<Path> nx;
    FloatLanes<Path> sx;
    FloatLanes<Path> sy;
    IntLanes<Path> outside;  // the sample position lies off the frame
};

template <class Path>
inline StepGeometry<Path> ComputeStepGeometry(const KernelFrameContext& f, const KernelRowContext& row,
                                              std::int32_t x0) {
    const IntLanes<Path> xi = LaneIndex<Path>() + x0;
    const FloatLanes<Path> q = (ToFloat<Path>(xi) + 0.5f) / f.wf;
    StepGeometry<Path> g;
    g.nx = (q + q) - 1.0f;
    g.sx = (((row.curveX * g.nx + 1.0f) * f.wf) * 0.5f - 0.5f) + row.rowShift;
    g.sy = (((((f.k * g.nx) * g.nx + 1.0f) * row.ny + 1.0f) * f.hf) * 0.5f - 0.5f) + f.verticalShake;
    g.outside = (g.sx < -0.5f) | (g.sx > f.wf - 0.5f) | (g.sy < -0.5f) | (g.sy > f.hf - 0.5f);
    return g;
}

// Where each of the eight reads is centred, by tap.
template <class Path>
inline void TapPositions(const KernelFrameContext& f, FloatLanes<Path> sx, FloatLanes<Path> (&at)[kTapCount]) {
    const FloatLanes<Path> chromaCentre = sx - f.chromaOffset;
    at[kBase] = sx;
    at[kBlurPlus] = sx + f.blurOffset;
    at[kBlurMinus] = sx - f.blurOffset;
    at[kChromaPlus] = chromaCentre + f.bleedSpread;
    at[kChromaMinus] = chromaCentre - f.bleedSpread;
    at[kGhost] = sx - f.ghostOffset;
    at[kGlowPlus] = sx + f.glowDx;
    at[kGlowMinus] = sx - f.glowDx;
}

// The picture's colour and the glow's sample from the eight reads
// (SampleColours in sampling.h); `read(tap)` gives a read's straight colour.
template <class Path, class Read>
inline void SampleColours(const KernelFrameContext& f, Read&& read, Colour<Path>& composite, Colour<Path>& glowSample) {
    // The glow's reads first: they come from the stored pixels, the slowest
    // to arrive, and their loads then overlap the work on the picture's.
    glowSample = AverageTaps<Path>(read(kGlowPlus), read(kGlowMinus));
    const Colour<Path> base = read(kBase);
    const Colour<Path> blurAvg = AverageTaps<Path>(read(kBlurPlus), read(kBlurMinus));
    const Colour<Path> blurred = {(blurAvg.r - base.r) * 0.65f + base.r, (blurAvg.g - base.g) * 0.65f + base.g,
                                  (blurAvg.b - base.b) * 0.65f + base.b};
    const Colour<Path> chroma = AverageTaps<Path>(read(kChromaPlus), read(kChromaMinus));
    const FloatLanes<Path> yb = Luma<Path>(blurred);
    const FloatLanes<Path> yc = Luma<Path>(chroma);
    const Colour<Path> rec = {(chroma.r - yc) * f.saturation + yb, (chroma.g - yc) * f.saturation + yb,
                              (chroma.b - yc) * f.saturation + yb};
    const Colour<Path> ghostTap = read(kGhost);
    composite = {((ghostTap.r - rec.r) * f.ghost) * 0.002f + rec.r, ((ghostTap.g - rec.g) * f.ghost) * 0.002f + rec.g,
                 ((ghostTap.b - rec.b) * f.ghost) * 0.002f + rec.b};
}

// Glow, noise and balance (ApplyGlowNoiseBalance in glow_noise_balance.h),
// in two parts. Each channel's sum runs from left to right and the glow term
// comes last, so everything before it depends on the pixel's seed alone:
// worked out before the reads, it is ready when they are.
template <class Path>
inline Colour<Path> NoiseAndBalance(const KernelFrameContext& f, const KernelRowContext& row, UintLanes<Path> pixelSeed) {
    FloatLanes<Path> sharedNoise = (PixelNoise<Path>(pixelSeed, kStaticNoiseOffset) * f.staticNoise) * 0.0025f;
    if (row.inBand) {
        sharedNoise = sharedNoise + (PixelNoise<Path>(pixelSeed, kBandNoiseOffset) * f.bottomNoise) * 0.009f;
    }
    if (row.damaged) {
        sharedNoise = sharedNoise + (PixelNoise<Path>(pixelSeed, kDamageNoiseOffset) * f.tapeDamage) * 0.008f;
    }
    return {PixelNoise<Path>(pixelSeed, kColourNoiseRedOffset) * f.colourScale + sharedNoise + f.warm + f.tintRB,
            PixelNoise<Path>(pixelSeed, kColourNoiseGreenOffset) * f.colourScale + sharedNoise - f.tintG,
            PixelNoise<Path>(pixelSeed, kColourNoiseBlueOffset) * f.colourScale + sharedNoise - f.warm + f.tintRB};
}

// The glow term of each channel, added last to the noise and balance.
template <class Path>
inline Colour<Path> AddGlow(const KernelFrameContext& f, const Colour<Path>& noiseAndBalance,
                            const Colour<Path>& composite, const Colour<Path>& glowSample) {
    const FloatLanes<Path> excess = Luma<Path>(glowSample) - 0.55f;
    const FloatLanes<Path> glowStrength = (HigherOr<Path>(excess, Splat<Path>(0.0f)) * f.glow) * 0.015f;
    return {noiseAndBalance.r + (glowSample.r * glowStrength + composite.r),
            noiseAndBalance.g + (glowSample.g * glowStrength + composite.g),
            noiseAndBalance.b + (glowSample.b * glowStrength + composite.b)};
}

// Display and composition (ApplyDisplayAndComposite in display_composite.h):
// `column3` is each lane's column modulo 3, for the phosphor mask; the
// alpha is the stored one, clamped.
template <class Path>
inline ColourAlpha<Path> ApplyDisplayAndComposite(const KernelFrameContext& f, const KernelRowContext& row,
                                                  const Colour<Path>& balanced, const StepGeometry<Path>& geometry,
                                                  IntLanes<Path> column3, const ColourAlpha<Path>& src) {
    const FloatLanes<Path> zero = Splat<Path>(0.0f);
    const FloatLanes<Path> one = Splat<Path>(1.0f);
    const FloatLanes<Path> nx = geometry.nx;
    FloatLanes<Path> vignette = ((nx * nx + row.nySquared) * f.vignette) * 0.004f;
    vignette = HigherOr<Path>(LowerOr<Path>(vignette, Splat<Path>(0.9f)), zero);
    const FloatLanes<Path> vignetteFactor = 1.0f - vignette;
    const FloatLanes<Path> dim = Splat<Path>(f.maskDim);
    const FloatLanes<Path> maskR = column3 == 0 ? one : dim;
    const FloatLanes<Path> maskG = column3 == 1 ? one : dim;
    const FloatLanes<Path> maskB = column3 == 2 ? one : dim;
    auto display = [&](FloatLanes<Path> c, FloatLanes<Path> mask, FloatLanes<Path> stored) {
        const FloatLanes<Path> g = ((((c * f.gain) - 0.5f) * f.contrast) * 0.01f + 0.5f) + f.brightnessOffset;
        const FloatLanes<Path> d = ((g * row.scanFactor) * vignetteFactor) * mask;
        const FloatLanes<Path> shown = geometry.outside ? zero : ClampUnit<Path>(d);
        return ClampUnit<Path>(((shown * src.a) - stored) * f.mix + stored);
    };
    return {display(balanced.r, maskR, src.r), display(balanced.g, maskG, src.g), display(balanced.b, maskB, src.b),
            ClampUnit<Path>(src.a)};
}

}  // namespace wide_row
