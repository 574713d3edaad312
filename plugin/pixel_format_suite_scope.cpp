#include "plugin/pixel_format_suite_scope.h"

namespace {

// A failed release has no one to report to: what the host answers is ignored
// and what it throws is swallowed, so the code the caller returns or throws
// stands.
void ReleaseQuietly(SPBasicSuite& basic) {
    try {
        basic.ReleaseSuite(kPFPixelFormatSuite, kPFPixelFormatSuiteVersion1);
    } catch (...) {
    }
}

}  // namespace

PixelFormatSuiteScope::PixelFormatSuiteScope(const PF_InData& in_data) : basic_(in_data.pica_basicP) {
    // Both ends are checked before acquiring: a suite that could not be given
    // back must not be taken.
    if (basic_ == nullptr || basic_->AcquireSuite == nullptr || basic_->ReleaseSuite == nullptr) {
        throw PF_Err{PF_Err_INVALID_CALLBACK};
    }
    const void* acquired = nullptr;
    if (basic_->AcquireSuite(kPFPixelFormatSuite, kPFPixelFormatSuiteVersion1, &acquired) != 0) {
        throw PF_Err{PF_Err_INVALID_CALLBACK};
    }
    if (acquired == nullptr) {
        // The host counted an acquisition it could not honour; give it back so
        // its count stays balanced.
        ReleaseQuietly(*basic_);
        throw PF_Err{PF_Err_INVALID_CALLBACK};
    }
    suite_ = static_cast<const PF_PixelFormatSuite1*>(acquired);
}

// Runs while an exception may be unwinding, so nothing may leave it.
PixelFormatSuiteScope::~PixelFormatSuiteScope() { ReleaseQuietly(*basic_); }
