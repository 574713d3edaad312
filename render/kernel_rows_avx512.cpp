// The row loop sixteen pixels per step. This file alone is compiled with
// AVX-512 F, BW, DQ and VL (and without FMA, whose fused rounding would
// change results); it runs only where DetectKernelPath() has found them and
// the operating system's support for the zmm and mask registers.
#include "render/kernel_rows.h"
#include "render/wide_row.h"

#if !defined(__AVX512F__) || !defined(__AVX512BW__) || !defined(__AVX512DQ__) || !defined(__AVX512VL__)
#error "kernel_rows_avx512.cpp must be compiled with AVX-512 F, BW, DQ and VL"
#endif

void RenderRowAvx512(PixelFormatKind kind, const KernelFrameContext& frame, const KernelRowContext& row) {
    wide_row::RenderRowOfKind<wide_row::Avx512Lanes>(kind, frame, row);
}
