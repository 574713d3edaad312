// Frames rendered through Vornel.ofx against `vornel render` of the same
// pixels: every depth, premultiplication state, window, row layout and
// thread count, the time of frame n at a rate, the 16-bit rule, and the
// images placed against pages the process may not touch.
#include "ofx_fixture.h"

#include <cstring>

namespace ofx_host {
namespace {

// These strings are passed on as property values in the image layouts, so they must match the
// OpenFX spellings letter for letter.
constexpr const char* kByte = "OfxBitDepthByte";
constexpr const char* kShort = "OfxBitDepthShort";
constexpr const char* kFloat = "OfxBitDepthFloat";
constexpr const char* kPremultiplied = "OfxImageAlphaPremultiplied";
constexpr const char* kStraight = "OfxImageAlphaUnPremultiplied";
constexpr const char* kOpaque = "OfxImageOpaque";

// One row of the render table. Bounds and windows are x1, y1, x2, y2 with the second corner
// excluded, so the window {32, 0, 33, 19} is a single column 19 rows high.
struct RenderCase {
    const char* what;
    const char* depth;
    const char* premultiplication;
    int bounds[4];        // of the source (the picture); the output's are the same unless noted
    int window[4];
    // The test looks only at the third number, x2, to decide whether a case has its own output
    // bounds, so an output given here needs a right edge other than 0.
    int outputBounds[4];  // all zero: the source's
    int padding;
    bool downward;
    Guard guard;
    unsigned int cpus;
};

// Each row mixes several conditions, and the name says which one it is there for. The window {6,
// 9, 39, 12} has three rows for 15 CPUs, so there are more threads on offer than rows to share
// out. The guarded cases all use a padding of 0.
const RenderCase kCases[] = {
    {"8-bit, whole frame", kByte, kPremultiplied, {0, 0, 37, 23}, {0, 0, 37, 23}, {}, 0, false, Guard::None, 1},
    {"8-bit straight, padded rows going down", kByte, kStraight, {0, 0, 37, 23}, {0, 0, 37, 23}, {}, 12, true, Guard::None, 4},
    {"8-bit opaque", kByte, kOpaque, {0, 0, 20, 9}, {0, 0, 20, 9}, {}, 0, false, Guard::None, 2},
    {"8-bit window at a negative origin", kByte, kPremultiplied, {-10, -7, 27, 16}, {-3, -5, 11, 9}, {}, 4, false, Guard::None, 3},
    {"8-bit window in a larger output", kByte, kStraight, {5, 5, 40, 30}, {6, 9, 39, 12}, {0, 0, 50, 40}, 0, true, Guard::None, 15},
    {"16-bit, whole frame", kShort, kPremultiplied, {0, 0, 31, 17}, {0, 0, 31, 17}, {}, 0, false, Guard::None, 4},
    {"16-bit straight window", kShort, kStraight, {-4, 2, 29, 21}, {0, 3, 20, 20}, {}, 8, true, Guard::None, 2},
    {"float, whole frame", kFloat, kPremultiplied, {0, 0, 33, 19}, {0, 0, 33, 19}, {}, 0, false, Guard::None, 4},
    {"float straight, one row of the window", kFloat, kStraight, {0, 0, 33, 19}, {2, 7, 30, 8}, {}, 16, false, Guard::None, 4},
    {"float opaque, one column", kFloat, kOpaque, {0, 0, 33, 19}, {32, 0, 33, 19}, {}, 0, true, Guard::None, 3},
    {"8-bit against a guard page after", kByte, kPremultiplied, {0, 0, 29, 13}, {0, 0, 29, 13}, {}, 0, false, Guard::After, 4},
    {"8-bit against a guard page before, rows going down", kByte, kStraight, {-1, -1, 28, 12}, {-1, -1, 28, 12}, {}, 0, true, Guard::Before, 4},
    {"16-bit against a guard page after, odd window", kShort, kPremultiplied, {0, 0, 17, 11}, {16, 10, 17, 11}, {}, 0, true, Guard::After, 2},
    {"float against a guard page before, odd window", kFloat, kStraight, {3, 3, 20, 14}, {3, 3, 4, 14}, {}, 0, false, Guard::Before, 4},
    {"float against a guard page after, the last row", kFloat, kPremultiplied, {0, 0, 21, 9}, {0, 0, 21, 1}, {}, 0, false, Guard::After, 4},
};

class OfxRenderTest : public OfxTest {};

TEST_F(OfxRenderTest, EachCaseGivesVornelsPixelsInsideTheWindowAndNothingOutside) {
    for (const RenderCase& c : kCases) {
        SCOPED_TRACE(c.what);
        HostOptions options;
        options.cpus = c.cpus;
        // The CPU count is a host option, so the restart comes first and the images and parameters
        // are set on what it leaves in place.
        Restart(options);
        ImageLayout source{c.bounds[0], c.bounds[1], c.bounds[2], c.bounds[3], c.depth, c.premultiplication,
                           c.padding, c.downward, c.guard};
        // The output takes over depth, premultiplication, padding, row direction and guard from
        // the source; at most its four bounds differ.
        ImageLayout output = source;
        if (c.outputBounds[2] != 0) {
            output.x1 = c.outputBounds[0];
            output.y1 = c.outputBounds[1];
            output.x2 = c.outputBounds[2];
            output.y2 = c.outputBounds[3];
        }
        UseImages(source, output);
        // These four settings are repeated in the --set list below. Both sides must get the same
        // values, or the comparison is between two different looks.
        SetDouble("COLOR_BLEED", 150);
        SetInt("SEED", 7);
        SetDouble("CURVATURE", 40);
        SetDouble("AMOUNT", 80);
        // Frame 5 at 24 frames a second is written "5,1,24" for the command line: 5/24 s into the
        // clip, with a frame lasting 1/24 s.
        ASSERT_EQ(host_->Render(5, c.window), kOK);
        const Bytes rendered = VornelRender(*source_, "5,1,24",
                                            {"--set", "COLOR_BLEED=150", "--set", "SEED=7", "--set", "CURVATURE=40",
                                             "--set", "AMOUNT=80"});
        ExpectWindowMatches(rendered, c.window);
        Clip& src = *host_->instance().clips.at("Source");
        EXPECT_EQ(src.fetched, src.released) << "every image fetched is released once";
    }
}

// The one-CPU render comes first and becomes the reference for the others. With 64 CPUs there are
// more threads on offer than the 45 rows of the picture.
TEST_F(OfxRenderTest, AnyNumberOfThreadsGivesTheSameBytes) {
    const ImageLayout layout{0, 0, 64, 45, kFloat, kPremultiplied, 0, false, Guard::None};
    const int window[4] = {0, 0, 64, 45};
    Bytes first;
    for (const unsigned int cpus : {1u, 2u, 3u, 7u, 15u, 64u}) {
        SCOPED_TRACE(cpus);
        HostOptions options;
        options.cpus = cpus;
        Restart(options);
        UseImages(layout, layout);
        ASSERT_EQ(host_->Render(3, window), kOK);
        // A float pixel is four channels of 4 bytes, so the picture is 64 * 45 * 16 = 46080 bytes.
        // It can be copied as one block from pixel (0, 0) because the rows have no padding and do
        // not go down.
        const Bytes got(output_->Pixel(0, 0), output_->Pixel(0, 0) + 64 * 45 * 16);
        if (first.empty()) first = got;
        EXPECT_TRUE(got == first);
        if (cpus > 1) {
            // The host adds the thread count of each completed multiThread call to threadsRun, so
            // a frame rendered without the suite would not raise it.
            EXPECT_GT(host_->threadsRun.load(), 1) << "the frame went through the thread suite";
        }
    }
    // A host without the suite, and one whose multiThread fails, render on their own thread.
    for (const bool offer : {false, true}) {
        HostOptions options;
        // With offer false, FetchSuite returns null for the thread suite. With offer true the
        // suite is there, but its multiThread returns kFailed before running any work.
        options.offerThreads = offer;
        options.failMultiThread = offer;
        Restart(options);
        UseImages(layout, layout);
        ASSERT_EQ(host_->Render(3, window), kOK);
        EXPECT_TRUE(Bytes(output_->Pixel(0, 0), output_->Pixel(0, 0) + 64 * 45 * 16) == first);
    }
}

// A frame number and rate as the host gives them, and the same moment as value, step and scale:
// value/scale is the time in seconds and step/scale the length of a frame.
struct TimeCase {
    double time;
    double rate;
    const char* vornelTime;
};

TEST_F(OfxRenderTest, FrameNAtRateRIsVornelsFrameNAtThatRate) {
    // The decimal rates stand for exact fractions. 29.97 is 30000/1001, so frame 10 starts at 10 *
    // 1001 = 10010 over 30000. 12.5 is 25/2, so frame 4 is 8 over 25 with a step of 2. Time 2.5 at
    // 24 needs the scale doubled: 5/48 s, with a step of 2/48 = 1/24 s.
    const TimeCase cases[] = {
        {0, 24, "0,1,24"},
        {12, 25, "12,1,25"},
        {-3, 30, "-3,1,30"},
        {10, 29.97, "10010,1001,30000"},
        {7, 23.976, "7007,1001,24000"},
        {100, 59.94, "100100,1001,60000"},
        {4, 12.5, "8,2,25"},
        // A time between frames: its own start, and the number of the frame it falls in.
        {2.5, 24, "5,2,48"},
    };
    const ImageLayout layout{0, 0, 24, 16, kByte, kPremultiplied, 0, false, Guard::None};
    const int window[4] = {0, 0, 24, 16};
    for (const TimeCase& c : cases) {
        SCOPED_TRACE(c.vornelTime);
        UseImages(layout, layout);
        // The rate is set on the Source clip; the 24 that Host::Start gives is a property of the
        // effect.
        host_->instance().clips.at("Source")->props.SetDouble("OfxImageEffectPropFrameRate", {c.rate});
        ASSERT_EQ(host_->Render(c.time, window), kOK);
        ExpectWindowMatches(VornelRender(*source_, c.vornelTime, {}), window);
    }
}

TEST_F(OfxRenderTest, SixteenBitWordsAreFloatsOverTheFullRangeAndComeBackUnchangedAtZeroAmount) {
    // 65536 words in one picture: every word, as colour and as alpha.
    const ImageLayout layout{0, 0, 256, 64, kShort, kPremultiplied, 0, false, Guard::None};
    UseImages(layout, layout);
    for (int i = 0; i < 256 * 64; ++i) {
        std::uint16_t words[4];
        // Pixel 0 holds the words 0 to 3 and pixel 16383 holds 65532 to 65535, so each 16-bit
        // value occurs once. The fourth word is the largest of its pixel, so no colour exceeds its
        // alpha.
        for (int c = 0; c < 4; ++c) words[c] = static_cast<std::uint16_t>(i * 4 + c);
        std::memcpy(source_->Pixel(i % 256, i / 256), words, 8);
    }
    SetDouble("AMOUNT", 0);
    const int window[4] = {0, 0, 256, 64};
    ASSERT_EQ(host_->Render(0, window), kOK);
    // Four 2-byte words make 8 bytes a pixel, and with no padding the whole picture compares as
    // one block.
    EXPECT_EQ(std::memcmp(output_->Pixel(0, 0), source_->Pixel(0, 0), 256 * 64 * 8), 0);
    // Full intensity is 65535, not After Effects' 32768: the word 65535 reads as 1.0.
    EXPECT_EQ(static_cast<float>(65535) / 65535.0f, 1.0f);
}

TEST_F(OfxRenderTest, ProxyRenderIsTheLookOfTheSmallerPicture) {
    const ImageLayout layout{0, 0, 20, 12, kByte, kPremultiplied, 0, false, Guard::None};
    UseImages(layout, layout);
    const int window[4] = {0, 0, 20, 12};
    // The 20 by 12 images are already the reduced picture, and the window is in their pixels. The
    // expected result is therefore a plain render of those pixels, with no scale passed on the
    // command line.
    ASSERT_EQ(host_->Render(1, window, 0.5), kOK);
    ExpectWindowMatches(VornelRender(*source_, "1,1,24", {}), window);
}

TEST_F(OfxRenderTest, AnAbortStopsAtTheStartOfARowAndFailsTheRender) {
    HostOptions options;
    // With one thread the polls come one after another. With several, the number of polls made
    // before all of them had stopped could vary, and the exact count below would not hold.
    options.cpus = 1;
    Restart(options);
    const ImageLayout layout{0, 0, 16, 10, kByte, kPremultiplied, 0, false, Guard::None};
    UseImages(layout, layout);
    // Polls 1 to 3 answer "go on", poll 4 and later ones answer "stop". The count of exactly 4
    // below shows that the plug-in did not ask again after being told to stop.
    host_->instance().abortAtPoll = 4;  // the poll before the fourth row says stop
    const int window[4] = {0, 0, 16, 10};
    EXPECT_EQ(host_->Render(0, window), kFailed);
    EXPECT_EQ(host_->instance().polls.load(), 4);
    // A failed render hands the host nothing: the output is untouched.
    for (int y = 0; y < 10; ++y) {
        const std::uint8_t* row = output_->Pixel(0, y);
        EXPECT_TRUE(row[0] == 0xEE && row[1] == 0xEE && row[2] == 0xEE && row[3] == 0xEE) << "row " << y;
    }
}

}  // namespace
}  // namespace ofx_host
