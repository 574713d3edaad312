#include "tools/effect_session.h"

#include "plugin/effect_main.h"
#include "tools/tool_error.h"

#include <cstring>

namespace vornel {

std::string DescribeEffectError(PF_Err err) {
    const char* meaning = nullptr;
    switch (err) {
        case PF_Err_OUT_OF_MEMORY: meaning = "out of memory"; break;
        case PF_Err_INTERNAL_STRUCT_DAMAGED: meaning = "internal structure damaged"; break;
        case PF_Err_INVALID_CALLBACK: meaning = "invalid callback"; break;
        case PF_Err_BAD_CALLBACK_PARAM: meaning = "bad callback parameter"; break;
        default: break;
    }
    return std::to_string(err) + (meaning ? std::string(" (") + meaning + ")" : std::string());
}

EffectSession::EffectSession(const EffectSettings& settings)
    : kind_(settings.kind), host_(host::HostAppFor(settings.kind), &EffectMain) {
    if (const PF_Err err = host_.Start()) {
        throw ToolError("the effect failed to start: error " + DescribeEffectError(err));
    }
    if (settings.preset) {
        if (const PF_Err err = host_.ChoosePreset(*settings.preset)) {
            throw ToolError("the effect refused preset " + std::to_string(*settings.preset) + ": error " +
                            DescribeEffectError(err));
        }
    }
    for (const auto& [index, value] : settings.sliders) host_.params().SetSlider(index, value);
}

void EffectSession::PrepareBuffers(std::int32_t width, std::int32_t height) {
    if (input_ && input_->width() == width && input_->height() == height) return;
    // Tight buffers: rows follow each other without padding or guards, so a
    // frame's bytes go in and out with one copy.
    const host::FrameShape shape{width, height, 0, false, 0};
    input_ = std::make_unique<host::FrameBuffer>(kind_, shape);
    output_ = std::make_unique<host::FrameBuffer>(kind_, shape);
}

Frame EffectSession::Render(const Frame& input, const HostTime& time, std::int64_t frameNumber) {
    Frame output;
    RenderInto(input, time, frameNumber, output);
    return output;
}

void EffectSession::RenderInto(const Frame& input, const HostTime& time, std::int64_t frameNumber, Frame& output) {
    PrepareBuffers(input.width, input.height);
    if (!input.bytes.empty()) std::memcpy(input_->PixelAddress(0, 0), input.bytes.data(), input.bytes.size());
    host_.session().SetTime(time.current, time.step, time.scale);
    const PF_Err err = host_.Render(*input_, *output_);
    // The stand-in keeps a log of suite calls for tests; a long clip needs none.
    host_.suites().ClearRecord();
    if (err != PF_Err_NONE) {
        throw ToolError("the effect failed on frame " + std::to_string(frameNumber) + ": error " +
                        DescribeEffectError(err));
    }
    output.Reshape(kind_, input.width, input.height);
    if (!output.bytes.empty()) std::memcpy(output.bytes.data(), output_->PixelAddress(0, 0), output.bytes.size());
}

}  // namespace vornel
