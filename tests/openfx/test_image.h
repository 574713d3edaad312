// Images as a host lays them out for a clip: bounds anywhere (negative
// origins too), rows going up in memory (positive row bytes) or down
// (negative), padded rows, and the pixels placed right after or right
// before a page the process cannot touch, so a read or write one byte
// outside the image faults even where AddressSanitizer would not see it
// (vector gathers).
#pragma once

#include "ofx_test_host.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ofx_host {

enum class Guard { None, Before, After };

struct ImageLayout {
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    std::string depth = "OfxBitDepthByte";
    std::string premultiplication = "OfxImageAlphaPremultiplied";
    int padding = 0;         // bytes after each row's pixels
    bool downward = false;   // the top row first in memory: negative row bytes
    Guard guard = Guard::None;
};

int BytesPerChannel(const std::string& depth);

class TestImage {
public:
    explicit TestImage(const ImageLayout& layout);
    ~TestImage();
    TestImage(const TestImage&) = delete;
    TestImage& operator=(const TestImage&) = delete;

    const ImageLayout& layout() const { return layout_; }
    int Width() const { return layout_.x2 - layout_.x1; }
    int Height() const { return layout_.y2 - layout_.y1; }
    int PixelBytes() const { return 4 * BytesPerChannel(layout_.depth); }
    // Pixel (x, y) in the host's coordinates (y up).
    std::uint8_t* Pixel(int x, int y) const;
    // Every byte, pixels and padding, set to `value`.
    void FillAll(std::uint8_t value);
    // Whether every padding byte still holds `value`.
    bool PaddingHolds(std::uint8_t value) const;

    PropertySet props;  // what clipGetImage hands out

private:
    ImageLayout layout_;
    std::int64_t stride_ = 0;
    std::uint8_t* base_ = nullptr;  // the lowest byte of the image's rows
    std::int64_t size_ = 0;
    void* mapping_ = nullptr;
    std::size_t mappingSize_ = 0;
    std::vector<std::uint8_t> plain_;
};

// Host pixels of a test picture: every channel value occurs, alpha from 0 to
// full, floats also below 0 and above 1 where the depth allows.
void FillPattern(TestImage& image, int variant);

}  // namespace ofx_host
