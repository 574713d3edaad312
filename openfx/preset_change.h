// The instance-changed action: when the user picks a preset, the 27 sliders
// a preset writes (not AMOUNT) take that preset's values through the host's
// parameter suite, as After Effects' preset popup sets them. Any other change,
// and a change the plug-in or the host made itself, leaves everything alone,
// so a slider moved after a preset keeps its value.
#pragma once

#include "openfx/host_suites.h"

OfxStatus InstanceChanged(const HostSuites& suites, OfxImageEffectHandle effect, OfxPropertySetHandle inArgs);
