/*
 * Produces reference pixels with the command line program and compares them with what the plug-in
 * wrote into the test host's output image. SetUp starts a host; a test then calls UseImages,
 * renders through host_, gets the reference from VornelRender and hands it to ExpectWindowMatches,
 * which converts it pixel by pixel with ExpectedHostPixel. Host images count y upwards while raw
 * frames start at the top, so rows are flipped on the way in and again on the way back. Restart
 * replaces the instance and its clips, so UseImages has to come after it.
 */
#include "ofx_fixture.h"

#include "tool_runner.h"

#include <cmath>
#include <cstring>

namespace ofx_host {

std::string BundleBinary() { return VORNEL_OFX_BINARY; }

namespace {

// Fills both images before a render, so that a byte the plug-in should have left alone shows up
// when it changes.
constexpr std::uint8_t kUntouched = 0xEE;

// Copies the bytes because a pixel inside a byte buffer need not be aligned for a float.
float Load(const std::uint8_t* p) {
    float v;
    std::memcpy(&v, p, 4);
    return v;
}
void Store(std::uint8_t* p, float v) { std::memcpy(p, &v, 4); }

}  // namespace

Bytes VornelRender(const TestImage& source, const std::string& time, const std::vector<std::string>& settings) {
    const ImageLayout& l = source.layout();
    const int w = source.Width();
    const int h = source.Height();
    const bool bytes = l.depth == "OfxBitDepthByte";
    const bool straight = l.premultiplication == "OfxImageAlphaUnPremultiplied";
    const int pixelBytes = bytes ? 4 : 16;
    // The cast comes first so that the product is computed in std::size_t and not in int.
    Bytes raw(static_cast<std::size_t>(w) * h * pixelBytes);
    for (int row = 0; row < h; ++row) {
        for (int x = 0; x < w; ++x) {
            // Frame row 0 is the host's highest line: with y1 = 0 and y2 = 8 it reads y = 7, and
            // row 7 reads y = 0.
            const std::uint8_t* p = source.Pixel(l.x1 + x, l.y2 - 1 - row);
            std::uint8_t* q = raw.data() + (static_cast<std::size_t>(row) * w + x) * pixelBytes;
            if (bytes) {
                const int a = p[3];
                // Straight colour is scaled by alpha: 200 at alpha 128 gives 25600 / 255 = 100.39,
                // stored as 100. Premultiplied colour is copied.
                for (int c = 0; c < 3; ++c) {
                    // round(c * a / 255), by hand
                    const int v = straight ? static_cast<int>(std::floor(p[c] * a / 255.0 + 0.5)) : p[c];
                    // Index 2 - c swaps red and blue: red (c = 0) lands in byte 2, blue in byte 0,
                    // and green stays in byte 1.
                    q[2 - c] = static_cast<std::uint8_t>(v);
                }
                q[3] = p[3];
            } else {
                float rgba[4];
                for (int c = 0; c < 4; ++c) {
                    if (l.depth == "OfxBitDepthShort") {
                        std::uint16_t word;
                        std::memcpy(&word, p + 2 * c, 2);
                        rgba[c] = static_cast<float>(word) / 65535.0f;
                    } else {
                        rgba[c] = Load(p + 4 * c);
                    }
                }
                for (int c = 0; c < 3; ++c) Store(q + 4 * (2 - c), straight ? rgba[c] * rgba[3] : rgba[c]);
                Store(q + 12, rgba[3]);
            }
        }
    }
    // The two dashes stand for standard input and output: the frame goes in through options.input
    // and comes back in run.out.
    std::vector<std::string> argv{tool_test::VornelPath(), "render", "-", "--raw",
                                  std::to_string(w) + "x" + std::to_string(h), "--format",
                                  bytes ? "bgra8" : "bgra32f", "--time", time, "-o", "-"};
    argv.insert(argv.end(), settings.begin(), settings.end());
    tool_test::RunOptions options;
    options.input = raw;
    const tool_test::RunResult run = tool_test::RunProgram(argv, options);
    // ASSERT_EQ can't be used in a function that returns a value, so a failure is recorded and the
    // output is returned as it is.
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out.size(), raw.size()) << run.err;
    return run.out;
}

// The reverse of the conversion in VornelRender, for one pixel. The column and row must lie within
// the frame, as neither is checked against it.
Bytes ExpectedHostPixel(const Bytes& rendered, int width, int column, int row, const ImageLayout& layout) {
    const bool straight = layout.premultiplication == "OfxImageAlphaUnPremultiplied";
    if (layout.depth == "OfxBitDepthByte") {
        const std::uint8_t* q = rendered.data() + (static_cast<std::size_t>(row) * width + column) * 4;
        const int a = q[3];
        Bytes out(4);
        // Undoing the premultiplication: 100 at alpha 128 gives 199.2, stored as 199; 200 at alpha
        // 128 would give 398 and is held at 255.
        for (int c = 0; c < 3; ++c) {
            const int v = q[2 - c];
            // round(v * 255 / a), at most 255, no colour without alpha; by hand
            out[c] = static_cast<std::uint8_t>(
                straight ? (a == 0 ? 0 : std::min(255, static_cast<int>(std::floor(v * 255.0 / a + 0.5)))) : v);
        }
        out[3] = q[3];
        return out;
    }
    const std::uint8_t* q = rendered.data() + (static_cast<std::size_t>(row) * width + column) * 16;
    float rgba[4];
    const float a = Load(q + 12);
    for (int c = 0; c < 3; ++c) {
        const float v = Load(q + 4 * (2 - c));
        // Zero alpha gives black instead of a division by zero. Float results are not limited to
        // 1, unlike those of the integer depths.
        rgba[c] = straight ? (a > 0 ? v / a : 0.0f) : v;
    }
    rgba[3] = a;
    if (layout.depth == "OfxBitDepthFloat") {
        Bytes out(16);
        for (int c = 0; c < 4; ++c) Store(out.data() + 4 * c, rgba[c]);
        return out;
    }
    Bytes out(8);
    for (int c = 0; c < 4; ++c) {
        // Limited first because the word can't hold values outside 0 to 65535: 1.2 becomes 65535,
        // and 0.5 becomes 32768 after rounding.
        const float v = rgba[c] < 0 ? 0.0f : rgba[c] > 1 ? 1.0f : rgba[c];
        const auto word = static_cast<std::uint16_t>(static_cast<int>(v * 65535.0f + 0.5f));
        std::memcpy(out.data() + 2 * c, &word, 2);
    }
    return out;
}

void OfxTest::SetUp() { Restart(HostOptions{}); }

void OfxTest::TearDown() {
    if (host_) {
        EXPECT_EQ(host_->Finish(), kOK);
    }
}

void OfxTest::Restart(HostOptions options, const std::string& context) {
    if (host_) host_->Finish();
    // Without the reset, the assignment would construct the new host while the old one still
    // exists.
    host_.reset();
    host_ = std::make_unique<Host>(options);
    ASSERT_TRUE(host_->Open(BundleBinary())) << host_->error();
    ASSERT_EQ(host_->Start(context), kOK);
}

void OfxTest::UseImages(const ImageLayout& source, const ImageLayout& output) {
    source_ = std::make_unique<TestImage>(source);
    output_ = std::make_unique<TestImage>(output);
    // The fill must come before the pattern, which it would otherwise erase.
    source_->FillAll(kUntouched);
    FillPattern(*source_, 0);
    output_->FillAll(kUntouched);
    Effect& effect = host_->instance();
    Clip& src = *effect.clips.at("Source");
    Clip& out = *effect.clips.at("Output");
    // The callbacks read the members at the time of the fetch, so they follow source_ and output_
    // when these are replaced.
    src.fetch = [this] { return &source_->props; };
    out.fetch = [this] { return &output_->props; };
    src.props.SetString("OfxImageEffectPropPreMultiplication", {source.premultiplication});
    src.props.SetDouble("OfxImageEffectPropFrameRate", {24.0});
    const double rod[4] = {static_cast<double>(source.x1), static_cast<double>(source.y1),
                           static_cast<double>(source.x2), static_cast<double>(source.y2)};
    std::memcpy(src.rod, rod, sizeof rod);
}

// Writes the value straight into the instance and sends no action, unlike a change made through
// UserSetsDouble.
void OfxTest::SetDouble(const std::string& name, double value) {
    Param* p = host_->instance().params.Find(name);
    ASSERT_NE(p, nullptr) << name;
    p->doubleValue = value;
}

void OfxTest::SetInt(const std::string& name, int value) {
    Param* p = host_->instance().params.Find(name);
    ASSERT_NE(p, nullptr) << name;
    p->intValue = value;
}

// The window is x1, y1, x2, y2 with the last two exclusive. It must lie inside the source's
// bounds, because `rendered` is indexed by source position.
void OfxTest::ExpectWindowMatches(const Bytes& rendered, const int window[4]) {
    const ImageLayout& in = source_->layout();
    const ImageLayout& out = output_->layout();
    const int pixelBytes = output_->PixelBytes();
    int mismatches = 0;
    // Both loops stop after five differences, so a wholly wrong image doesn't flood the log.
    for (int y = out.y1; y < out.y2 && mismatches < 5; ++y) {
        for (int x = out.x1; x < out.x2 && mismatches < 5; ++x) {
            const std::uint8_t* got = output_->Pixel(x, y);
            const bool inside = x >= window[0] && x < window[2] && y >= window[1] && y < window[3];
            Bytes expected(static_cast<std::size_t>(pixelBytes), kUntouched);
            if (inside) expected = ExpectedHostPixel(rendered, source_->Width(), x - in.x1, in.y2 - 1 - y, out);
            if (std::memcmp(got, expected.data(), expected.size()) != 0) {
                ADD_FAILURE() << "pixel (" << x << ", " << y << ") " << (inside ? "inside" : "outside")
                              << " the window differs";
                ++mismatches;
            }
        }
    }
    EXPECT_TRUE(output_->PaddingHolds(kUntouched)) << "a byte of the row padding was written";
}

}  // namespace ofx_host
