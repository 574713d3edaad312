// The row loop four pixels per step, with the x86-64 baseline instructions.
#include "render/kernel_rows.h"
#include "render/wide_row.h"

void RenderRowSse2(PixelFormatKind kind, const KernelFrameContext& frame, const KernelRowContext& row) {
    wide_row::RenderRowOfKind<wide_row::Sse2Lanes>(kind, frame, row);
}
