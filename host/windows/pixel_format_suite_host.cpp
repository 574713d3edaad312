/*
 * Plays the host's side of the pixel format suite: hands out the suite, records each call and
 * answers format queries from a table. The callbacks are plain functions without a context
 * argument, so they find their object through a static pointer that the constructor sets and the
 * destructor clears.
 */
#include "host/windows/pixel_format_suite_host.h"

#include <cstring>
#include <stdexcept>

namespace winhost {

namespace {
// Any non-zero code tells the effect that the suite is not available.
constexpr A_long kSuiteNotFound = 0x21;
}  // namespace

PixelFormatSuiteHost* PixelFormatSuiteHost::active_ = nullptr;

// A second instance would take over the callbacks of the first, so it is refused; the first then
// stays active.
PixelFormatSuiteHost::PixelFormatSuiteHost() {
    if (active_ != nullptr) throw std::logic_error("only one pixel format suite host at a time");
    active_ = this;
    basic_.AcquireSuite = &AcquireSuite;
    basic_.ReleaseSuite = &ReleaseSuite;
    pixelFormatSuite_.ClearSupportedPixelFormats = &ClearSupportedPixelFormats;
    pixelFormatSuite_.AddSupportedPixelFormat = &AddSupportedPixelFormat;
    pixelFormatSuite_.GetPixelFormat = &GetPixelFormat;
}

PixelFormatSuiteHost::~PixelFormatSuiteHost() { active_ = nullptr; }

// Valid only while an instance exists, so the effect must not call a suite function after its
// destruction.
PixelFormatSuiteHost& PixelFormatSuiteHost::Active() { return *active_; }

A_long PixelFormatSuiteHost::AcquireSuite(const char* name, A_long version, const void** suite) {
    PixelFormatSuiteHost& self = Active();
    SuiteCall call{SuiteCall::What::Acquire};
    call.suiteName = name ? name : "(null)";
    call.version = version;
    self.calls_.push_back(call);
    // The call is already recorded here, so failed requests show up too; they leave held_ and
    // *suite unchanged.
    if (name == nullptr || suite == nullptr || std::strcmp(name, kPFPixelFormatSuite) != 0 ||
        version != kPFPixelFormatSuiteVersion1) {
        return kSuiteNotFound;
    }
    *suite = &self.pixelFormatSuite_;
    ++self.held_;
    return 0;
}

A_long PixelFormatSuiteHost::ReleaseSuite(const char* name, A_long version) {
    PixelFormatSuiteHost& self = Active();
    SuiteCall call{SuiteCall::What::Release};
    call.suiteName = name ? name : "(null)";
    call.version = version;
    self.calls_.push_back(call);
    // Counts down whatever the name; a wrong one shows in the recorded call.
    --self.held_;
    return 0;
}

PF_Err PixelFormatSuiteHost::ClearSupportedPixelFormats(PF_ProgPtr effect_ref) {
    SuiteCall call{SuiteCall::What::ClearFormats};
    call.effectRef = effect_ref;
    Active().calls_.push_back(call);
    return PF_Err_NONE;
}

PF_Err PixelFormatSuiteHost::AddSupportedPixelFormat(PF_ProgPtr effect_ref, PrPixelFormat format) {
    SuiteCall call{SuiteCall::What::AddFormat};
    call.effectRef = effect_ref;
    call.format = format;
    Active().calls_.push_back(call);
    return PF_Err_NONE;
}

PF_Err PixelFormatSuiteHost::GetPixelFormat(PF_EffectWorld* world, PrPixelFormat* format) {
    PixelFormatSuiteHost& self = Active();
    SuiteCall call{SuiteCall::What::GetFormat};
    call.world = world;
    self.calls_.push_back(call);
    const auto known = self.formats_.find(world);
    // A world not registered beforehand is an error, not a default format.
    if (format == nullptr || known == self.formats_.end()) return PF_Err_BAD_CALLBACK_PARAM;
    *format = known->second;
    return PF_Err_NONE;
}

}  // namespace winhost
