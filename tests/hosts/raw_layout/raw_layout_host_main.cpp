// Runs the raw layout host against the effect: on Windows against
// VornelPlugin.aex, loaded and looked up as a host does, elsewhere against the
// effect linked into this program.
//
//   vornel_raw_layout_host [VornelPlugin.aex] <output directory>
#include "tests/hosts/raw_layout/raw_layout_host.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <system_error>

#if defined(_WIN32)
#include <windows.h>
#else
// Declared from the loader's point of view, not from the plug-in's header.
extern "C" std::int32_t EffectMain(std::int32_t cmd, void* in_data, void* out_data, void** params, void* output,
                                   void* extra);
#endif

namespace {

// The result becomes the process exit code: 0 when each check passed, 1 when checks failed, 2 when
// the output directory could not be made and no check ran.
int Run(raw_layout::RawEffectMain effectMain, const std::string& outputDirectory) {
    std::error_code error;
    // A directory that already exists is no error here, so repeated runs can share one; missing
    // parents are created too.
    std::filesystem::create_directories(outputDirectory, error);
    if (error) {
        std::fprintf(stderr, "cannot create %s: %s\n", outputDirectory.c_str(), error.message().c_str());
        return 2;
    }
    // The count is printed but not returned, because many systems keep only the low 8 bits of an
    // exit code: 256 failures would read as 0, a pass.
    const int failures = raw_layout::RunRawLayoutHost(effectMain, outputDirectory);
    if (failures != 0) {
        std::fprintf(stderr, "%d check(s) failed\n", failures);
        return 1;
    }
    std::printf("all checks passed; frames written to %s\n", outputDirectory.c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    try {
#if defined(_WIN32)
        if (argc != 3) {
            std::fprintf(stderr, "usage: %s <VornelPlugin.aex> <output directory>\n", argv[0]);
            return 2;
        }
        const HMODULE module = LoadLibraryA(argv[1]);
        if (module == nullptr) {
            std::fprintf(stderr, "FAIL LoadLibrary(%s): Windows error %lu\n", argv[1], GetLastError());
            return 1;
        }
        // The lookup is by exact, case-sensitive export name, and nothing checks the signature
        // behind it.
        const FARPROC address = GetProcAddress(module, "EffectMain");
        if (address == nullptr) {
            std::fprintf(stderr, "FAIL GetProcAddress(EffectMain): Windows error %lu\n", GetLastError());
            return 1;
        }
        const auto effectMain =
            reinterpret_cast<raw_layout::RawEffectMain>(reinterpret_cast<void (*)()>(address));
        // effectMain points into the loaded module, so the result is kept and FreeLibrary comes
        // only after the last call through it.
        const int result = Run(effectMain, argv[2]);
        FreeLibrary(module);
        return result;
#else
        if (argc != 2) {
            // argc may be 0, and argv[0] is then null, hence the fixed name.
            std::fprintf(stderr, "usage: %s <output directory>\n", argc > 0 ? argv[0] : "vornel_raw_layout_host");
            return 2;
        }
        return Run(&EffectMain, argv[1]);
#endif
    } catch (const std::exception& e) {
        std::fprintf(stderr, "FAIL unexpected exception: %s\n", e.what());
        return 1;
    }
}
