/*
 * Copies pixels between interleaved RGBA samples and frames whose colour is premultiplied, in both
 * directions and for three sample types. Each StoreSamples or LoadSamples overload first compares
 * its sample type with the frame's channel type. On a match it works directly on the stored
 * values, with integer rounding for the integer depths; otherwise it hands over to a template that
 * goes through doubles where 1.0 is full intensity. StoredPixels hides the channel order and pixel
 * size of the frame from both paths.
 */
#include "tools/pixel_conversion.h"

#include "render/pixel_format_info.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace vornel {

namespace {

ChannelType ChannelOf(const Frame& frame) { return FormatInfo(frame.kind).channel; }

// Stored channels of one pixel in r, g, b, a order, as integers or floats.
class StoredPixels {
public:
    // The const is cast away so that one class serves loading and storing. The setters are const
    // members, so the compiler will not stop a write through a view of a const frame; the load
    // functions must call getters only.
    explicit StoredPixels(const Frame& frame)
        : base_(const_cast<std::uint8_t*>(frame.bytes.data())), format_(FormatInfo(frame.kind)) {}
    explicit StoredPixels(Frame& frame) : base_(frame.bytes.data()), format_(FormatInfo(frame.kind)) {}

    // The pixel number counts through the whole frame, so rows must follow each other without
    // padding. With 8 bytes per pixel and a channel offset of 2, pixel 3 is found at byte 26.
    std::uint8_t* Channel(std::size_t pixel, int c) const {
        return base_ + pixel * static_cast<std::size_t>(format_.bytesPerPixel) +
               format_.channelOffsets[static_cast<std::size_t>(c)];
    }
    std::uint32_t Get8(std::size_t p, int c) const { return *Channel(p, c); }
    void Set8(std::size_t p, int c, std::uint32_t v) const { *Channel(p, c) = static_cast<std::uint8_t>(v); }
    std::uint32_t Get16(std::size_t p, int c) const {
        std::uint16_t w;
        // memcpy reads the word from a byte buffer without assuming alignment or breaking the
        // aliasing rules; the other multi-byte accessors do the same.
        std::memcpy(&w, Channel(p, c), sizeof w);
        return w;
    }
    void Set16(std::size_t p, int c, std::uint32_t v) const {
        const auto w = static_cast<std::uint16_t>(v);
        std::memcpy(Channel(p, c), &w, sizeof w);
    }
    float GetF(std::size_t p, int c) const {
        float f;
        std::memcpy(&f, Channel(p, c), sizeof f);
        return f;
    }
    void SetF(std::size_t p, int c, float v) const { std::memcpy(Channel(p, c), &v, sizeof v); }

    // Normalised value, 1.0 = full intensity, whatever the depth.
    double GetNormalised(std::size_t p, int c) const {
        // A double, so the integer channels below are divided as fractions and not cut to 0 or 1.
        const double full = format_.fullScale;
        switch (format_.channel) {
            case ChannelType::UInt8: return Get8(p, c) / full;
            case ChannelType::UInt16: return Get16(p, c) / full;
            case ChannelType::Float32: return GetF(p, c);
        }
        return 0;
    }
    void SetNormalised(std::size_t p, int c, double v) const {
        const double full = format_.fullScale;
        switch (format_.channel) {
            case ChannelType::UInt8: Set8(p, c, Quantise(v, full, 255)); break;
            // The limit is what the word can hold, not the full scale. On the 32768 scale 1.5 is
            // therefore stored as 49152 instead of being clipped to full intensity.
            case ChannelType::UInt16: Set16(p, c, Quantise(v, full, 65535)); break;
            // Floats are stored without clamping, so negative values and values above 1 survive.
            case ChannelType::Float32: SetF(p, c, static_cast<float>(v)); break;
        }
    }

    static std::uint32_t Quantise(double v, double full, std::uint32_t largest) {
        if (!(v > 0)) return 0;  // negative or not a number
        // Adding a half before floor rounds to nearest: 0.5 on a scale of 255 gives 127.5, then
        // 128. The limit is tested while the value is still a double, because casting one that is
        // too large for the integer is undefined.
        const double scaled = std::floor(v * full + 0.5);
        return scaled >= largest ? largest : static_cast<std::uint32_t>(scaled);
    }

private:
    std::uint8_t* base_;
    const PixelFormatInfo& format_;
};

template <typename Sample>
double SampleToNormalised(Sample s) {
    // Sample words span 0 to 65535, unlike 16-bit frame words, so this scale is fixed by the
    // sample type and not taken from the frame's format.
    if constexpr (std::is_same_v<Sample, std::uint8_t>) return s / 255.0;
    else if constexpr (std::is_same_v<Sample, std::uint16_t>) return s / 65535.0;
    else return s;
}

template <typename Sample>
Sample NormalisedToSample(double v) {
    // Integer samples are rounded and clamped to their range; a float sample is only narrowed from
    // double.
    if constexpr (std::is_same_v<Sample, std::uint8_t>) return static_cast<Sample>(StoredPixels::Quantise(v, 255.0, 255));
    else if constexpr (std::is_same_v<Sample, std::uint16_t>) return static_cast<Sample>(StoredPixels::Quantise(v, 65535.0, 65535));
    else return static_cast<Sample>(v);
}

// Any sample type into any depth, through doubles: used where the depths differ.
template <typename Sample>
void StoreThroughNormalised(const Sample* rgba, AlphaMode mode, Frame& frame) {
    const StoredPixels pixels(frame);
    for (std::size_t p = 0; p < frame.PixelCount(); ++p) {
        const Sample* s = rgba + p * 4;
        const double alpha = SampleToNormalised(s[3]);
        for (int c = 0; c < 3; ++c) {
            double v = SampleToNormalised(s[c]);
            // Colour is multiplied before it is quantised, so it is rounded once. Straight 8-bit
            // colour 255 with alpha 128 gives 0.50196, stored as 16448 on the 32768 scale.
            if (mode == AlphaMode::Straight) v *= alpha;
            pixels.SetNormalised(p, c, v);
        }
        pixels.SetNormalised(p, 3, alpha);
    }
}

template <typename Sample>
void LoadThroughNormalised(const Frame& frame, AlphaMode mode, Sample* rgba) {
    const StoredPixels pixels(frame);
    for (std::size_t p = 0; p < frame.PixelCount(); ++p) {
        Sample* s = rgba + p * 4;
        const double alpha = pixels.GetNormalised(p, 3);
        for (int c = 0; c < 3; ++c) {
            double v = pixels.GetNormalised(p, c);
            // Zero alpha leaves no colour to recover, so black is written instead of dividing by
            // zero. Associated samples skip this and keep whatever colour the frame holds.
            if (mode == AlphaMode::Straight) v = alpha > 0 ? v / alpha : 0.0;
            s[c] = NormalisedToSample<Sample>(v);
        }
        s[3] = NormalisedToSample<Sample>(alpha);
    }
}

}  // namespace

// round(word * 32768 / 65535).
std::uint32_t FileWordToStored16(std::uint32_t word) {
    // Numerator and divisor are doubled so that half the divisor, 65535, can be added as a whole
    // number for rounding. Word 32767 is 16383.75 on the new scale and becomes 16384.
    return static_cast<std::uint32_t>((2ull * word * 32768 + 65535) / (2ull * 65535));
}

// round(stored * 65535 / 32768), at most 65535.
std::uint32_t StoredToFileWord16(std::uint32_t stored) {
    // The doubled product can pass 32 bits, hence the 64-bit literal. Stored 1 becomes 2, which
    // FileWordToStored16 takes back to 1; stored words above 32768 all clamp to 65535.
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(65535, (2ull * stored * 65535 + 32768) / 65536));
}

// round(colour * alpha * 32768 / 65535^2): straight file words to a stored word.
std::uint32_t PremultiplyFileWords16(std::uint32_t colour, std::uint32_t alpha) {
    constexpr std::uint64_t kSquare = 65535ull * 65535ull;
    // Multiplying and rescaling in one division rounds once, where two steps could drift by one.
    // Colour 65535 with alpha 32768 gives 16384.25, stored as 16384.
    return static_cast<std::uint32_t>((2ull * colour * alpha * 32768 + kSquare) / (2 * kSquare));
}

// round(colour * 65535 / alpha), at most 65535; both on the 32768 scale.
std::uint32_t UnpremultiplyToFileWord16(std::uint32_t colour, std::uint32_t alpha) {
    if (alpha == 0) return 0;
    // Both inputs share a scale, so it cancels out: colour 8192 over alpha 16384 is 32767.5,
    // rounded up to 32768. Colour greater than alpha would pass full scale and is clamped.
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(65535, (2ull * colour * 65535 + alpha) / (2ull * alpha)));
}

void StoreSamples(const std::uint8_t* rgba, AlphaMode mode, Frame& frame) {
    // Only a matching depth may continue, since the loop below writes single bytes through Set8.
    if (ChannelOf(frame) != ChannelType::UInt8) return StoreThroughNormalised(rgba, mode, frame);
    const StoredPixels pixels(frame);
    for (std::size_t p = 0; p < frame.PixelCount(); ++p) {
        const std::uint8_t* s = rgba + p * 4;
        for (int c = 0; c < 3; ++c) {
            pixels.Set8(p, c, mode == AlphaMode::Straight ? Premultiply8(s[c], s[3]) : s[c]);
        }
        pixels.Set8(p, 3, s[3]);
    }
}

void StoreSamples(const std::uint16_t* rgba, AlphaMode mode, Frame& frame) {
    if (ChannelOf(frame) != ChannelType::UInt16) return StoreThroughNormalised(rgba, mode, frame);
    const StoredPixels pixels(frame);
    for (std::size_t p = 0; p < frame.PixelCount(); ++p) {
        const std::uint16_t* s = rgba + p * 4;
        for (int c = 0; c < 3; ++c) {
            // Straight colour takes the raw alpha word from the file, not the converted one,
            // because PremultiplyFileWords16 expects both on the 65535 scale.
            pixels.Set16(p, c, mode == AlphaMode::Straight ? PremultiplyFileWords16(s[c], s[3]) : FileWordToStored16(s[c]));
        }
        pixels.Set16(p, 3, FileWordToStored16(s[3]));
    }
}

void StoreSamples(const float* rgba, AlphaMode mode, Frame& frame) {
    if (ChannelOf(frame) != ChannelType::Float32) return StoreThroughNormalised(rgba, mode, frame);
    const StoredPixels pixels(frame);
    for (std::size_t p = 0; p < frame.PixelCount(); ++p) {
        const float* s = rgba + p * 4;
        // No clamping in either mode, so float colour outside 0 to 1 reaches the frame unchanged
        // in range.
        for (int c = 0; c < 3; ++c) pixels.SetF(p, c, mode == AlphaMode::Straight ? s[c] * s[3] : s[c]);
        pixels.SetF(p, 3, s[3]);
    }
}

void LoadSamples(const Frame& frame, AlphaMode mode, std::uint8_t* rgba) {
    if (ChannelOf(frame) != ChannelType::UInt8) return LoadThroughNormalised(frame, mode, rgba);
    const StoredPixels pixels(frame);
    for (std::size_t p = 0; p < frame.PixelCount(); ++p) {
        std::uint8_t* s = rgba + p * 4;
        // Alpha is read once per pixel, ahead of the colours, because each straight colour is
        // divided by it.
        const std::uint32_t alpha = pixels.Get8(p, 3);
        for (int c = 0; c < 3; ++c) {
            const std::uint32_t v = pixels.Get8(p, c);
            s[c] = static_cast<std::uint8_t>(mode == AlphaMode::Straight ? Unpremultiply8(v, alpha) : v);
        }
        s[3] = static_cast<std::uint8_t>(alpha);
    }
}

void LoadSamples(const Frame& frame, AlphaMode mode, std::uint16_t* rgba) {
    if (ChannelOf(frame) != ChannelType::UInt16) return LoadThroughNormalised(frame, mode, rgba);
    const StoredPixels pixels(frame);
    for (std::size_t p = 0; p < frame.PixelCount(); ++p) {
        std::uint16_t* s = rgba + p * 4;
        const std::uint32_t alpha = pixels.Get16(p, 3);
        for (int c = 0; c < 3; ++c) {
            const std::uint32_t v = pixels.Get16(p, c);
            // Alpha stays on the stored scale for the division and is converted to a file word
            // only when it is written out below.
            s[c] = static_cast<std::uint16_t>(mode == AlphaMode::Straight ? UnpremultiplyToFileWord16(v, alpha)
                                                                          : StoredToFileWord16(v));
        }
        s[3] = static_cast<std::uint16_t>(StoredToFileWord16(alpha));
    }
}

void LoadSamples(const Frame& frame, AlphaMode mode, float* rgba) {
    if (ChannelOf(frame) != ChannelType::Float32) return LoadThroughNormalised(frame, mode, rgba);
    const StoredPixels pixels(frame);
    for (std::size_t p = 0; p < frame.PixelCount(); ++p) {
        float* s = rgba + p * 4;
        const float alpha = pixels.GetF(p, 3);
        for (int c = 0; c < 3; ++c) {
            const float v = pixels.GetF(p, c);
            // The test also sends negative and not-a-number alpha to zero colour.
            s[c] = mode == AlphaMode::Straight ? (alpha > 0 ? v / alpha : 0.0f) : v;
        }
        s[3] = alpha;
    }
}

}  // namespace vornel
