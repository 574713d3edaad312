// One instance of the effect inside the tool's host, set up as a host does
// it: global setup, parameter setup, the preset through the user-changed-param
// command, then slider values; afterwards one render command per frame. The
// host personality follows the pixel format: After Effects renders ARGB,
// Premiere Pro renders BGRA.
#pragma once

#include "plugin/param_index.h"
#include "tools/frame.h"
#include "tools/host/command_line_host.h"
#include "tools/value_parsing.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vornel {

struct EffectSettings {
    PixelFormatKind kind = PixelFormatKind::ARGB8;
    std::optional<A_long> preset;                        // popup value, 1-based
    std::vector<std::pair<ParamIndex, double>> sliders;  // applied after the preset
};

// "516 (bad callback parameter)": an effect result as a person reads it.
std::string DescribeEffectError(PF_Err err);

class EffectSession {
public:
    explicit EffectSession(const EffectSettings& settings);  // throws ToolError
    EffectSession(const EffectSession&) = delete;
    EffectSession& operator=(const EffectSession&) = delete;

    // Renders `input` (the settings' format) at host time `current`, `step`
    // and `scale` into `output`, made a frame of the same size and format; its
    // storage is kept when the size fits. The effect reads and writes the two
    // frames themselves.
    void RenderInto(const Frame& input, const HostTime& time, std::int64_t frameNumber, Frame& output);

private:
    PixelFormatKind kind_;
    host::CommandLineHost host_;
};

}  // namespace vornel
