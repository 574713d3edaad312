// The two functions an OpenFX host looks up in the binary, the plug-in
// record, and the main entry that runs each action behind an exception
// boundary. The host record handed to setHost is the only thing the binary
// keeps: the interface has no other way to reach the host.
#include "openfx/clip_actions.h"
#include "openfx/effect_description.h"
#include "openfx/host_suites.h"
#include "openfx/plugin_identity.h"
#include "openfx/preset_change.h"
#include "openfx/render_action.h"

#include <atomic>
#include <cstring>
#include <new>

#if defined(_WIN32)
#define VORNEL_OFX_EXPORT extern "C" __declspec(dllexport)
#else
#define VORNEL_OFX_EXPORT extern "C" __attribute__((visibility("default")))
#endif

namespace {

std::atomic<const OfxHost*> g_host{nullptr};

bool Is(const char* action, const char* name) { return std::strcmp(action, name) == 0; }

OfxStatus Dispatch(const char* action, const void* handle, OfxPropertySetHandle inArgs, OfxPropertySetHandle outArgs) {
    const auto suites = FetchHostSuites(g_host.load());
    if (!suites) return kOfxStatErrMissingHostFeature;
    if (Is(action, kOfxActionLoad) || Is(action, kOfxActionUnload)) return kOfxStatOK;

    auto* effect = static_cast<OfxImageEffectHandle>(const_cast<void*>(handle));
    if (effect == nullptr) return kOfxStatErrBadHandle;
    if (Is(action, kOfxActionDescribe)) return DescribeEffect(*suites, effect);
    if (Is(action, kOfxImageEffectActionDescribeInContext)) return DescribeEffectInContext(*suites, effect, inArgs);
    // Nothing is kept per instance.
    if (Is(action, kOfxActionCreateInstance) || Is(action, kOfxActionDestroyInstance)) return kOfxStatOK;
    if (Is(action, kOfxActionInstanceChanged)) return InstanceChanged(*suites, effect, inArgs);
    if (Is(action, kOfxImageEffectActionGetRegionsOfInterest)) {
        return GetRegionsOfInterest(*suites, effect, inArgs, outArgs);
    }
    if (Is(action, kOfxImageEffectActionGetClipPreferences)) return GetClipPreferences(*suites, effect, outArgs);
    if (Is(action, kOfxImageEffectActionRender)) return RenderAction(*suites, effect, inArgs);
    // Every other action, known or not, gets the host's default behaviour.
    return kOfxStatReplyDefault;
}

OfxStatus MainEntry(const char* action, const void* handle, OfxPropertySetHandle inArgs,
                    OfxPropertySetHandle outArgs) {
    if (action == nullptr) return kOfxStatErrValue;
    try {
        return Dispatch(action, handle, inArgs, outArgs);
    } catch (const std::bad_alloc&) {
        return kOfxStatErrMemory;
    } catch (...) {
        return kOfxStatFailed;
    }
}

void SetHost(OfxHost* host) { g_host.store(host); }

OfxPlugin g_plugin = {
    kOfxImageEffectPluginApi, kOfxImageEffectPluginApiVersion, kOfxPluginIdentifier, kOfxPluginVersionMajor,
    kOfxPluginVersionMinor,   &SetHost,                        &MainEntry,
};

}  // namespace

VORNEL_OFX_EXPORT int OfxGetNumberOfPlugins(void) { return 1; }

VORNEL_OFX_EXPORT OfxPlugin* OfxGetPlugin(int nth) { return nth == 0 ? &g_plugin : nullptr; }
