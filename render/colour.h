// Small colour records passed between the render stages.
#pragma once

struct Rgb {
    float r;
    float g;
    float b;
};

// Four single-precision lanes for channel-wise arithmetic: each lane is
// computed exactly as its scalar expression would be (IEEE operations lane by
// lane, no contraction), so this changes speed, not values.
using Float4 = float __attribute__((vector_size(16)));

inline Rgb ToRgb(Float4 v) { return {v[0], v[1], v[2]}; }
inline Float4 ToFloat4(const Rgb& c) { return Float4{c.r, c.g, c.b, 0.0f}; }

// A straight colour with its alpha, as the un-premultiplying sampler returns it.
struct Rgba {
    float r;
    float g;
    float b;
    float a;
};
