// The render action: the render window of the output image, from the whole
// source image, at the frame's time, in bands on the host's threads.
//
// The picture is the source image: its top row (the top of its bounds, as
// OpenFX counts rows from the bottom) is the look's row 0, whatever the sign
// of the host's row bytes. Only the render window is written; it must lie
// inside both images. A proxy render (render scale below 1) is the look of
// the smaller picture the host hands over, as `vornel render` gives it for
// an image of that size.
#pragma once

#include "openfx/host_suites.h"

OfxStatus RenderAction(const HostSuites& suites, OfxImageEffectHandle effect, OfxPropertySetHandle inArgs);
