// The test host with the built bundle loaded and an instance created, test
// images wired to its two clips, and `vornel render` of the same pixels as
// the reference.
#pragma once

#include "ofx_test_host.h"
#include "test_image.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ofx_host {

using Bytes = std::vector<std::uint8_t>;

// `vornel render` of `source`'s pixels, turned into the effect's frame the
// way the interface's rules say (RGBA to BGRA, 16-bit words w/65535 as
// floats, straight colour premultiplied), rendered with --time and
// `settings`, as raw frames of the top row first.
Bytes VornelRender(const TestImage& source, const std::string& time, const std::vector<std::string>& settings);

// The host pixel that frame pixel `(column, row)` (row 0 at the top) of a
// vornel render becomes in an image of `layout`'s depth and premultiplication.
Bytes ExpectedHostPixel(const Bytes& rendered, int width, int column, int row, const ImageLayout& layout);

class OfxTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A host with other options, started again.
    void Restart(HostOptions options, const std::string& context = "OfxImageEffectContextFilter");

    // Source and output images for the next render.
    void UseImages(const ImageLayout& source, const ImageLayout& output);
    void SetDouble(const std::string& name, double value);
    void SetInt(const std::string& name, int value);

    // Every pixel of the output inside `window` is the vornel pixel, every
    // other byte of the output untouched.
    void ExpectWindowMatches(const Bytes& rendered, const int window[4]);

    std::unique_ptr<Host> host_;
    std::unique_ptr<TestImage> source_;
    std::unique_ptr<TestImage> output_;
};

std::string BundleBinary();

}  // namespace ofx_host
