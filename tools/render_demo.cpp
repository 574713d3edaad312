// Renders a built-in test frame through the effect's default look and writes
// it as a PNG: a quick way to see the effect without a host.
#include "host/frame_buffer.h"
#include "host/host_session.h"
#include "host/parameter_records.h"
#include "plugin/params_setup.h"
#include "render/render_frame.h"

#include <OpenImageIO/imageio.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

// Colour bars over a grey ramp, so colour bleed, noise and scanlines show.
void DrawTestFrame(host::FrameBuffer& frame) {
    // Stored 8-bit red, green and blue values of the seven bars, from left to right.
    static const double bars[7][3] = {{191, 191, 191}, {191, 191, 0}, {0, 191, 191}, {0, 191, 0},
                                      {191, 0, 191},   {191, 0, 0},   {0, 0, 191}};
    for (int y = 0; y < frame.height(); ++y) {
        for (int x = 0; x < frame.width(); ++x) {
            // The bars fill the upper two thirds: rows 0 to 359 of 540.
            if (y < frame.height() * 2 / 3) {
                // Integer division maps the columns to bars 0 to 6: at width 960, column 137 is
                // still bar 0, column 138 is bar 1 and column 959 gives 6713 / 960 = 6, so the
                // index stays inside the table.
                const double* c = bars[x * 7 / frame.width()];
                frame.SetStored(x, y, {c[0], c[1], c[2], 255});
            } else {
                // Dividing by width - 1 makes the last column reach exactly 255; the width must
                // therefore be above 1.
                const double grey = 255.0 * x / (frame.width() - 1);
                frame.SetStored(x, y, {grey, grey, grey, 255});
            }
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    const std::string path = argc > 1 ? argv[1] : "vornel-demo.png";
    constexpr int width = 960;
    constexpr int height = 540;

    host::HostSession session;
    PF_OutData out{};
    // Has to run before the records are built, since they are made from the parameters added to
    // the session.
    if (ParamsSetup(&session.in_data(), &out) != PF_Err_NONE) return 1;
    host::ParameterRecords params(session.addedParams());

    host::FrameBuffer input(PixelFormatKind::ARGB8, width, height);
    host::FrameBuffer output(PixelFormatKind::ARGB8, width, height);
    DrawTestFrame(input);
    params.SetInput(input.layer());
    const PF_Err err = RenderFrame<PixelFormatKind::ARGB8>(&session.in_data(), params.list(), &output.layer());
    if (err != PF_Err_NONE) {
        std::fprintf(stderr, "render failed with error %d\n", err);
        return 1;
    }

    // ARGB in the frame, RGBA in the file.
    std::vector<unsigned char> rgba(static_cast<std::size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const auto p = output.GetStored(x, y);
            // Rows are packed without padding: pixel (2, 1) starts at (960 + 2) * 4 = 3848.
            for (int c = 0; c < 4; ++c) rgba[(static_cast<std::size_t>(y) * width + x) * 4 + c] = static_cast<unsigned char>(p[c]);
        }
    }
    auto file = OIIO::ImageOutput::create(path);
    // The chain stops at the first step that fails. Closing is part of it, because an encoder may
    // write its last data then.
    if (!file || !file->open(path, OIIO::ImageSpec(width, height, 4, OIIO::TypeDesc::UINT8)) ||
        !file->write_image(OIIO::TypeDesc::UINT8, rgba.data()) || !file->close()) {
        std::fprintf(stderr, "cannot write %s: %s\n", path.c_str(), OIIO::geterror().c_str());
        return 1;
    }
    std::printf("%s\n", path.c_str());
    return 0;
}
