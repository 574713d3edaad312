// The per-row poll through which a render asks its host whether to stop.
#pragma once

#include "plugin/host_api.h"

// How a host answers "stop now?": `poll(context)` returns 0 to go on, or the
// code the render is to return. Every adapter brings its own, so the core
// knows no host's records.
struct AbortHook {
    PF_Err (*poll)(void* context) = nullptr;
    void* context = nullptr;
};

// After Effects and Premiere Pro: the abort callback of the render's in_data,
// which must be present.
inline AbortHook AbortHookOf(const PF_InData& in_data) {
    return {[](void* context) {
                const auto& data = *static_cast<const PF_InData*>(context);
                return data.inter.abort(data.effect_ref);
            },
            const_cast<PF_InData*>(&in_data)};
}

// Records the host's answer in the driver's result code, so the driver can
// tell a finished frame from an interrupted one without looking at the kernel.
class AbortCheck {
public:
    // A hook without a poll never stops the render.
    AbortCheck(PF_Err& result, AbortHook hook) : result_(result), hook_(hook) {}
    AbortCheck(PF_Err& result, const PF_InData& in_data) : AbortCheck(result, AbortHookOf(in_data)) {}

    PF_Err operator()() const {
        result_ = hook_.poll != nullptr ? hook_.poll(hook_.context) : PF_Err_NONE;
        return result_;
    }

private:
    PF_Err& result_;
    AbortHook hook_;
};
