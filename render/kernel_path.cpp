#include "render/kernel_path.h"

#include <cpuid.h>

namespace {

// XCR0: the register state the operating system saves on a context switch.
// Vector instructions may not be used where their registers are not saved,
// even if the processor has them.
constexpr unsigned kSseAndAvxState = 0x6u;  // bits 1 (xmm) and 2 (upper ymm halves)
constexpr unsigned kAvx512State = 0xE0u;    // bits 5 (opmasks), 6 (upper zmm halves), 7 (zmm16-31)

unsigned SavedRegisterState() {
    unsigned int eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) == 0) return 0;
    if ((ecx & bit_OSXSAVE) == 0 || (ecx & bit_AVX) == 0) return 0;
    unsigned int xcr0Low = 0, xcr0High = 0;
    __asm__ volatile("xgetbv" : "=a"(xcr0Low), "=d"(xcr0High) : "c"(0));
    return xcr0Low;
}

// Leaf 7's EBX: the extended feature bits.
unsigned ExtendedFeatures() {
    if (__get_cpuid_max(0, nullptr) < 7) return 0;
    unsigned int eax = 0, ebx = 0, ecx = 0, edx = 0;
    __cpuid_count(7, 0, eax, ebx, ecx, edx);
    return ebx;
}

}  // namespace

KernelPath DetectKernelPath() {
    const unsigned state = SavedRegisterState();
    if ((state & kSseAndAvxState) != kSseAndAvxState) return KernelPath::SSE2;
    const unsigned features = ExtendedFeatures();
    constexpr unsigned kAvx512 = bit_AVX2 | bit_AVX512F | bit_AVX512BW | bit_AVX512DQ | bit_AVX512VL;
    if ((state & kAvx512State) == kAvx512State && (features & kAvx512) == kAvx512) return KernelPath::AVX512;
    return (features & bit_AVX2) != 0 ? KernelPath::AVX2 : KernelPath::SSE2;
}

bool KernelPathSupported(KernelPath path) {
    // The paths are numbered narrowest first.
    return static_cast<int>(path) <= static_cast<int>(DetectKernelPath());
}

const char* KernelPathName(KernelPath path) {
    switch (path) {
        case KernelPath::SSE2: return "sse2";
        case KernelPath::AVX2: return "avx2";
        case KernelPath::AVX512: return "avx512";
    }
    return "unknown";
}
