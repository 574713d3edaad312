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

// The lanes of v in the order A, B, C, D (each 0 to 3). GCC and clang name
// the same permutation differently.
template <int A, int B, int C, int D>
inline Float4 PermuteLanes(Float4 v) {
#if defined(__clang__)
    return __builtin_shufflevector(v, v, A, B, C, D);
#else
    using Mask = int __attribute__((vector_size(16)));
    return __builtin_shuffle(v, Mask{A, B, C, D});
#endif
}

inline Rgb ToRgb(Float4 v) { return {v[0], v[1], v[2]}; }
inline Float4 ToFloat4(const Rgb& c) { return Float4{c.r, c.g, c.b, 0.0f}; }

// A straight colour with its alpha, as the un-premultiplying sampler returns it.
struct Rgba {
    float r;
    float g;
    float b;
    float a;
};
