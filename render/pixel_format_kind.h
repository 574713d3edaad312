// The four pixel layouts the effect renders.
#pragma once

enum class PixelFormatKind {
    ARGB8,    // After Effects, 8 bits per channel
    ARGB16,   // After Effects, 16 bits per channel, full scale 32768
    BGRA8,    // Premiere Pro, 8 bits per channel
    BGRA32F,  // Premiere Pro, 32-bit float per channel
};

// A pixel format as a type, for code built once per format.
template <PixelFormatKind Kind>
struct PixelFormatTag {
    static constexpr PixelFormatKind kind = Kind;
};

// The one switch from a format known at run time to code built for it:
// calls `f(PixelFormatTag<Kind>{})` and returns true, or returns false for a
// value outside the four.
template <class F>
bool WithPixelFormat(PixelFormatKind kind, F&& f) {
    switch (kind) {
        case PixelFormatKind::ARGB8: f(PixelFormatTag<PixelFormatKind::ARGB8>{}); return true;
        case PixelFormatKind::ARGB16: f(PixelFormatTag<PixelFormatKind::ARGB16>{}); return true;
        case PixelFormatKind::BGRA8: f(PixelFormatTag<PixelFormatKind::BGRA8>{}); return true;
        case PixelFormatKind::BGRA32F: f(PixelFormatTag<PixelFormatKind::BGRA32F>{}); return true;
    }
    return false;
}
