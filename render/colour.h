// Small colour records passed between the render stages.
#pragma once

struct Rgb {
    float r;
    float g;
    float b;
};

// A straight colour with its alpha, as the un-premultiplying sampler returns it.
struct Rgba {
    float r;
    float g;
    float b;
    float a;
};
