/*
 * Passes the effect's identity constants to the host's callback and returns its answer unchanged.
 */
#include "plugin/plugin_data_entry.h"

#include "plugin/effect_identity.h"

namespace {

// Changes only the pointer type and copies nothing, so the result lives as long as the text passed
// in.
const A_u_char* HostText(const char* text) { return reinterpret_cast<const A_u_char*>(text); }

}  // namespace

VORNEL_EXPORT PF_Err PluginDataEntryFunction2(PF_PluginDataPtr inPtr, PF_PluginDataCB2 callback,
                                              SPBasicSuite* /*basicSuite*/, const char* /*hostName*/,
                                              const char* /*hostVersion*/) {
    if (callback == nullptr) return PF_Err_INVALID_CALLBACK;
    // inPtr is handed on without being read.
    return callback(inPtr, HostText(kEffectName), HostText(kEffectMatchName), HostText(kEffectCategory),
                    HostText(kEffectEntryPointName), kEffectKind, kInterfaceMajorVersion,
                    kInterfaceMinorVersion, kRegistrationReservedInfo, HostText(""));
}
