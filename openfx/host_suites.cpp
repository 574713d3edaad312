/*
 * Gathers the host's suites into a HostSuites and checks them before any other code calls through
 * them. Each suite is fetched by name and its slots are tested; a gap in a required suite refuses
 * the host, while a gap in the threading suite only drops that suite.
 */
#include "openfx/host_suites.h"

namespace {

// The cast is unchecked, so Suite must be the struct that belongs to `name` at version 1.
template <typename Suite>
const Suite* Fetch(const OfxHost& host, const char* name) {
    return static_cast<const Suite*>(host.fetchSuite(host.host, name, 1));
}

// The Complete overloads test only some slots, so a host may leave the rest null. Code that starts
// calling another slot must add it here first.
bool Complete(const OfxPropertySuiteV1& s) {
    return s.propSetString && s.propSetDouble && s.propSetInt && s.propSetStringN && s.propSetDoubleN &&
           s.propSetIntN && s.propGetPointer && s.propGetString && s.propGetDouble && s.propGetInt &&
           s.propGetDoubleN && s.propGetIntN && s.propGetDimension;
}

bool Complete(const OfxImageEffectSuiteV1& s) {
    return s.getPropertySet && s.getParamSet && s.clipDefine && s.clipGetHandle && s.clipGetPropertySet &&
           s.clipGetImage && s.clipReleaseImage && s.clipGetRegionOfDefinition && s.abort;
}

bool Complete(const OfxParameterSuiteV1& s) {
    return s.paramDefine && s.paramGetHandle && s.paramGetValueAtTime && s.paramSetValue;
}

}  // namespace

std::optional<HostSuites> FetchHostSuites(const OfxHost* host) {
    if (host == nullptr || host->fetchSuite == nullptr) return std::nullopt;
    HostSuites suites;
    suites.properties = Fetch<OfxPropertySuiteV1>(*host, kOfxPropertySuite);
    suites.effects = Fetch<OfxImageEffectSuiteV1>(*host, kOfxImageEffectSuite);
    suites.params = Fetch<OfxParameterSuiteV1>(*host, kOfxParameterSuite);
    // Each null test stands before its Complete call, which dereferences the suite.
    if (suites.properties == nullptr || !Complete(*suites.properties) || suites.effects == nullptr ||
        !Complete(*suites.effects) || suites.params == nullptr || !Complete(*suites.params)) {
        return std::nullopt;
    }
    suites.threads = Fetch<OfxMultiThreadSuiteV1>(*host, kOfxMultiThreadSuite);
    if (suites.threads != nullptr && (suites.threads->multiThread == nullptr || suites.threads->multiThreadNumCPUs == nullptr)) {
        suites.threads = nullptr;
    }
    return suites;
}
