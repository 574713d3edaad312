/*
 * Checks the two frames, then copies or renders the requested rows. RenderImage passes the default
 * RowRange, which clips to the whole frame, on to RenderImageRows. An amount of 0 goes to
 * CopyFrame; any other goes to the kernel built for the format. Both routes poll the same
 * AbortCheck.
 */
#include "render/render_image.h"

#include "render/pixel_format_info.h"
#include "render/render_kernel.h"

#include <cstdint>
#include <cstring>

namespace {

// At an effect amount of 0 the frame passes through byte for byte: whole row
// spans, no conversion and no clamping, and nothing beyond each row's pixels.
PF_Err CopyFrame(const PF_LayerDef& input, const PF_LayerDef& output, int bytesPerPixel, RowRange rows,
                 const AbortCheck& abortCheck) {
    const auto* src = static_cast<const std::uint8_t*>(input.data);
    auto* dst = static_cast<std::uint8_t*>(output.data);
    // Width is tested before the cast, where a negative one would become a huge length. 1920
    // pixels of 4 bytes give 7680, whatever the rowbytes.
    const std::size_t rowSpan =
        output.width > 0 ? static_cast<std::size_t>(output.width) * static_cast<std::size_t>(bytesPerPixel) : 0;
    // With a height of 1080, the band 1000 to 2000 becomes rows 1000 to 1079. An empty band copies
    // nothing and returns PF_Err_NONE without polling.
    const A_long firstRow = rows.first > 0 ? rows.first : 0;
    const A_long endRow = rows.end < output.height ? rows.end : output.height;
    for (A_long y = firstRow; y < endRow; ++y) {
        if (const PF_Err err = abortCheck()) return err;
        // The row is widened to 64 bits before multiplying, so the offset cannot overflow an int.
        // Each frame steps by its own rowbytes.
        std::memcpy(dst + static_cast<std::int64_t>(y) * output.rowbytes,
                    src + static_cast<std::int64_t>(y) * input.rowbytes, rowSpan);
    }
    return PF_Err_NONE;
}

template <PixelFormatKind Kind>
void RenderKernelOfKind(const RenderParams& params, FrameTime time, const PF_LayerDef& input,
                        const PF_LayerDef& output, RowRange rows, const AbortCheck& abortCheck) {
    RenderKernel<Kind>(output.width, output.height, time.seconds, time.index, params, input, output, abortCheck,
                       rows);
}

// Must pass before FormatInfo, which indexes kPixelFormats by kind without a bounds check.
bool KnownKind(PixelFormatKind kind) {
    for (const PixelFormatInfo& format : kPixelFormats) {
        if (format.kind == kind) return true;
    }
    return false;
}

}  // namespace

PF_Err RenderImage(PixelFormatKind kind, const RenderParams& params, FrameTime time, const PF_LayerDef& input,
                   const PF_LayerDef& output, AbortHook abort) {
    return RenderImageRows(kind, params, time, input, output, RowRange{}, abort);
}

PF_Err RenderImageRows(PixelFormatKind kind, const RenderParams& params, FrameTime time, const PF_LayerDef& input,
                       const PF_LayerDef& output, RowRange rows, AbortHook abort) {
    if (!KnownKind(kind) || input.data == nullptr || output.data == nullptr || input.width != output.width ||
        input.height != output.height) {
        return PF_Err_BAD_CALLBACK_PARAM;
    }
    // The kernel returns nothing, so an abort during it reaches the caller through this variable,
    // handed to abortCheck.
    PF_Err result = PF_Err_NONE;
    const AbortCheck abortCheck(result, abort);
    // Compared as a float, so -0 and amounts too small for a float copy too.
    if (params.amount == 0.0f) return CopyFrame(input, output, FormatInfo(kind).bytesPerPixel, rows, abortCheck);

    WithPixelFormat(kind, [&](auto format) {
        RenderKernelOfKind<decltype(format)::kind>(params, time, input, output, rows, abortCheck);
    });
    return result;
}
