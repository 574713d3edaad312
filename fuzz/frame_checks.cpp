/*
 * Checks frames after a render and reports a mismatch through the FUZZ_CHECK macros. RowsOf copies
 * the pixel bytes for CheckRowsEqual to compare against later, while CheckRenderedRow compares
 * input and output by channel, with alpha at index 3.
 */
#include "fuzz/frame_checks.h"

#include "fuzz/fuzz_check.h"

#include <bit>
#include <cmath>

FrameRows RowsOf(const host::FrameBuffer& frame) {
    FrameRows rows;
    rows.reserve(static_cast<std::size_t>(frame.height()));
    for (std::int32_t y = 0; y < frame.height(); ++y) rows.push_back(frame.RowBytes(y));
    return rows;
}

// Needs at least `to` rows in `expected`; an empty range checks nothing.
void CheckRowsEqual(const host::FrameBuffer& frame, const FrameRows& expected, std::int32_t from,
                    std::int32_t to, const char* what) {
    for (std::int32_t y = from; y < to; ++y) {
        FUZZ_CHECK(frame.RowBytes(y) == expected[static_cast<std::size_t>(y)], what);
    }
}

float BoundToUnit(float value) {
    if (!(value < 1.0f)) value = 1.0f;
    // Also turns -0 into +0, since -0 > 0 is false.
    if (!(value > 0.0f)) value = 0.0f;
    return value;
}

// The input must be at least as large as the output, whose width and kind steer the loop.
void CheckRenderedRow(const host::FrameBuffer& input, const host::FrameBuffer& output, std::int32_t y) {
    for (std::int32_t x = 0; x < output.width(); ++x) {
        const auto in = input.GetStored(x, y);
        const auto out = output.GetStored(x, y);
        switch (output.kind()) {
            case PixelFormatKind::ARGB8:
            case PixelFormatKind::BGRA8:
                FUZZ_CHECK_EQ(out[3], in[3], "8-bit alpha passes through");
                break;
            case PixelFormatKind::ARGB16:
                // An input alpha of 40000 must come out as 32768.
                FUZZ_CHECK_EQ(out[3], in[3] < 32768.0 ? in[3] : 32768.0, "16-bit alpha passes through, at most 32768");
                for (int c = 0; c < 3; ++c) FUZZ_CHECK(out[c] <= 32768.0, "16-bit colour at most 32768");
                break;
            case PixelFormatKind::BGRA32F: {
                const float expected = BoundToUnit(static_cast<float>(in[3]));
                // Compared as bits, because == would take -0 for +0.
                FUZZ_CHECK_EQ(std::bit_cast<std::uint32_t>(static_cast<float>(out[3])),
                              std::bit_cast<std::uint32_t>(expected), "float alpha passes through bounded");
                for (int c = 0; c < 3; ++c) {
                    const auto v = static_cast<float>(out[c]);
                    // NaN fails the first comparison; -0 passes it and needs the sign test.
                    FUZZ_CHECK(v >= 0.0f && v <= 1.0f && !std::signbit(v), "float colour in [0, 1]");
                }
                break;
            }
        }
    }
}
