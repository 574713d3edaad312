// Between the samples of files and pipes (interleaved R, G, B, A; 8-bit,
// 16-bit over the full 0..65535 range, or float; straight or premultiplied
// colour) and the premultiplied frames a host hands to the effect.
//
// Integer samples whose depth matches the frame's use exact integer rounding:
// 16-bit words map to the 32768 scale of ARGB16 and back to the nearest value,
// so every stored word survives a trip out to a file and back in.
#pragma once

#include "render/straight_alpha8.h"
#include "tools/frame.h"

#include <cstdint>

namespace vornel {

enum class AlphaMode {
    Straight,    // colour not multiplied by alpha (PNG, most video)
    Associated,  // colour already multiplied by alpha (OpenEXR, most TIFF)
};

// `rgba` holds frame.PixelCount() * 4 samples; the frame's kind and size are set.
void StoreSamples(const std::uint8_t* rgba, AlphaMode mode, Frame& frame);
void StoreSamples(const std::uint16_t* rgba, AlphaMode mode, Frame& frame);
void StoreSamples(const float* rgba, AlphaMode mode, Frame& frame);

void LoadSamples(const Frame& frame, AlphaMode mode, std::uint8_t* rgba);
void LoadSamples(const Frame& frame, AlphaMode mode, std::uint16_t* rgba);
void LoadSamples(const Frame& frame, AlphaMode mode, float* rgba);

// The exact integer steps, exposed for their tests.
using ::Premultiply8;    // shared with the frei0r filter
using ::Unpremultiply8;
std::uint32_t FileWordToStored16(std::uint32_t word);          // 0..65535 -> 0..32768
std::uint32_t StoredToFileWord16(std::uint32_t stored);        // 0..65535 -> 0..65535, clamped
std::uint32_t PremultiplyFileWords16(std::uint32_t colour, std::uint32_t alpha);  // -> 32768 scale
std::uint32_t UnpremultiplyToFileWord16(std::uint32_t colour, std::uint32_t alpha);  // from 32768 scale

}  // namespace vornel
