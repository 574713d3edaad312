// The pixel loop of one row, built once per vector width. Each renders every
// pixel of the row described by the contexts; the AVX2 and AVX-512 ones may
// only be called where KernelPathSupported() reports their path.
#pragma once

#include "render/kernel_context.h"
#include "render/pixel_format_kind.h"

void RenderRowSse2(PixelFormatKind kind, const KernelFrameContext& frame, const KernelRowContext& row);
void RenderRowAvx2(PixelFormatKind kind, const KernelFrameContext& frame, const KernelRowContext& row);
void RenderRowAvx512(PixelFormatKind kind, const KernelFrameContext& frame, const KernelRowContext& row);
