// What must hold of a frame after a render, whatever the parameters: the
// bytes outside the pixels untouched, rows that were not rendered as they
// were, rendered rows with the input's alpha and every channel in range.
#pragma once

#include "tests/hosts/frame_buffer.h"

#include <cstdint>
#include <vector>

using FrameRows = std::vector<std::vector<std::uint8_t>>;

// The pixel bytes of every row, top to bottom.
FrameRows RowsOf(const host::FrameBuffer& frame);

// Rows [from, to) of `frame` equal those of `expected`.
void CheckRowsEqual(const host::FrameBuffer& frame, const FrameRows& expected, std::int32_t from,
                    std::int32_t to, const char* what);

// Row y as the kernel must leave it: the input's alpha, bounded to [0, 1], in
// its stored form; 16-bit words at most 32768; floats in [0, 1], never -0 or
// NaN.
void CheckRenderedRow(const host::FrameBuffer& input, const host::FrameBuffer& output, std::int32_t y);

// The two-step bound to [0, 1] of the render stages (upper bound first, NaN
// becomes 1), written out here on its own.
float BoundToUnit(float value);
