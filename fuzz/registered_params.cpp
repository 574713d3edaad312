/*
 * Runs the effect's parameter setup on first use and keeps the resulting records for the rest of
 * the process.
 */
#include "fuzz/registered_params.h"

#include "fuzz/fuzz_check.h"
#include "plugin/effect_main.h"
#include "tests/hosts/host_session.h"

const std::vector<PF_ParamDef>& RegisteredParams() {
    static const std::vector<PF_ParamDef> registered = [] {
        host::HostSession session;
        PF_OutData out_data{};
        const PF_Err err = EffectMain(PF_Cmd_PARAMS_SETUP, &session.in_data(), &out_data, nullptr, nullptr, nullptr);
        FUZZ_CHECK(err == PF_Err_NONE && session.addedParams().size() == 39, "parameter setup of a good host");
        // Returned by value, so the records outlive the session, which ends with this lambda.
        return session.addedParams();
    }();
    return registered;
}
