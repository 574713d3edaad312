// The 28 slider values of a frame, read at its time through the host's
// parameter suite into the render snapshot, each as After Effects hands them
// (a 64-bit value rounded to the nearest float).
#pragma once

#include "openfx/host_suites.h"
#include "render/render_params.h"

OfxStatus ReadRenderParams(const HostSuites& suites, OfxImageEffectHandle effect, OfxTime time, RenderParams& params);
