#include "render/kernel_path.h"

#include <cpuid.h>

namespace {

// AVX state (the upper halves of the ymm registers) must be saved by the
// operating system on a context switch, or the instructions may not be used
// even where the processor has them: XCR0 bits 1 (SSE) and 2 (AVX).
bool OperatingSystemSavesAvxState() {
    unsigned int eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) == 0) return false;
    if ((ecx & bit_OSXSAVE) == 0 || (ecx & bit_AVX) == 0) return false;
    unsigned int xcr0Low = 0, xcr0High = 0;
    __asm__ volatile("xgetbv" : "=a"(xcr0Low), "=d"(xcr0High) : "c"(0));
    return (xcr0Low & 0x6u) == 0x6u;
}

bool ProcessorHasAvx2() {
    if (__get_cpuid_max(0, nullptr) < 7) return false;
    unsigned int eax = 0, ebx = 0, ecx = 0, edx = 0;
    __cpuid_count(7, 0, eax, ebx, ecx, edx);
    return (ebx & bit_AVX2) != 0;
}

}  // namespace

KernelPath DetectKernelPath() {
    return OperatingSystemSavesAvxState() && ProcessorHasAvx2() ? KernelPath::AVX2 : KernelPath::SSE2;
}

bool KernelPathSupported(KernelPath path) {
    return path == KernelPath::SSE2 || DetectKernelPath() == KernelPath::AVX2;
}

const char* KernelPathName(KernelPath path) { return path == KernelPath::AVX2 ? "avx2" : "sse2"; }
