/*
 * Drives one effect instance through a host: the constructor starts it and applies the settings,
 * then each RenderInto sets the time and renders one frame. The pixel format fixed at construction
 * picks the host and shapes each output frame. Effect errors become ToolErrors worded by
 * DescribeEffectError.
 */
#include "tools/effect_session.h"

#include "plugin/effect_main.h"
#include "tools/tool_error.h"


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
    // A code without a known meaning is shown as its bare number.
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
    // Sliders come after the preset so that an explicit value overrides what the preset set.
    for (const auto& [index, value] : settings.sliders) host_.params().SetSlider(index, value);
}

void EffectSession::RenderInto(const Frame& input, const HostTime& time, std::int64_t frameNumber, Frame& output) {
    output.Reshape(kind_, input.width, input.height);
    // The effect only reads its input.
    const PF_LayerDef inputLayer = const_cast<Frame&>(input).Layer();
    // Taken after Reshape, which may replace the frame's storage.
    PF_LayerDef outputLayer = output.Layer();
    host_.SetTime(time.current, time.step, time.scale);
    if (const PF_Err err = host_.Render(kind_, inputLayer, outputLayer)) {
        throw ToolError("the effect failed on frame " + std::to_string(frameNumber) + ": error " +
                        DescribeEffectError(err));
    }
}

}  // namespace vornel
