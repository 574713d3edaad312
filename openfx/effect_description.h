// What the host learns of the effect: the describe action (name, menu,
// contexts, pixel depths, threading) and the describe-in-context action (the
// two clips and the parameters, all from the one parameter table).
#pragma once

#include "openfx/host_suites.h"

OfxStatus DescribeEffect(const HostSuites& suites, OfxImageEffectHandle effect);
OfxStatus DescribeEffectInContext(const HostSuites& suites, OfxImageEffectHandle effect, OfxPropertySetHandle inArgs);
