// The per-row poll through which a render asks the host whether to stop.
#pragma once

#include "plugin/host_api.h"

// Records the host's answer in the driver's result code, so the driver can
// tell a finished frame from an interrupted one without looking at the kernel.
class AbortCheck {
public:
    AbortCheck(PF_Err& result, const PF_InData& in_data) : result_(result), in_data_(in_data) {}

    // The callback is present: the driver refuses a render without one.
    PF_Err operator()() const {
        result_ = in_data_.inter.abort(in_data_.effect_ref);
        return result_;
    }

private:
    PF_Err& result_;
    const PF_InData& in_data_;
};
