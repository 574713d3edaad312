#include "plugin/effect_main.h"

#include "plugin/about_text.h"
#include "plugin/apply_preset.h"
#include "plugin/global_setup.h"
#include "plugin/param_index.h"
#include "plugin/params_setup.h"
#include "plugin/render_dispatch.h"
#include "render/render_frame.h"

#include <cstring>
#include <new>

namespace {

static_assert(sizeof kAboutText <= sizeof PF_OutData{}.return_msg);

// A record the command needs is missing: the host's call is malformed, and
// answering it would mean following a null pointer.
constexpr PF_Err kMissingRecord = PF_Err_BAD_CALLBACK_PARAM;

PF_Err DispatchCommand(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data, PF_ParamDef* params[],
                       PF_LayerDef* output, void* extra) {
    switch (cmd) {
        case PF_Cmd_ABOUT:
            if (out_data == nullptr) return kMissingRecord;
            std::memcpy(out_data->return_msg, kAboutText, sizeof kAboutText);
            return PF_Err_NONE;
        case PF_Cmd_GLOBAL_SETUP:
            if (in_data == nullptr || out_data == nullptr) return kMissingRecord;
            return GlobalSetup(in_data, out_data);
        case PF_Cmd_PARAMS_SETUP:
            if (in_data == nullptr || out_data == nullptr) return kMissingRecord;
            return ParamsSetup(in_data, out_data);
        case PF_Cmd_RENDER:
            // Refused before any suite is asked for; the driver relies on it.
            if (const PF_Err err = CheckRenderRecords(in_data, params, output)) return err;
            return RenderDispatch(in_data, params, output);
        case PF_Cmd_USER_CHANGED_PARAM: {
            // Only the popup is supervised; a change of any other parameter
            // needs nothing from us.
            const auto* changed = static_cast<const PF_UserChangedParamExtra*>(extra);
            if (changed == nullptr || changed->param_index != PRESET) return PF_Err_NONE;
            if (out_data == nullptr || !PresetRecordsPresent(params)) return kMissingRecord;
            ApplyPreset(params, out_data);
            return PF_Err_NONE;
        }
        default:
            return PF_Err_NONE;
    }
}

}  // namespace

VORNEL_EXPORT PF_Err EffectMain(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data, PF_ParamDef* params[],
                                PF_LayerDef* output, void* extra) {
    // No exception may reach the host. Suite holders below have released
    // what they held by the time a handler runs.
    try {
        return DispatchCommand(cmd, in_data, out_data, params, output, extra);
    } catch (const PF_Err err) {
        return err;
    } catch (const std::bad_alloc&) {
        return PF_Err_OUT_OF_MEMORY;
    } catch (...) {
        return PF_Err_INTERNAL_STRUCT_DAMAGED;
    }
}
