// The one entry into the render core, shared by every host adapter: the
// frame's slider values, its time and number, the input and output frames in
// one of the four pixel formats, and the host's abort poll. Each adapter
// turns its own records into these values; none builds another host's.
#pragma once

#include "plugin/host_api.h"
#include "render/abort_check.h"
#include "render/frame_time.h"
#include "render/pixel_format_kind.h"
#include "render/render_params.h"
#include "render/row_range.h"

// Refuses missing pixels, input and output of different sizes and a format
// outside the four (PF_Err_BAD_CALLBACK_PARAM). At an amount of exactly 0
// copies the rows unchanged; otherwise runs the kernel. The abort hook is
// polled at the start of every row; its first non-zero answer stops the
// render and is returned.
PF_Err RenderImage(PixelFormatKind kind, const RenderParams& params, FrameTime time, const PF_LayerDef& input,
                   const PF_LayerDef& output, AbortHook abort);

// The same, for the rows of `rows` only (counted from the top; rows outside
// the frame are left out): the frame values are the whole frame's, so the
// rows equal those of RenderImage, and the other rows are neither written nor
// polled for.
PF_Err RenderImageRows(PixelFormatKind kind, const RenderParams& params, FrameTime time, const PF_LayerDef& input,
                       const PF_LayerDef& output, RowRange rows, AbortHook abort);
