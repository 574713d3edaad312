// The row loop eight pixels per step. This file alone is compiled with AVX2
// (and without FMA, whose fused rounding would change results); it runs only
// where DetectKernelPath() has found AVX2.
#include "render/kernel_rows.h"
#include "render/wide_row.h"

void RenderRowAvx2(PixelFormatKind kind, const KernelFrameContext& frame, const KernelRowContext& row) {
    wide_row::RenderRowOfKind<wide_row::Avx2Lanes>(kind, frame, row);
}
