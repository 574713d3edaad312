// The four pixel layouts the effect renders.
#pragma once

enum class PixelFormatKind {
    ARGB8,    // After Effects, 8 bits per channel
    ARGB16,   // After Effects, 16 bits per channel, full scale 32768
    BGRA8,    // Premiere Pro, 8 bits per channel
    BGRA32F,  // Premiere Pro, 32-bit float per channel
};
