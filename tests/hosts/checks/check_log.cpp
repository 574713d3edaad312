/*
 * Failures go to standard error and progress to standard output, each line flushed at once so that
 * it is already out if the effect brings the process down later.
 */
#include "tests/hosts/checks/check_log.h"

#include <cstdio>

namespace host_checks {

bool CheckLog::Check(bool ok, const std::string& what) {
    if (!ok) {
        ++failures_;
        std::fprintf(stderr, "FAIL %s\n", what.c_str());
        std::fflush(stderr);
    }
    return ok;
}

void CheckLog::Step(const std::string& what) const {
    std::printf("%s\n", what.c_str());
    std::fflush(stdout);
}

std::string CheckLog::Text(double value) {
    char text[40];
    // Nine significant digits tell apart two float values that differ only in their last bit.
    std::snprintf(text, sizeof text, "%.9g", value);
    return text;
}

std::string CheckLog::Text(const void* value) {
    char text[40];
    std::snprintf(text, sizeof text, "%p", value);
    return text;
}

std::string CheckLog::Hex(unsigned long long value) {
    char text[40];
    std::snprintf(text, sizeof text, "0x%llX", value);
    return text;
}

}  // namespace host_checks
