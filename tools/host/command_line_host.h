// The host application the vornel command line runs the effect in. It drives
// the effect's entry point as After Effects or Premiere Pro does: global
// setup, parameter setup (keeping the records the effect adds), preset changes
// and one render command per frame, straight on the caller's frames. As
// Premiere Pro it offers the basic suite with version 1 of the "PF Pixel Format
// Suite", which answers the format of the frames of the render under way.
// Nothing is recorded and nothing fails on purpose: the test hosts with those
// live under tests/hosts/.
#pragma once

#include "plugin/host_api.h"
#include "render/pixel_format_kind.h"
#include "tools/host/host_app.h"
#include "tools/host/parameter_records.h"

#include <optional>
#include <vector>

namespace host {

class CommandLineHost {
public:
    // `effectMain` is the effect's entry point, &EffectMain of the linked effect.
    CommandLineHost(HostApp app, PF_EffectMainFunc effectMain);
    CommandLineHost(const CommandLineHost&) = delete;
    CommandLineHost& operator=(const CommandLineHost&) = delete;

    // What the last command wrote (the about text in return_msg).
    const PF_OutData& out_data() const { return out_data_; }

    PF_Err About();
    // Global setup, then parameter setup; the first error ends it.
    PF_Err Start();
    // Throws std::logic_error before a successful Start.
    ParameterRecords& params();
    // Sets the popup to `value` and reports the change, as the host does when
    // the user picks a preset.
    PF_Err ChoosePreset(A_long value);

    // The host's clock for the next render.
    void SetTime(A_long currentTime, A_long timeStep, A_u_long timeScale);
    // Renders `input` into `output`, both frames of `kind` and the same size.
    PF_Err Render(PixelFormatKind kind, const PF_LayerDef& input, PF_LayerDef& output);

private:
    PF_Err Send(PF_Cmd cmd, PF_ParamDef** params, PF_LayerDef* output, void* extra);

    static CommandLineHost& From(PF_ProgPtr effect_ref);
    static PF_Err AddParam(PF_ProgPtr effect_ref, PF_ParamIndex index, PF_ParamDefPtr def);
    static PF_Err Abort(PF_ProgPtr effect_ref);
    static SPErr AcquireSuite(const char* name, std::int32_t version, const void** suite);
    static SPErr ReleaseSuite(const char* name, std::int32_t version);
    static PF_Err ClearSupportedPixelFormats(PF_ProgPtr effect_ref);
    static PF_Err AddSupportedPixelFormat(PF_ProgPtr effect_ref, PrPixelFormat format);
    static PF_Err GetPixelFormat(PF_EffectWorld* world, PrPixelFormat* format);
    // Fills the slots of the services the effect has no use for.
    template <typename... Args>
    static PF_Err NotOffered(Args...) { return PF_Err_INTERNAL_STRUCT_DAMAGED; }

    PF_EffectMainFunc effectMain_;
    PF_InData in_data_{};
    PF_OutData out_data_{};
    SPBasicSuite basic_{};
    PF_PixelFormatSuite1 pixelFormatSuite_{};
    std::vector<PF_ParamDef> added_;
    std::optional<ParameterRecords> params_;
    // The frames of the render under way and their format, for GetPixelFormat.
    const void* inputPixels_ = nullptr;
    const void* outputPixels_ = nullptr;
    PrPixelFormat frameFormat_ = kUndeclaredFormat;
};

}  // namespace host
