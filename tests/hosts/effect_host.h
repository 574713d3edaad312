// A host application for tests, running the effect the way After Effects or
// Premiere Pro does, every command through the effect's entry point: global
// setup, parameter setup (collecting the registered records), preset changes
// and renders of FrameBuffers. Tests reach its session and suites to plan
// failures and to see what the effect did.
#pragma once

#include "plugin/host_api.h"
#include "render/pixel_format_kind.h"
#include "tests/hosts/basic_suite_stand_in.h"
#include "tests/hosts/frame_buffer.h"
#include "tests/hosts/host_session.h"
#include "tools/host/host_app.h"
#include "tools/host/parameter_records.h"

#include <optional>

namespace host {

class EffectHost {
public:
    // `effectMain` is the effect's entry point: &EffectMain of a linked
    // effect, or what the loader found in a library.
    EffectHost(HostApp app, PF_EffectMainFunc effectMain);
    EffectHost(const EffectHost&) = delete;
    EffectHost& operator=(const EffectHost&) = delete;

    HostApp app() const { return app_; }
    HostSession& session() { return session_; }
    BasicSuiteStandIn& suites() { return suites_; }
    // The record every command fills; kept between commands and never cleared
    // by the host, so a test can fill it and see what a command changed.
    PF_OutData& out_data() { return out_data_; }

    // In_data carries no basic suite from now on.
    void RemoveBasicSuite() { session_.SetBasicSuite(nullptr); }

    // One command through the entry point, with the suites active.
    PF_Err Send(PF_Cmd cmd, PF_ParamDef** params, PF_LayerDef* output, void* extra);

    PF_Err About();
    PF_Err GlobalSetup();
    // On success params() holds the input layer and the 39 registered records.
    PF_Err SetupParameters();
    // Global setup, then parameter setup; the first error ends it.
    PF_Err Start();

    bool hasParameters() const { return params_.has_value(); }
    // Throws std::logic_error before a successful parameter setup.
    ParameterRecords& params();

    // PF_Cmd_USER_CHANGED_PARAM for the parameter at `index`.
    PF_Err ChangeParameter(PF_ParamIndex index);
    // Sets the popup to `value` and reports the change, as the host does when
    // the user picks a preset.
    PF_Err ChoosePreset(A_long value);

    // Renders `input` into `output`. In Premiere Pro the suite reports each
    // buffer's format from its kind.
    PF_Err Render(FrameBuffer& input, FrameBuffer& output);

private:
    HostApp app_;
    PF_EffectMainFunc effectMain_;
    HostSession session_;
    BasicSuiteStandIn suites_;
    PF_OutData out_data_{};
    std::optional<ParameterRecords> params_;
};

}  // namespace host
