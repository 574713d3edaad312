// The fixed input frame the test host renders: colour bars, a grey ramp with
// thin bright lines, and a translucent checkerboard whose alpha rises from
// left to right, stored premultiplied in any of the four layouts. The same
// picture in every layout, so renders can be compared across layouts too.
#pragma once

#include "tests/hosts/frame_buffer.h"

namespace host_checks {

inline constexpr int kTestFrameWidth = 320;
inline constexpr int kTestFrameHeight = 240;

void DrawTestFrame(host::FrameBuffer& frame);

}  // namespace host_checks
