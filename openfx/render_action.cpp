/*
 * Renders one window of a frame in two banded passes. The first converts the whole source image
 * into a private top-down picture; the second renders the window's rows from it in small chunks
 * and writes them to the output image. Arguments, images, bounds and parameters are checked before
 * any pixel moves, and the first pass has to succeed before the second starts. The bands of the
 * second pass share one abort flag.
 */
#include "openfx/render_action.h"

#include "openfx/frame_clock.h"
#include "openfx/host_image.h"
#include "openfx/param_values.h"
#include "openfx/pixel_transfer.h"
#include "openfx/properties.h"
#include "openfx/row_bands.h"
#include "render/render_image.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace {

// Rectangles are half-open, so equal edges count as inside: an x2 of 1920 fits an outer x2 of
// 1920.
bool Inside(const OfxRectI& inner, const OfxRectI& outer) {
    return inner.x1 >= outer.x1 && inner.y1 >= outer.y1 && inner.x2 <= outer.x2 && inner.y2 <= outer.y2;
}

// The host's abort answer, polled at the start of every row by every band;
// once one band sees it, all stop.
struct AbortState {
    const OfxImageEffectSuiteV1* effects;
    OfxImageEffectHandle effect;
    std::atomic<bool> stopped{false};
};

PF_Err PollAbort(void* context) {
    auto& state = *static_cast<AbortState*>(context);
    // Tested before asking the host, so other bands stop without another call. Relaxed order is
    // enough because the flag guards no other data.
    if (state.stopped.load(std::memory_order_relaxed)) return 1;
    if (state.effects->abort(state.effect) != 0) {
        state.stopped.store(true, std::memory_order_relaxed);
        return 1;
    }
    return 0;
}

// The clip's frame rate, else the effect's, else none (0).
double FrameRate(const HostSuites& suites, OfxImageEffectHandle effect, OfxImageClipHandle source) {
    OfxPropertySetHandle clipProps = nullptr;
    if (suites.effects->clipGetPropertySet(source, &clipProps) == kOfxStatOK) {
        // A rate the clip reports is returned as it is, even 0; the effect is asked only when the
        // clip's cannot be read.
        if (const auto rate = Properties(*suites.properties, clipProps).Double(kOfxImageEffectPropFrameRate)) return *rate;
    }
    OfxPropertySetHandle effectProps = nullptr;
    if (suites.effects->getPropertySet(effect, &effectProps) == kOfxStatOK) {
        if (const auto rate = Properties(*suites.properties, effectProps).Double(kOfxImageEffectPropFrameRate)) {
            return *rate;
        }
    }
    return 0.0;
}

// A frame of the renderer over `bytes`, `rows` rows of `width` pixels, whose
// row `firstRow` is the buffer's first. Rows outside are never touched.
PF_LayerDef RenderedFrame(std::uint8_t* bytes, std::int32_t width, std::int32_t height, std::int32_t rowBytes,
                          std::int32_t firstRow) {
    PF_LayerDef frame{};
    // Moves the base back so that row firstRow falls on bytes: with firstRow 880 and 7680-byte
    // rows, data is 6758400 bytes before the buffer. The subtraction is done on integers because
    // pointer arithmetic that far outside the array would be undefined.
    frame.data = reinterpret_cast<PF_PixelPtr>(reinterpret_cast<std::uintptr_t>(bytes) -
                                              static_cast<std::uintptr_t>(static_cast<std::int64_t>(firstRow) * rowBytes));
    frame.rowbytes = rowBytes;
    frame.width = width;
    frame.height = height;
    return frame;
}

struct Images {
    HostImage source;
    HostImage output;
};

// The holds belong to the caller because the images described here are used after this function
// returns; sourceClip goes back too, for the frame rate lookup.
OfxStatus FetchImages(const HostSuites& suites, OfxImageEffectHandle effect, OfxTime time, HeldImage& sourceHold,
                      HeldImage& outputHold, OfxImageClipHandle& sourceClip, Images& images) {
    OfxImageClipHandle outputClip = nullptr;
    if (const OfxStatus status =
            suites.effects->clipGetHandle(effect, kOfxImageEffectOutputClipName, &outputClip, nullptr);
        status != kOfxStatOK) {
        return status;
    }
    if (const OfxStatus status =
            suites.effects->clipGetHandle(effect, kOfxImageEffectSimpleSourceClipName, &sourceClip, nullptr);
        status != kOfxStatOK) {
        return status;
    }
    if (const OfxStatus status = outputHold.Fetch(outputClip, time); status != kOfxStatOK) return status;
    if (const OfxStatus status = sourceHold.Fetch(sourceClip, time); status != kOfxStatOK) return status;
    if (const OfxStatus status = ReadHostImage(*suites.properties, outputHold.handle(), images.output);
        status != kOfxStatOK) {
        return status;
    }
    if (const OfxStatus status = ReadHostImage(*suites.properties, sourceHold.handle(), images.source);
        status != kOfxStatOK) {
        return status;
    }
    // One depth picks the rendered format and both row conversions, so the two images have to
    // agree.
    return images.source.depth == images.output.depth ? kOfxStatOK : kOfxStatErrImageFormat;
}

}  // namespace

OfxStatus RenderAction(const HostSuites& suites, OfxImageEffectHandle effect, OfxPropertySetHandle inArgs) {
    const Properties args(*suites.properties, inArgs);
    if (!args.valid()) return kOfxStatErrBadHandle;
    const auto time = args.Double(kOfxPropTime);
    const auto windowCorners = args.Ints4(kOfxImageEffectPropRenderWindow);
    if (!time || !windowCorners) return kOfxStatErrValue;
    const OfxRectI window{(*windowCorners)[0], (*windowCorners)[1], (*windowCorners)[2], (*windowCorners)[3]};

    HeldImage sourceHold(*suites.effects);
    HeldImage outputHold(*suites.effects);
    OfxImageClipHandle sourceClip = nullptr;
    Images images;
    if (const OfxStatus status = FetchImages(suites, effect, *time, sourceHold, outputHold, sourceClip, images);
        status != kOfxStatOK) {
        return status;
    }
    // An empty window succeeds with nothing drawn, which keeps zero and negative sizes out of the
    // arithmetic below.
    if (window.x2 <= window.x1 || window.y2 <= window.y1) return kOfxStatOK;
    const HostImage& source = images.source;
    const HostImage& output = images.output;
    // Pixels are addressed straight from the window with no clipping, so it must lie within both
    // images.
    if (!Inside(window, source.bounds) || !Inside(window, output.bounds)) return kOfxStatFailed;

    RenderParams params;
    if (const OfxStatus status = ReadRenderParams(suites, effect, *time, params); status != kOfxStatOK) return status;
    const FrameTime frameTime = FrameTimeOfOfxTime(*time, FrameRate(suites, effect, sourceClip));

    const OfxDepth depth = source.depth;
    const std::int32_t width = source.Width();
    const std::int32_t height = source.Height();
    // Multiplied in 64 bits so that the check below can see a product too large for a 32-bit row
    // size; at 16 bytes a pixel the widest row allowed is 134217727 pixels.
    const std::int64_t rowBytes = static_cast<std::int64_t>(width) * RenderedBytesPerPixel(depth);
    if (rowBytes > 0x7FFFFFFF) return kOfxStatErrMemory;
    // Picture rows count from the top; the window's are top to bottom - 1.
    const std::int32_t top = source.bounds.y2 - window.y2;
    // With source bounds from y 0 to 1080 and a window from 100 to 200, top is 880 and the window
    // covers picture rows 880 to 979.
    const std::int32_t windowRows = window.y2 - window.y1;
    const std::int32_t windowColumns = window.x2 - window.x1;
    const std::int64_t windowOffset = (static_cast<std::int64_t>(window.x1) - source.bounds.x1) * RenderedBytesPerPixel(depth);

    // Every byte is written before it is read, so nothing is cleared.
    const auto picture = std::make_unique_for_overwrite<std::uint8_t[]>(static_cast<std::size_t>(rowBytes) *
                                                                         static_cast<std::size_t>(height));
    const PF_LayerDef input = RenderedFrame(picture.get(), width, height, static_cast<std::int32_t>(rowBytes), 0);

    // The whole source first: every row of the look may read any row of it.
    const OfxStatus read = RunInBands(suites.threads, height, [&](RowRange band) {
        // Host rows count upwards, so picture row 0 comes from y2 - 1.
        for (std::int32_t row = band.first; row < band.end; ++row) {
            ReadHostRow(depth, source.alpha, source.Pixel(source.bounds.x1, source.bounds.y2 - 1 - row),
                        picture.get() + row * rowBytes, width);
        }
        return kOfxStatOK;
    });
    // After a failed read the picture may hold uninitialised rows, so it must not be rendered
    // from.
    if (read != kOfxStatOK) return read;

    AbortState abort{suites.effects, effect};
    const OfxStatus written = RunInBands(suites.threads, windowRows, [&](RowRange band) {
        // A few rows at a time through a small buffer of the band's own,
        // which stays in the cache and is reused rather than mapped afresh.
        constexpr std::int32_t kChunkRows = 8;
        const auto chunk = std::make_unique_for_overwrite<std::uint8_t[]>(static_cast<std::size_t>(rowBytes) * kChunkRows);
        for (std::int32_t first = band.first; first < band.end; first += kChunkRows) {
            // The last chunk may be short: a band of 20 rows runs as 8, 8 and 4.
            const std::int32_t end = first + kChunkRows < band.end ? first + kChunkRows : band.end;
            // Rows are numbered by their place in the whole picture, so the chunk is presented as
            // beginning at row top + first.
            const PF_LayerDef result =
                RenderedFrame(chunk.get(), width, height, static_cast<std::int32_t>(rowBytes), top + first);
            // An error ends this band, but chunks it finished earlier are already in the output
            // image.
            if (RenderImageRows(RenderedKind(depth), params, frameTime, input, result, {top + first, top + end},
                                {&PollAbort, &abort}) != PF_Err_NONE) {
                return kOfxStatFailed;
            }
            for (std::int32_t row = first; row < end; ++row) {
                // The chunk holds full-width rows, so windowOffset skips to the window's first
                // column and windowColumns limits the copy. Window row 0 goes to y2 - 1, turning
                // the rows upwards again.
                WriteHostRow(depth, output.alpha, chunk.get() + (row - first) * rowBytes + windowOffset,
                             output.Pixel(window.x1, window.y2 - 1 - row), windowColumns);
            }
        }
        return kOfxStatOK;
    });
    return written;
}
