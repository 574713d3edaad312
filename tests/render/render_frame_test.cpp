/*
 * Drives the render command through a simulated host and checks the contract around the picture:
 * rejected buffers, the exact copy at zero amount, abort polling, repeatability, and output that
 * stays in range and inside its buffer. Tests build a fresh RenderSetup, change sliders or time,
 * render into a guarded frame buffer and compare bytes. Most rules are checked at amount 100 and
 * at 0, because the render and the copy must both keep them. The last test calls the core directly
 * and holds it to the driver's result.
 */
#include "render_fixture.h"

#include "render/render_image.h"
#include "render/render_params_snapshot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Must differ from PF_Err_NONE, which would not stop a render. The tests expect this very value
// back from the render, unchanged.
constexpr PF_Err kAbortCode = 1234;

// Repeats six pixels in reading order, so in a frame six wide column x holds entry x. They cover
// values beyond the unit range, NaN, both infinities, a negative alpha and an alpha of 5e-7 that
// is tiny but not zero.
void FillFloatExtremes(host::FrameBuffer& frame) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const std::array<double, 4> values[] = {{2.5, -0.5, 0.25, 1},  {nan, 0.5, inf, 1},
                                            {0.5, 0.5, 0.5, -0.25}, {3, 3, 3, 5e-7},
                                            {-inf, 0, 1, nan},      {0.2, 0.4, 0.6, 0.6}};
    int i = 0;
    // The 6 has to match the number of entries above.
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x) frame.SetStored(x, y, values[i++ % 6]);
}

}  // namespace

TEST(RenderFrame, RegisteredDefaultsMatchTheSnapshotDefaults) {
    RenderSetup setup;
    const RenderParams fromHost = ReadRenderParams(setup.params.list());
    // Default member values must equal the defaults the effect registers with the host; a change
    // to one needs the same change to the other. The byte comparison also covers fields added
    // later.
    const RenderParams defaults;
    EXPECT_EQ(std::memcmp(&fromHost, &defaults, sizeof defaults), 0);
}

TEST(RenderFrame, RejectsMissingOrMismatchedBuffersWithoutTouchingAnything) {
    struct Case {
        const char* name;
        int inWidth, inHeight, outWidth, outHeight;
        bool nullInput, nullOutput;
    };
    const Case cases[] = {
        {"input data null", 8, 4, 8, 4, true, false},
        {"output data null", 8, 4, 8, 4, false, true},
        {"width differs", 8, 4, 7, 4, false, false},
        {"height differs", 8, 4, 8, 5, false, false},
    };
    for (const Case& c : cases) {
        // Amount 0 takes the copy instead of the render, and both must refuse the buffers.
        for (double amount : {100.0, 0.0}) {
            RenderSetup setup;
            setup.params.SetSlider(AMOUNT, amount);
            host::FrameBuffer input(PixelFormatKind::ARGB8, c.inWidth, c.inHeight);
            host::FrameBuffer output(PixelFormatKind::ARGB8, c.outWidth, c.outHeight);
            input.FillPattern(1);
            output.FillPixelBytes(0x5A);
            const auto before = output.PixelBytes();
            setup.params.SetInput(input.layer());
            // Has to follow SetInput, which fills in the record that this line then spoils.
            if (c.nullInput) setup.params[INPUT].u.ld.data = nullptr;
            if (c.nullOutput) output.layer().data = nullptr;
            // Calls RenderFrame itself because setup.Render would set the input layer again and
            // undo the null pointer.
            const PF_Err err = RenderFrame<PixelFormatKind::ARGB8>(&setup.session.in_data(),
                                                                   setup.params.list(), &output.layer());
            EXPECT_EQ(err, PF_Err_BAD_CALLBACK_PARAM) << c.name;
            EXPECT_EQ(output.PixelBytes(), before) << c.name;
            EXPECT_TRUE(output.OutsidePixelsUntouched());
            // No polls means the buffers were refused before the first row began.
            EXPECT_EQ(setup.session.abortCalls(), 0) << c.name;
        }
    }
}

TEST(RenderFrame, ZeroAmountCopiesEveryFormatByteForByte) {
    struct Shape {
        int inPadding;
        bool inBottomUp;
        int outPadding;
        bool outBottomUp;
    };
    // Padding and row direction differ between input and output, so a single block copy of the
    // whole frame would not pass; rows have to be found through each layer's own layout.
    const Shape shapes[] = {{0, false, 0, false}, {12, false, 4, true}, {0, true, 20, false}};
    for (PixelFormatKind kind : kAllKinds) {
        for (const Shape& s : shapes) {
            // Negative zero equals zero, and 1e-50 is too small for a float and becomes zero when
            // narrowed, so all three must take the copy.
            for (double amount : {0.0, -0.0, 1e-50}) {
                RenderSetup setup;
                setup.params.SetSlider(AMOUNT, amount);
                host::FrameBuffer input(kind, host::FrameShape{9, 5, s.inPadding, s.inBottomUp});
                host::FrameBuffer output(kind, host::FrameShape{9, 5, s.outPadding, s.outBottomUp});
                if (kind == PixelFormatKind::BGRA32F) {
                    // The copy must keep NaN, infinities and values beyond the unit range bit for
                    // bit. Comparing bytes makes this testable, since NaN never equals itself as a
                    // number.
                    FillFloatExtremes(input);
                } else {
                    input.FillPattern(7);
                }
                ASSERT_EQ(setup.Render(kind, input, output), PF_Err_NONE) << KindName(kind);
                EXPECT_EQ(output.PixelBytes(), input.PixelBytes()) << KindName(kind) << " " << amount;
                EXPECT_TRUE(output.OutsidePixelsUntouched()) << KindName(kind);
                // One poll for each of the five rows, in the copy too.
                EXPECT_EQ(setup.session.abortCalls(), 5);
            }
        }
    }
}

TEST(RenderFrame, AbortStopsAtTheRequestedRow) {
    for (PixelFormatKind kind : kAllKinds) {
        for (double amount : {100.0, 0.0}) {
            RenderSetup reference;
            reference.params.SetSlider(AMOUNT, amount);
            host::FrameBuffer input(kind, 12, 9);
            input.FillPattern(3);
            host::FrameBuffer full(kind, 12, 9);
            // A complete render supplies the expected bytes for the rows finished before the stop.
            ASSERT_EQ(reference.Render(kind, input, full), PF_Err_NONE);

            for (int stopRow : {0, 5}) {
                RenderSetup setup;
                setup.params.SetSlider(AMOUNT, amount);
                // Calls count from 0 and the poll comes before its row is written. Stopping at 5
                // therefore means six calls, with rows 0 to 4 finished and rows 5 to 8 untouched.
                setup.session.AbortFromCall(stopRow, kAbortCode);
                host::FrameBuffer output(kind, 12, 9);
                output.FillPixelBytes(0x5A);
                // The fill is the same byte everywhere, so row 0 can stand for any unwritten row.
                const auto untouchedRow = output.RowBytes(0);
                EXPECT_EQ(setup.Render(kind, input, output), kAbortCode);
                EXPECT_EQ(setup.session.abortCalls(), stopRow + 1);
                for (int y = 0; y < 9; ++y) {
                    EXPECT_EQ(output.RowBytes(y), y < stopRow ? full.RowBytes(y) : untouchedRow)
                        << KindName(kind) << " amount " << amount << " row " << y;
                }
            }
        }
    }
}

// Only the height is zero here. With no rows there is nothing to poll for, and the result is
// success, not a refused buffer.
TEST(RenderFrame, EmptyFrameNeverPollsTheHost) {
    for (double amount : {100.0, 0.0}) {
        RenderSetup setup;
        setup.params.SetSlider(AMOUNT, amount);
        host::FrameBuffer input(PixelFormatKind::BGRA8, 16, 0);
        host::FrameBuffer output(PixelFormatKind::BGRA8, 16, 0);
        EXPECT_EQ(setup.Render(PixelFormatKind::BGRA8, input, output), PF_Err_NONE);
        EXPECT_EQ(setup.session.abortCalls(), 0);
    }
}

TEST(RenderFrame, SameFrameRendersIdenticallyAndTimeAnimatesIt) {
    for (PixelFormatKind kind : kAllKinds) {
        host::FrameBuffer input(kind, 40, 30);
        input.FillPattern(11);
        // Builds a new setup for each call, so equal bytes cannot come from state kept in the
        // session. Uses EXPECT because ASSERT cannot be used in a lambda that returns a value.
        auto render = [&](A_long currentTime) {
            RenderSetup setup;
            setup.session.SetTime(currentTime, 1, 24);
            host::FrameBuffer output(kind, 40, 30);
            EXPECT_EQ(setup.Render(kind, input, output), PF_Err_NONE);
            return output.PixelBytes();
        };
        const auto first = render(10);
        EXPECT_EQ(render(10), first) << KindName(kind);
        // One frame later the picture must differ, even with the default sliders.
        EXPECT_NE(render(11), first) << KindName(kind);
    }
}

TEST(RenderFrame, ArgbAndBgraGiveTheSameBytesInOtherPlaces) {
    host::FrameBuffer argbIn(PixelFormatKind::ARGB8, 33, 21);
    host::FrameBuffer bgraIn(PixelFormatKind::BGRA8, 33, 21);
    argbIn.FillPattern(5);
    // GetStored and SetStored use the same channel order for both formats, so this copies the
    // colours while the bytes land in different places.
    for (int y = 0; y < 21; ++y)
        for (int x = 0; x < 33; ++x) bgraIn.SetStored(x, y, argbIn.GetStored(x, y));
    RenderSetup setup;
    setup.params.SetSlider(TAPE_DAMAGE, 100);
    setup.params.SetSlider(BOTTOM_BAND_HEIGHT, 30);
    host::FrameBuffer argbOut(PixelFormatKind::ARGB8, 33, 21);
    host::FrameBuffer bgraOut(PixelFormatKind::BGRA8, 33, 21);
    ASSERT_EQ(setup.Render(PixelFormatKind::ARGB8, argbIn, argbOut), PF_Err_NONE);
    ASSERT_EQ(setup.Render(PixelFormatKind::BGRA8, bgraIn, bgraOut), PF_Err_NONE);
    for (int y = 0; y < 21; ++y)
        for (int x = 0; x < 33; ++x) ASSERT_EQ(argbOut.GetStored(x, y), bgraOut.GetStored(x, y)) << x << "," << y;
}

TEST(RenderFrame, NegativeAmountWritesTheClampedSource) {
    // An amount below zero reaches the kernel with mix 0: every pixel is the
    // source, clamped to the unit range.
    RenderSetup setup;
    // Minus one is not zero, so the exact copy is not taken.
    setup.params.SetSlider(AMOUNT, -1);
    host::FrameBuffer input(PixelFormatKind::BGRA32F, 6, 2);
    host::FrameBuffer output(PixelFormatKind::BGRA32F, 6, 2);
    FillFloatExtremes(input);
    ASSERT_EQ(setup.Render(PixelFormatKind::BGRA32F, input, output), PF_Err_NONE);
    // 2.5 comes down to 1 and -0.5 up to 0, while 0.25 is kept.
    EXPECT_EQ(output.GetStored(0, 0), (std::array<double, 4>{1, 0, 0.25, 1}));
    // NaN clamps to 1, as positive infinity does; the alpha of pixel 4 below shows the same.
    EXPECT_EQ(output.GetStored(1, 0), (std::array<double, 4>{1, 0.5, 1, 1}));
    // The negative alpha becomes 0 but the colours stay 0.5: channels are clamped separately and
    // not multiplied again.
    EXPECT_EQ(output.GetStored(2, 0), (std::array<double, 4>{0.5, 0.5, 0.5, 0}));
    EXPECT_EQ(output.GetStored(4, 0), (std::array<double, 4>{0, 0, 1, 1}));

    host::FrameBuffer bytesIn(PixelFormatKind::ARGB8, 16, 16);
    host::FrameBuffer bytesOut(PixelFormatKind::ARGB8, 16, 16);
    // The 256 pixels run through every byte value, so the trip to float and back must return each
    // one exactly.
    for (int i = 0; i < 256; ++i) bytesIn.SetStored(i % 16, i / 16, {double(i), double(255 - i), double(i), double(i)});
    ASSERT_EQ(setup.Render(PixelFormatKind::ARGB8, bytesIn, bytesOut), PF_Err_NONE);
    EXPECT_EQ(bytesOut.PixelBytes(), bytesIn.PixelBytes());
}

TEST(RenderFrame, StaysInsideItsBuffersWhateverTheParameters) {
    // Tight input buffers (no guard bytes) let AddressSanitizer catch any read
    // beyond the frame; the output's guards and padding catch stray writes.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const double extremes[] = {1e30, -1e30, nan, inf, -inf, 1e6, -1e6};
    // Single rows and columns leave no neighbour to blend with, so taps at the next pixel must be
    // held at the edge.
    const int sizes[][2] = {{1, 1}, {1, 7}, {7, 1}, {5, 4}};
    for (PixelFormatKind kind : kAllKinds) {
        for (const auto& size : sizes) {
            for (double value : extremes) {
                RenderSetup setup;
                for (int index = AMOUNT; index < PARAM_COUNT; ++index) {
                    // Amount keeps its default so that the effect really runs; a negative extreme
                    // would give mix 0 and skip the sampling.
                    if (setup.params[index].param_type == PF_Param_FLOAT_SLIDER && index != AMOUNT) {
                        setup.params.SetSlider(index, value);
                    }
                }
                // The smallest time divided by a step of -1 does not fit a 32-bit integer, so the
                // frame index must be worked out without that overflow.
                setup.session.SetTime(std::numeric_limits<A_long>::min(), -1, 1);
                host::FrameBuffer input(kind, host::FrameShape{size[0], size[1], 0, false, 0});
                host::FrameBuffer output(kind, host::FrameShape{size[0], size[1], 3, true});
                if (kind == PixelFormatKind::BGRA32F) FillFloatExtremes(input); else input.FillPattern(2);
                ASSERT_EQ(setup.Render(kind, input, output), PF_Err_NONE);
                EXPECT_TRUE(output.OutsidePixelsUntouched()) << KindName(kind);
                if (kind == PixelFormatKind::BGRA32F) {
                    for (int y = 0; y < size[1]; ++y)
                        for (int x = 0; x < size[0]; ++x)
                            for (double c : output.GetStored(x, y)) ASSERT_TRUE(c >= 0 && c <= 1) << c;
                }
            }
        }
    }
}

// The core's entry as the adapters without After Effects records call it.
TEST(RenderImage, RendersWhatTheDriverRendersAndStopsAtTheHooksFirstAnswer) {
    RenderSetup setup;
    host::FrameBuffer input(PixelFormatKind::BGRA8, 9, 5);
    input.FillPattern(3);
    host::FrameBuffer throughDriver(PixelFormatKind::BGRA8, 9, 5);
    // Time 7 at scale 24 with step 1 is 7/24 seconds and frame 7, the pair handed to RenderImage
    // below.
    setup.session.in_data().current_time = 7;
    setup.session.in_data().time_step = 1;
    setup.session.in_data().time_scale = 24;
    ASSERT_EQ(setup.Render(PixelFormatKind::BGRA8, input, throughDriver), PF_Err_NONE);

    host::FrameBuffer direct(PixelFormatKind::BGRA8, 9, 5);
    const RenderParams defaults;
    // The empty hook means nobody is asked about aborting. Default parameters suffice because the
    // driver's registered defaults are the same.
    EXPECT_EQ(RenderImage(PixelFormatKind::BGRA8, defaults, {7.0 / 24.0, 7}, input.layer(), direct.layer(), {}),
              PF_Err_NONE);
    EXPECT_EQ(direct.PixelBytes(), throughDriver.PixelBytes());

    struct Polls {
        int count = 0;
    } polls;
    // A lambda without captures converts to a plain function pointer, so the counter has to travel
    // through the context.
    const AbortHook stopAtThirdRow{[](void* context) -> PF_Err {
                                       return ++static_cast<Polls*>(context)->count == 3 ? kAbortCode : 0;
                                   },
                                   &polls};
    for (const float amount : {100.0f, 0.0f}) {
        polls.count = 0;
        RenderParams params;
        params.amount = amount;
        EXPECT_EQ(RenderImage(PixelFormatKind::BGRA8, params, {}, input.layer(), direct.layer(), stopAtThirdRow),
                  kAbortCode)
            << amount;
        // Exactly three polls: the first nonzero answer ends the render and the hook is not asked
        // again.
        EXPECT_EQ(polls.count, 3) << amount;
    }
    // 7 is none of the four kinds in kAllKinds. The kind is chosen at run time here, so an unknown
    // one must come back as an error.
    EXPECT_EQ(RenderImage(static_cast<PixelFormatKind>(7), defaults, {}, input.layer(), direct.layer(), {}),
              PF_Err_BAD_CALLBACK_PARAM);
}
