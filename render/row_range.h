// A band of a frame's rows, counted from the top. Rows are independent of one
// another, so a frame rendered band by band, in any order and on any thread,
// gives the bytes of the frame rendered at once.
#pragma once

#include <cstdint>
#include <limits>

struct RowRange {
    std::int32_t first = 0;                                    // the band's top row
    std::int32_t end = std::numeric_limits<std::int32_t>::max();  // one past its bottom row
};
