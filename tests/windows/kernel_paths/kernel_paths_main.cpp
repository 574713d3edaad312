// Which kernel path a processor gets, and whether each path it can run gives
// the plain rendering's bytes. Cross-built for Windows and run under Wine, it
// shows that the code inside VornelPlugin.aex (the same render library)
// chooses the widest path there and that its 256-bit and 512-bit code runs
// and computes exactly, also on frames that end or start at an inaccessible
// page (VirtualProtect under Wine); built natively, it tells the test which
// path to expect.
//
//   vornel_kernel_paths           compare every supported path, report the choice
//   vornel_kernel_paths --path    print the chosen path only
#include "tests/render/guarded_frame.h"
#include "tests/render/render_on_path.h"

#include "tests/hosts/frame_buffer.h"
#include "render/kernel_path.h"
#include "render/pixel_format_info.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    const KernelPath chosen = DetectKernelPath();
    if (argc == 2 && std::strcmp(argv[1], "--path") == 0) {
        std::printf("%s\n", KernelPathName(chosen));
        return 0;
    }
    std::printf("kernel path: %s\n", KernelPathName(chosen));

    RenderParams strong;  // every screen slider high, amount below 100 %
    strong.curvature = 100;
    strong.glow = 100;
    strong.colorBleed = 200;
    strong.ghost = 100;
    strong.tapeDamage = 100;
    strong.bottomBandHeight = 30;
    strong.amount = 55;
    const RenderParams looks[] = {RenderParams{}, strong};
    // Wider than a chunk of a row, so rows are converted in several chunks.
    const host::FrameShape shapes[] = {{61, 37, 0, false}, {13, 7, 24, true}, {5, 3, 0, false}, {203, 29, 8, false}};

    int failures = 0;
    int compared = 0;
    for (KernelPath path : kAllKernelPaths) {
        if (!KernelPathSupported(path)) {
            std::printf("%s: not supported here\n", KernelPathName(path));
            continue;
        }
        for (const PixelFormatInfo& format : kPixelFormats) {
            for (const host::FrameShape& shape : shapes) {
                for (const RenderParams& look : looks) {
                    host::FrameBuffer input(format.kind, shape);
                    input.FillPattern(7);
                    host::FrameBuffer expected(format.kind, shape);
                    RenderPlain(input, expected, look, 3.25, 78);
                    host::FrameBuffer output(format.kind, shape);
                    RenderOnPath(path, input, output, look, 3.25, 78);
                    ++compared;
                    if (output.PixelBytes() != expected.PixelBytes() || !output.OutsidePixelsUntouched()) {
                        ++failures;
                        std::printf("FAIL %s, %s, %dx%d: bytes differ from the plain rendering\n",
                                    KernelPathName(path), format.name, shape.width, shape.height);
                    }
                }
            }
        }
        // Widths 1 to 70, tight and odd rowbytes, rows down and up, the
        // frame's memory ending or starting at a guard page.
        for (const PixelFormatInfo& format : kPixelFormats) {
            for (std::int32_t width = 1; width <= 70; ++width) {
                host::FrameBuffer source(format.kind, width, 3);
                source.FillPattern(static_cast<std::uint32_t>(width));
                host::FrameBuffer expected(format.kind, width, 3);
                RenderPlain(source, expected, strong, 3.25, 78);
                for (std::int64_t rowbytes : {std::int64_t{1}, std::int64_t{-1}}) {
                    for (std::int64_t padding : {0, 3}) {
                        for (guarded::Against against : {guarded::Against::End, guarded::Against::Start}) {
                            const std::int64_t signedRowbytes = rowbytes * (width * format.bytesPerPixel + padding);
                            guarded::GuardedFrame input(format.kind, width, 3, signedRowbytes, against);
                            input.CopyPixelsFrom(source);
                            guarded::GuardedFrame output(format.kind, width, 3, signedRowbytes, against);
                            RenderLayersOnPath(path, format.kind, input.layer(), output.layer(), strong, 3.25, 78);
                            ++compared;
                            if (output.PixelBytes() != expected.PixelBytes()) {
                                ++failures;
                                std::printf("FAIL %s, %s, width %d, rowbytes %lld against a guard page: bytes differ\n",
                                            KernelPathName(path), format.name, width,
                                            static_cast<long long>(signedRowbytes));
                            }
                        }
                    }
                }
            }
        }
        std::printf("%s: compared\n", KernelPathName(path));
    }
    std::printf("%d frames compared, %d differ\n", compared, failures);
    return failures == 0 ? 0 : 1;
}
