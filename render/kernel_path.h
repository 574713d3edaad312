// The vector widths the kernel is built for, and which of them the processor
// running it can execute. Detection reads the CPU's feature bits afresh on
// every call: it costs far less than one row and keeps no state.
#pragma once

enum class KernelPath {
    SSE2,    // 4 pixels per step; every x86-64 processor has it
    AVX2,    // 8 pixels per step
    AVX512,  // 16 pixels per step: AVX-512 F, BW, DQ and VL
};

// Narrowest first: each path's processor also runs the ones before it.
inline constexpr KernelPath kAllKernelPaths[] = {KernelPath::SSE2, KernelPath::AVX2, KernelPath::AVX512};

// The widest path this processor and its operating system support.
KernelPath DetectKernelPath();

bool KernelPathSupported(KernelPath path);

const char* KernelPathName(KernelPath path);  // "sse2", "avx2", "avx512"
