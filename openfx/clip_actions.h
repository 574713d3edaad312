// What the effect asks of its clips: the whole source for any window (the
// curvature, jitter and bleed read anywhere in the picture), an output that
// keeps the source's premultiplication (the effect never changes alpha), and
// a new picture every frame even from a still (the noise moves).
#pragma once

#include "openfx/host_suites.h"

OfxStatus GetRegionsOfInterest(const HostSuites& suites, OfxImageEffectHandle effect, OfxPropertySetHandle inArgs,
                               OfxPropertySetHandle outArgs);
OfxStatus GetClipPreferences(const HostSuites& suites, OfxImageEffectHandle effect, OfxPropertySetHandle outArgs);
