// The built-in test card, used when no input is given: colour bars, a grey
// ramp, fine lines, a soft-edged transparent window and a box that travels
// across the bars from frame to frame, so a clip shows the animation.
#pragma once

#include "tools/frame_stream.h"

namespace vornel {

// Frame `number` of the card in straight colour, R, G, B, A floats per pixel.
std::vector<float> DrawTestCard(std::int32_t width, std::int32_t height, std::int64_t number);

class TestCardSource : public FrameSource {
public:
    TestCardSource(PixelFormatKind kind, std::int32_t width, std::int32_t height, std::int64_t frames,
                   std::int64_t firstNumber);
    bool Next(Frame& frame) override;
    std::optional<std::int64_t> FrameCount() const override { return frames_; }

private:
    PixelFormatKind kind_;
    std::int32_t width_;
    std::int32_t height_;
    std::int64_t frames_;
    std::int64_t firstNumber_;
    std::int64_t next_ = 0;
};

}  // namespace vornel
