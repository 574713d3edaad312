// The native half of the cross-platform comparison: sends the natively linked
// effect the same commands as the Windows test host sends VornelPlugin.aex,
// with the same checks, and writes the same rendered frames.
//
//   vornel_native_host <output directory>
#include "plugin/effect_main.h"
#include "plugin/plugin_data_entry.h"
#include "tests/hosts/checks/check_log.h"
#include "tests/hosts/checks/effect_commands.h"
#include "tests/hosts/checks/registration_checks.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <system_error>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output directory>\n", argc > 0 ? argv[0] : "vornel_native_host");
        return 2;
    }
    const std::string outputDirectory = argv[1];
    std::error_code error;
    std::filesystem::create_directories(outputDirectory, error);
    if (error) {
        std::fprintf(stderr, "cannot create %s: %s\n", outputDirectory.c_str(), error.message().c_str());
        return 2;
    }
    try {
        host_checks::CheckLog log;
        log.Step("PluginDataEntryFunction2");
        host_checks::CheckRegistration(&PluginDataEntryFunction2, log);
        host_checks::RunEffectCommands(&EffectMain, outputDirectory, log);
        if (log.failures() != 0) {
            std::fprintf(stderr, "%d check(s) failed\n", log.failures());
            return 1;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "FAIL unexpected exception: %s\n", e.what());
        return 1;
    }
    std::printf("all checks passed; frames written to %s\n", outputDirectory.c_str());
    return 0;
}
