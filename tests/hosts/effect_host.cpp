/*
 * Drives an effect one command at a time. Each command goes through Send, which lends the
 * session's in_data and the one shared out_data to the entry point. The parameter records exist
 * only after SetupParameters has succeeded, and parameter changes and renders depend on them.
 */
#include "tests/hosts/effect_host.h"

#include "plugin/param_index.h"

#include <stdexcept>

namespace host {

EffectHost::EffectHost(HostApp app, PF_EffectMainFunc effectMain) : app_(app), effectMain_(effectMain) {
    session_.SetApplId(app == HostApp::PremierePro ? PF_ApplId_PREMIERE : PF_ApplId_AFTER_EFFECTS);
    // After Effects has a basic suite too; the effect just never needs it there.
    session_.SetBasicSuite(suites_.basicSuite());
}

PF_Err EffectHost::Send(PF_Cmd cmd, PF_ParamDef** params, PF_LayerDef* output, void* extra) {
    // This object lives until the entry point has returned or thrown, so the activation spans the
    // whole command.
    const BasicSuiteStandIn::Activation active(suites_);
    return effectMain_(cmd, &session_.in_data(), &out_data_, params, output, extra);
}

PF_Err EffectHost::About() { return Send(PF_Cmd_ABOUT, nullptr, nullptr, nullptr); }

PF_Err EffectHost::GlobalSetup() { return Send(PF_Cmd_GLOBAL_SETUP, nullptr, nullptr, nullptr); }

PF_Err EffectHost::SetupParameters() {
    // Both are emptied first: old records would otherwise add to the new count, and a failed setup
    // must leave hasParameters() false.
    session_.ClearAddedParams();
    params_.reset();
    const PF_Err err = Send(PF_Cmd_PARAMS_SETUP, nullptr, nullptr, nullptr);
    if (err != PF_Err_NONE) return err;
    // A record count other than 39 throws std::invalid_argument: the effect
    // said it succeeded without registering its parameters.
    params_.emplace(session_.addedParams());
    return PF_Err_NONE;
}

PF_Err EffectHost::Start() {
    if (const PF_Err err = GlobalSetup()) return err;
    return SetupParameters();
}

ParameterRecords& EffectHost::params() {
    if (!params_) throw std::logic_error("the effect's parameters are not set up");
    return *params_;
}

PF_Err EffectHost::ChangeParameter(PF_ParamIndex index) {
    PF_UserChangedParamExtra extra{index};
    return Send(PF_Cmd_USER_CHANGED_PARAM, params().list(), nullptr, &extra);
}

PF_Err EffectHost::ChoosePreset(A_long value) {
    // The new value goes in before the command, so the effect finds it when told of the change.
    params().SetPopup(value);
    return ChangeParameter(PRESET);
}

PF_Err EffectHost::Render(FrameBuffer& input, FrameBuffer& output) {
    ParameterRecords& records = params();
    records.SetInput(input.layer());
    // Formats are registered by pixel address, so entries from an earlier render must not linger
    // for buffers that may be gone.
    suites_.ClearFrameFormats();
    if (app_ == HostApp::PremierePro) {
        suites_.SetFrameFormat(input.layer().data, PremiereFormatOf(input.kind()));
        suites_.SetFrameFormat(output.layer().data, PremiereFormatOf(output.kind()));
    }
    return Send(PF_Cmd_RENDER, records.list(), &output.layer(), nullptr);
}

}  // namespace host
