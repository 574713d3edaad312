// Frame records as a fuzzed host hands them over: a host::FrameBuffer of the
// fuzzed shape, whose record may then claim a negative size or no pixels, and
// its pixel content.
#pragma once

#include "fuzz/fuzz_input.h"
#include "render/pixel_format_kind.h"
#include "tests/hosts/frame_buffer.h"

#include <cstdint>
#include <memory>
#include <vector>

struct FrameSpec {
    PixelFormatKind kind = PixelFormatKind::ARGB8;
    std::int32_t width = 0;   // as the record states it; may be negative
    std::int32_t height = 0;
    std::int32_t rowPadding = 0;
    bool bottomUp = false;    // negative rowbytes
    bool tight = false;       // no guard bytes: the sanitizer sees any access beyond the rows
    bool noPixels = false;    // the record's data is null
};

// Frame sizes from 16-bit fields: a value in [minimum, maximum] is taken as
// it is, any other is folded into [minimum, folded], so that most mutated
// frames stay small and executions short. A frame of more than maxArea pixels
// loses rows.
struct SizeLimits {
    std::int32_t minimum;
    std::int32_t maximum;
    std::int32_t folded;
    std::int32_t maxArea;
};
void FoldSizes(std::int16_t rawWidth, std::int16_t rawHeight, const SizeLimits& limits, std::int32_t& width,
               std::int32_t& height);

// Reads the two sizes (16 bits each) and the layout (two bytes) of a frame.
FrameSpec ReadFrameSpec(FuzzInput& input, const SizeLimits& limits);

// Reads only the layout bytes; the size is the caller's.
void ReadFrameLayout(FuzzInput& input, FrameSpec& spec);

// The buffer holds max(size, 0) pixels each way; its record carries the
// requested width and height as they are, negative ones included, and a null
// data pointer where the frame is to have no pixels.
std::unique_ptr<host::FrameBuffer> MakeFrame(const FrameSpec& spec);

// How a frame's pixels are filled.
enum class ContentKind : std::uint8_t {
    Pattern,        // premultiplied, within the format's range
    RawBytes,       // the fuzz input's remaining bytes, repeated
    OneByte,        // every byte the same
    SpecialFloats,  // in BGRA32F NaN, infinities, negatives, denormals, large values
};
ContentKind ContentKindFrom(std::uint8_t mode);

void FillContent(host::FrameBuffer& frame, ContentKind kind, std::uint32_t seed,
                 const std::vector<std::uint8_t>& raw);
