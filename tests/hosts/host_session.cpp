/*
 * Plays the host's side of the callbacks. The constructor fills the callback table, and effect_ref
 * carries the session's address, which From turns back into the session. AddParam and Abort count
 * the call first, then strike if a failure was planned for it, and otherwise answer normally.
 */
#include "tests/hosts/host_session.h"

namespace host {

HostSession::HostSession() {
    // The template arguments spell out each callback's signature after effect_ref. Filling these
    // slots means a stray call is counted instead of jumping through a null pointer.
    in_data_.inter.checkout_param = &Unexpected<PF_ParamIndex, A_long, A_long, A_u_long, PF_ParamDef*>;
    in_data_.inter.checkin_param = &Unexpected<PF_ParamDef*>;
    in_data_.inter.add_param = &HostSession::AddParam;
    in_data_.inter.abort = &HostSession::Abort;
    in_data_.inter.progress = &Unexpected<A_long, A_long>;
    in_data_.inter.register_ui = &Unexpected<PF_CustomUIInfo*>;
    // The effect hands effect_ref back in every callback; it leads to us.
    in_data_.effect_ref = reinterpret_cast<PF_ProgPtr>(this);
    in_data_.appl_id = PF_ApplId_AFTER_EFFECTS;
    // Time 0 with a step of 1 at a scale of 24, so one frame lasts 1/24 second.
    SetTime(0, 1, 24);
}

void HostSession::SetTime(A_long currentTime, A_long timeStep, A_u_long timeScale) {
    in_data_.current_time = currentTime;
    in_data_.time_step = timeStep;
    in_data_.time_scale = timeScale;
}

void HostSession::AbortFromCall(int call, PF_Err code) { abortFailure_ = PlannedFailure{call, false, {}, code}; }

void HostSession::ThrowFromAbortCall(int call, ThrowKind kind, PF_Err code) {
    abortFailure_ = PlannedFailure{call, true, kind, code};
}

void HostSession::FailAddParamAt(int call, PF_Err code) { addParamFailure_ = PlannedFailure{call, false, {}, code}; }

void HostSession::ThrowFromAddParamAt(int call, ThrowKind kind, PF_Err code) {
    addParamFailure_ = PlannedFailure{call, true, kind, code};
}

HostSession& HostSession::From(PF_ProgPtr effect_ref) {
    return *reinterpret_cast<HostSession*>(effect_ref);
}

PF_Err HostSession::AddParam(PF_ProgPtr effect_ref, PF_ParamIndex /*index*/, PF_ParamDefPtr def) {
    HostSession& self = From(effect_ref);
    // ClearAddedParams does not reset this counter, so after a setup with 39 calls the next setup
    // begins at call 39.
    const int call = self.addParamCalls_++;
    // Tested before the record is stored, so a failed call is counted but adds nothing.
    if (self.addParamFailure_.Hits(call)) return self.addParamFailure_.Strike();
    self.addedParams_.push_back(*def);
    return PF_Err_NONE;
}

PF_Err HostSession::Abort(PF_ProgPtr effect_ref) {
    HostSession& self = From(effect_ref);
    const int call = self.abortCalls_++;
    if (self.abortFailure_.HitsFrom(call)) return self.abortFailure_.Strike();
    return PF_Err_NONE;
}

}  // namespace host
