// Bounding of render values to [0, 1].
#pragma once

#include "render/colour.h"

// Upper bound first so that a NaN (which fails every comparison) becomes 1,
// then the lower bound. Both steps are written as comparisons on purpose:
// std::clamp or fmin/fmax would treat NaN differently.
inline float ClampUnit(float value) {
    value = value < 1.0f ? value : 1.0f;
    value = value > 0.0f ? value : 0.0f;
    return value;
}

// The same two steps on every lane.
inline Float4 ClampUnit(Float4 value) {
    value = value < 1.0f ? value : Float4{1.0f, 1.0f, 1.0f, 1.0f};
    value = value > 0.0f ? value : Float4{0.0f, 0.0f, 0.0f, 0.0f};
    return value;
}
