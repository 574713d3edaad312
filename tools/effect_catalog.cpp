/*
 * Runs the effect's about command in a short-lived After Effects host, without starting a session,
 * and returns the message it leaves.
 */
#include "tools/effect_catalog.h"

#include "plugin/effect_main.h"
#include "tools/effect_session.h"
#include "tools/host/command_line_host.h"
#include "tools/tool_error.h"

#include <cstring>

namespace vornel {

std::string ReadAboutText() {
    host::CommandLineHost effect(host::HostApp::AfterEffects, &EffectMain);
    if (const PF_Err err = effect.About()) throw ToolError("the effect failed to describe itself: error " + DescribeEffectError(err));
    const auto& message = effect.out_data().return_msg;
    // strnlen keeps the read inside the buffer even if the message fills it without a terminating
    // null.
    return std::string(message, strnlen(message, sizeof message));
}

}  // namespace vornel
