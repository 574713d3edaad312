// The host side of one effect instance: the PF_InData the effect receives, with
// callbacks that record what the effect does and can be told to fail.
#pragma once

#include "plugin/host_api.h"
#include "tests/hosts/thrown_failure.h"

#include <vector>

namespace host {

class HostSession {
public:
    HostSession();
    HostSession(const HostSession&) = delete;
    HostSession& operator=(const HostSession&) = delete;

    PF_InData& in_data() { return in_data_; }

    void SetTime(A_long currentTime, A_long timeStep, A_u_long timeScale);
    void SetApplId(A_long applId) { in_data_.appl_id = applId; }
    void SetBasicSuite(SPBasicSuite* basicSuite) { in_data_.pica_basicP = basicSuite; }

    // The abort callback answers `code` from its `call`-th call on (0-based);
    // a render polls once per row, so this stops it at row `call`.
    void AbortFromCall(int call, PF_Err code);
    // The abort callback throws from its `call`-th call on; `code` is what an
    // error-code exception carries.
    void ThrowFromAbortCall(int call, ThrowKind kind, PF_Err code = PF_Err_NONE);
    int abortCalls() const { return abortCalls_; }

    // add_param fails with `code` on its `call`-th call (0-based).
    void FailAddParamAt(int call, PF_Err code);
    // add_param throws on its `call`-th call (0-based) and records nothing.
    void ThrowFromAddParamAt(int call, ThrowKind kind, PF_Err code = PF_Err_NONE);
    int addParamCalls() const { return addParamCalls_; }
    // Calls of the other interaction callbacks (checkout_param, checkin_param,
    // progress, register_ui), which the effect has no use for.
    int unexpectedCalls() const { return unexpectedCalls_; }
    // Copies of the records the effect added, in order; index 0 is the first
    // parameter after the input layer.
    const std::vector<PF_ParamDef>& addedParams() const { return addedParams_; }
    // Forgets the added records, before a new parameter setup.
    void ClearAddedParams() { addedParams_.clear(); }

private:
    static HostSession& From(PF_ProgPtr effect_ref);
    static PF_Err AddParam(PF_ProgPtr effect_ref, PF_ParamIndex index, PF_ParamDefPtr def);
    static PF_Err Abort(PF_ProgPtr effect_ref);
    template <typename... Args>
    static PF_Err Unexpected(PF_ProgPtr effect_ref, Args...) {
        ++From(effect_ref).unexpectedCalls_;
        return PF_Err_INTERNAL_STRUCT_DAMAGED;
    }

    PF_InData in_data_{};
    PlannedFailure abortFailure_;     // from its call on
    int abortCalls_ = 0;
    PlannedFailure addParamFailure_;  // at its call only
    int addParamCalls_ = 0;
    int unexpectedCalls_ = 0;
    std::vector<PF_ParamDef> addedParams_;
};

}  // namespace host
