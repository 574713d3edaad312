// The host's suites for one action. The property, image effect and
// parameter suites are required (a host without them is refused at load);
// the multithread suite is used where the host offers it.
#pragma once

#include "openfx/ofx_api.h"

#include <optional>

struct HostSuites {
    const OfxPropertySuiteV1* properties = nullptr;
    const OfxImageEffectSuiteV1* effects = nullptr;
    const OfxParameterSuiteV1* params = nullptr;
    const OfxMultiThreadSuiteV1* threads = nullptr;  // null: render on the calling thread
};

// Every required suite with every slot the plug-in calls, or nothing. A
// multithread suite without its two slots counts as absent.
std::optional<HostSuites> FetchHostSuites(const OfxHost* host);
