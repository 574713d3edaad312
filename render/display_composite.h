// The television set: exposure and flicker gain, contrast and brightness,
// scanlines, vignette and the RGB phosphor mask; then the black area outside
// the curved picture and the mix with the untouched input by the effect amount.
#pragma once

#include "render/clamp_unit.h"
#include "render/colour.h"
#include "render/frame_values.h"
#include "render/render_params.h"

#include <cmath>
#include <cstdint>

// Display values that depend on the frame only.
struct DisplayFrameValues {
    float lineFade;  // scanline strength allowed by rows per line, [0, 1]
    float maskDim;   // factor of the two dimmed channels of each mask column
    float brightnessOffset;  // added to every graded channel
};

inline DisplayFrameValues ComputeDisplayFrameValues(const RenderParams& params,
                                                    std::int32_t height) {
    // Full strength from twice as many rows as lines; none once the frame has
    // no more rows than lines, where the lines could not be resolved.
    const float lines = static_cast<float>(height) / params.lineCount - 1.0f;
    return {ClampUnit(lines), 1.0f - params.rgbMask * 0.004f, params.brightness * 0.01f};
}

// Brightness factor of the scanlines on the row whose centre is v.
inline float ComputeScanFactor(const DisplayFrameValues& display, const RenderParams& params,
                               float v) {
    const float phase = (params.lineCount * v) * 6.2831855f;
    return 1.0f -
           (std::cos(phase) * 0.5f + 0.5f) * (display.lineFade * (params.scanlines * 0.005f));
}

// Everything of a pixel that the display stage reads besides the colour.
struct DisplayPixel {
    std::int32_t x;
    float nx;
    float ny;
    bool outside;
    Rgb srcColor;    // stored (premultiplied) input colour
    float srcAlpha;
};

struct CompositeColour {
    Rgb outColour;  // premultiplied, [0, 1]
    float outAlpha;
};

inline CompositeColour ApplyDisplayAndComposite(const Rgb& balanced, const DisplayPixel& pixel,
                                                float scanFactor,
                                                const DisplayFrameValues& display,
                                                const FrameValues& frame,
                                                const RenderParams& params) {
    float r = ((pixel.nx * pixel.nx + pixel.ny * pixel.ny) * params.vignette) * 0.004f;
    r = r < 0.9f ? r : 0.9f;
    r = r > 0.0f ? r : 0.0f;
    const float vignetteFactor = 1.0f - r;

    // Each column keeps one channel at full strength: red, green, blue, red...
    const int column = static_cast<int>(pixel.x % 3);
    const Float4 mask = {column == 0 ? 1.0f : display.maskDim, column == 1 ? 1.0f : display.maskDim,
                         column == 2 ? 1.0f : display.maskDim, 1.0f};

    const Float4 g = ((((ToFloat4(balanced) * frame.gain) - 0.5f) * params.contrast) * 0.01f + 0.5f) +
                     display.brightnessOffset;
    const Float4 d = ((g * scanFactor) * vignetteFactor) * mask;
    const Float4 displayColour = pixel.outside ? Float4{0.0f, 0.0f, 0.0f, 0.0f} : ClampUnit(d);

    const Float4 src = ToFloat4(pixel.srcColor);
    return {ToRgb(ClampUnit(((displayColour * pixel.srcAlpha) - src) * frame.mix + src)),
            ClampUnit(pixel.srcAlpha)};
}
