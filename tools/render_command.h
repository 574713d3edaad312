// `vornel render`: chooses the frame source and sink from the input and
// output, the pixel format and the frames' host times, then renders.
#pragma once

#include "tools/command_line.h"

namespace vornel {

// Ends with one line on standard error that says what was written (unless
// quiet); throws ToolError on any failure, after which no
// output file is left behind.
void RunRender(const RenderOptions& options);

}  // namespace vornel
