// The host side of one effect instance: the PF_InData the effect receives, with
// callbacks that record what the effect does and can be told to fail.
#pragma once

#include "plugin/host_api.h"

#include <vector>

namespace host {

// After Effects' own application id; anything but 'PrMr' is treated as AE.
constexpr A_long kApplIdAfterEffects = 0x46585443;  // 'FXTC'

class HostSession {
public:
    HostSession();
    HostSession(const HostSession&) = delete;
    HostSession& operator=(const HostSession&) = delete;

    PF_InData& in_data() { return in_data_; }

    void SetTime(A_long currentTime, A_long timeStep, A_u_long timeScale);

    // The abort callback answers `code` from its `call`-th call on (0-based);
    // a render polls once per row, so this stops it at row `call`.
    void AbortFromCall(int call, PF_Err code);
    int abortCalls() const { return abortCalls_; }

    // add_param fails with `code` on its `call`-th call (0-based).
    void FailAddParamAt(int call, PF_Err code);
    int addParamCalls() const { return addParamCalls_; }
    // Copies of the records the effect added, in order; index 0 is the first
    // parameter after the input layer.
    const std::vector<PF_ParamDef>& addedParams() const { return addedParams_; }

private:
    static HostSession& From(PF_ProgPtr effect_ref);
    static PF_Err AddParam(PF_ProgPtr effect_ref, PF_ParamIndex index, PF_ParamDefPtr def);
    static PF_Err Abort(PF_ProgPtr effect_ref);

    PF_InData in_data_{};
    int abortFromCall_ = -1;
    PF_Err abortCode_ = PF_Err_NONE;
    int abortCalls_ = 0;
    int failAddParamAt_ = -1;
    PF_Err addParamCode_ = PF_Err_NONE;
    int addParamCalls_ = 0;
    std::vector<PF_ParamDef> addedParams_;
};

}  // namespace host
