// RenderImageRows: a frame rendered band by band, in any order, gives the
// bytes of RenderImage, in every pixel format and on the zero-amount copy;
// rows outside a band are neither written nor polled for.
#include "render/pixel_format_info.h"
#include "render/render_image.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

constexpr int kWidth = 37;
constexpr int kHeight = 23;

// A tightly packed frame whose layer points into its own byte vector. A copy's layer would still
// point at the original's bytes, so pass frames by reference.
struct Frame {
    std::vector<std::uint8_t> bytes;
    PF_LayerDef layer{};
    Frame(int bytesPerPixel, std::uint8_t fill) : bytes(static_cast<std::size_t>(kWidth) * kHeight * bytesPerPixel, fill) {
        layer.data = bytes.data();
        layer.rowbytes = kWidth * bytesPerPixel;
        layer.width = kWidth;
        layer.height = kHeight;
    }
};

void FillInput(Frame& frame, PixelFormatKind kind) {
    // Multiplying by a large odd number and taking higher bits scatters the bytes without a random
    // source: byte 0 is 0 and byte 1 is 60. Every run gets the same input.
    for (std::size_t i = 0; i < frame.bytes.size(); ++i) frame.bytes[i] = static_cast<std::uint8_t>((i * 2654435761u) >> 23);
    if (kind == PixelFormatKind::BGRA32F) {
        // Scattered bytes would form arbitrary floats, NaN among them, so the float format gets a
        // ramp from 0 to 1.25 instead, still partly above 1.
        for (std::size_t i = 0; i < frame.bytes.size() / 4; ++i) {
            const float v = static_cast<float>(i % 251) / 200.0f;
            std::memcpy(&frame.bytes[i * 4], &v, 4);
        }
    }
}

struct Polls {
    int count = 0;
    // Static so that its address fits the hook's function pointer; the counter arrives as the
    // context.
    static PF_Err Poll(void* context) {
        ++static_cast<Polls*>(context)->count;
        return PF_Err_NONE;
    }
};

TEST(RenderImageRowsTest, BandsInAnyOrderGiveTheWholeFramesBytes) {
    for (const PixelFormatInfo& format : kPixelFormats) {
        for (const float amount : {100.0f, 0.0f}) {
            SCOPED_TRACE(std::string(format.name) + (amount == 0 ? " copy" : " render"));
            Frame input(format.bytesPerPixel, 0);
            FillInput(input, format.kind);
            RenderParams params;
            params.amount = amount;
            // Curvature makes output rows read from other input rows, so a band must see the whole
            // input and not just its own rows.
            params.curvature = 50;
            const FrameTime time{0.25, 6};
            Frame whole(format.bytesPerPixel, 0xEE);
            ASSERT_EQ(RenderImage(format.kind, params, time, input.layer, whole.layer, AbortHook{}), PF_Err_NONE);

            Frame banded(format.bytesPerPixel, 0xEE);
            // The ranges include their first row and exclude their last. Clipped to 23 rows they
            // cover each row once: 6 + 3 + 0 + 8 + 6 + 0. Among them are one that starts above the
            // frame, an empty one and one wholly below it.
            const RowRange bands[] = {{17, 23}, {-5, 3}, {3, 3}, {9, 17}, {3, 9}, {23, 99}};
            Polls polls;
            for (const RowRange band : bands) {
                ASSERT_EQ(RenderImageRows(format.kind, params, time, input.layer, banded.layer, band,
                                          {&Polls::Poll, &polls}),
                          PF_Err_NONE);
            }
            EXPECT_EQ(polls.count, kHeight) << "one poll per row of the frame, none for rows outside it";
            EXPECT_TRUE(banded.bytes == whole.bytes);

            // A band of one row must write row 10 alone; the other rows must still hold the fill.
            Frame one(format.bytesPerPixel, 0xEE);
            ASSERT_EQ(RenderImageRows(format.kind, params, time, input.layer, one.layer, {10, 11}, AbortHook{}),
                      PF_Err_NONE);
            const std::size_t row = static_cast<std::size_t>(kWidth) * format.bytesPerPixel;
            for (int y = 0; y < kHeight; ++y) {
                const bool written = std::memcmp(&one.bytes[y * row], &whole.bytes[y * row], row) == 0;
                const bool untouched = std::vector<std::uint8_t>(one.bytes.begin() + y * row, one.bytes.begin() + (y + 1) * row) ==
                                       std::vector<std::uint8_t>(row, 0xEE);
                EXPECT_TRUE(y == 10 ? written : untouched) << "row " << y;
            }
        }
    }
}

}  // namespace
