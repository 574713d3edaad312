#include "tools/stderr_capture.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <fcntl.h>
#include <unistd.h>

// Every sanitizer runtime (AddressSanitizer, UndefinedBehaviorSanitizer
// alone, the others) defines this; a build without one leaves it null.
extern "C" void __sanitizer_print_stack_trace() __attribute__((weak));

namespace vornel {

namespace {

bool SanitizerBuild() { return &__sanitizer_print_stack_trace != nullptr; }

}  // namespace

StderrCapture::StderrCapture() {
    if (SanitizerBuild()) return;
    const char* dir = std::getenv("TMPDIR");
    std::string pattern = std::string(dir && *dir ? dir : "/tmp") + "/vornel-stderr-XXXXXX";
    captured_ = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (captured_ < 0) return;  // nothing is kept back then
    ::unlink(pattern.c_str());
    std::fflush(stderr);
    saved_ = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
    if (saved_ < 0 || ::dup2(captured_, STDERR_FILENO) < 0) {
        if (saved_ >= 0) ::close(saved_);
        saved_ = -1;
        ::close(captured_);
        captured_ = -1;
    }
}

StderrCapture::~StderrCapture() {
    if (saved_ < 0) return;
    std::fflush(stderr);
    ::dup2(saved_, STDERR_FILENO);
    ::close(saved_);
    ::close(captured_);
}

}  // namespace vornel
