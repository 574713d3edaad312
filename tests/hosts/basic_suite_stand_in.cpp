#include "tests/hosts/basic_suite_stand_in.h"

#include <atomic>
#include <cstring>

namespace host {

namespace {

thread_local BasicSuiteStandIn* tActive = nullptr;
std::atomic<int> gCallsWithNoneActive{0};

bool IsPixelFormatSuite(const char* name, A_long version) {
    return name != nullptr && std::strcmp(name, kPFPixelFormatSuite) == 0 &&
           version == kPFPixelFormatSuiteVersion1;
}

}  // namespace

BasicSuiteStandIn::BasicSuiteStandIn() {
    basic_.AcquireSuite = &BasicSuiteStandIn::AcquireSuite;
    basic_.ReleaseSuite = &BasicSuiteStandIn::ReleaseSuite;
    basic_.IsEqual = &UnexpectedWith<const char*, const char*>;
    basic_.AllocateBlock = &UnexpectedWith<std::size_t, void**>;
    basic_.FreeBlock = &UnexpectedWith<void*>;
    basic_.ReallocateBlock = &UnexpectedWith<void*, std::size_t, void**>;
    basic_.Undefined = &Unexpected;
    pixelFormatSuite_.AddSupportedPixelFormat = &BasicSuiteStandIn::AddSupportedPixelFormat;
    pixelFormatSuite_.ClearSupportedPixelFormats = &BasicSuiteStandIn::ClearSupportedPixelFormats;
    pixelFormatSuite_.NewWorldOfPixelFormat =
        &UnexpectedWith<PF_ProgPtr, A_u_long, A_u_long, PF_NewWorldFlags, PrPixelFormat, PF_EffectWorld*>;
    pixelFormatSuite_.DisposeWorld = &UnexpectedWith<PF_ProgPtr, PF_EffectWorld*>;
    pixelFormatSuite_.GetPixelFormat = &BasicSuiteStandIn::GetPixelFormat;
    pixelFormatSuite_.GetBlackForPixelFormat = &UnexpectedWith<PrPixelFormat, void*>;
    pixelFormatSuite_.GetWhiteForPixelFormat = &UnexpectedWith<PrPixelFormat, void*>;
    pixelFormatSuite_.ConvertColorToPixelFormattedData =
        &UnexpectedWith<PrPixelFormat, float, float, float, float, void*>;
}

PF_Err BasicSuiteStandIn::Unexpected() {
    if (BasicSuiteStandIn* self = Active()) ++self->unexpectedCalls_;
    return PF_Err_INTERNAL_STRUCT_DAMAGED;
}

BasicSuiteStandIn::Activation::Activation(BasicSuiteStandIn& standIn) : previous_(tActive) { tActive = &standIn; }

BasicSuiteStandIn::Activation::~Activation() { tActive = previous_; }

// Kept apart from the per-function plans, which Enter checks first: a FailCallAt for the same
// AcquireSuite call wins.
void BasicSuiteStandIn::FailAcquireFrom(int call, PF_Err code) {
    acquireFailure_ = PlannedFailure{call, false, {}, code};
}

// Calls are numbered from 0 for each function separately, so call 1 means the second one. Each
// function has one slot: a later plan, including one from ThrowFromCallAt, replaces the earlier.
void BasicSuiteStandIn::FailCallAt(SuiteFunction function, int call, PF_Err code) {
    failures_[Slot(function)] = PlannedFailure{call, false, {}, code};
}

void BasicSuiteStandIn::ThrowFromCallAt(SuiteFunction function, int call, ThrowKind kind, PF_Err code) {
    failures_[Slot(function)] = PlannedFailure{call, true, kind, code};
}

// Edits the live tables, so a caller already holding the suite pointer sees the null entry too.
// Nothing here puts the function back.
void BasicSuiteStandIn::LeaveOut(SuiteFunction function) {
    switch (function) {
        case SuiteFunction::AcquireSuite: basic_.AcquireSuite = nullptr; break;
        case SuiteFunction::ReleaseSuite: basic_.ReleaseSuite = nullptr; break;
        case SuiteFunction::ClearSupportedPixelFormats: pixelFormatSuite_.ClearSupportedPixelFormats = nullptr; break;
        case SuiteFunction::AddSupportedPixelFormat: pixelFormatSuite_.AddSupportedPixelFormat = nullptr; break;
        case SuiteFunction::GetPixelFormat: pixelFormatSuite_.GetPixelFormat = nullptr; break;
    }
}

// Successful lookups only, in call order and with repeats, going back no further than the last
// ClearRecord.
std::vector<PrPixelFormat> BasicSuiteStandIn::reportedFormats() const {
    std::vector<PrPixelFormat> formats;
    for (const SuiteEvent& event : events_) {
        if (event.function == SuiteFunction::GetPixelFormat && event.result == PF_Err_NONE) {
            formats.push_back(event.format);
        }
    }
    return formats;
}

// Planned failures, left-out functions and known frame formats survive. Call numbering restarts at
// 0, so a plan for call 0 applies again to the next call. The held count is zeroed as well:
// releasing a suite acquired before this counts as unmatched.
void BasicSuiteStandIn::ClearRecord() {
    events_.clear();
    callCounts_.fill(0);
    acquisitions_ = releases_ = held_ = unmatchedReleases_ = callsWhileNotHeld_ = unexpectedCalls_ = 0;
    declaredFormats_.clear();
}

// Frames are recognised by the address of their pixels, not by their contents or their world
// structure.
std::optional<PrPixelFormat> BasicSuiteStandIn::FormatOf(const void* pixels) const {
    if (const auto found = frameFormats_.find(pixels); found != frameFormats_.end()) return found->second;
    return std::nullopt;
}

int BasicSuiteStandIn::CallsWithNoneActive() { return gCallsWithNoneActive.load(); }

BasicSuiteStandIn* BasicSuiteStandIn::Active() {
    if (tActive == nullptr) ++gCallsWithNoneActive;
    return tActive;
}

// Common gate of the implemented callbacks. A result other than PF_Err_NONE means the call is
// already recorded and the callback must return it at once, without touching its outputs or the
// held count.
PF_Err BasicSuiteStandIn::Enter(SuiteFunction function) {
    const int call = callCounts_[Slot(function)]++;
    const PlannedFailure& failure = failures_[Slot(function)];
    if (failure.Hits(call)) {
        // Recorded before Strike, so the event is kept even when Strike leaves by an exception.
        events_.push_back(SuiteEvent{function, {}, 0, 0, nullptr, nullptr, failure.code});
        return failure.Strike();
    }
    if (function == SuiteFunction::AcquireSuite && acquireFailure_.HitsFrom(call)) {
        events_.push_back(SuiteEvent{function, {}, 0, 0, nullptr, nullptr, acquireFailure_.code});
        return acquireFailure_.Strike();
    }
    const bool usesPixelFormatSuite =
        function != SuiteFunction::AcquireSuite && function != SuiteFunction::ReleaseSuite;
    // Such a call is counted but still served, so the test can judge it afterwards. Calls with a
    // planned failure have returned above and don't count here.
    if (usesPixelFormatSuite && held_ == 0) ++callsWhileNotHeld_;
    return PF_Err_NONE;
}

SPErr BasicSuiteStandIn::AcquireSuite(const char* name, std::int32_t version, const void** suite) {
    BasicSuiteStandIn* self = Active();
    if (self == nullptr) return kSuiteNotFound;
    if (const PF_Err err = self->Enter(SuiteFunction::AcquireSuite)) return err;
    SuiteEvent event{SuiteFunction::AcquireSuite, name ? name : "", version, 0, nullptr, nullptr, PF_Err_NONE};
    // On a refusal the caller's suite pointer is left unwritten and nothing is counted as held.
    if (!IsPixelFormatSuite(name, version) || suite == nullptr) {
        event.result = kSuiteNotFound;
    } else {
        *suite = self->handBackNull_ ? nullptr : &self->pixelFormatSuite_;
        // Counted even when handBackNull_ made the pointer null: the call reported success, so the
        // caller still owes a release.
        ++self->acquisitions_;
        ++self->held_;
    }
    self->events_.push_back(event);
    return event.result;
}

SPErr BasicSuiteStandIn::ReleaseSuite(const char* name, std::int32_t version) {
    BasicSuiteStandIn* self = Active();
    if (self == nullptr) return kSuiteNotFound;
    if (const PF_Err err = self->Enter(SuiteFunction::ReleaseSuite)) return err;
    SuiteEvent event{SuiteFunction::ReleaseSuite, name ? name : "", version, 0, nullptr, nullptr, PF_Err_NONE};
    // Acquisitions are counted, not just flagged: after two acquires and one release the suite is
    // still held. A release with a wrong name, a wrong version or nothing held leaves held_
    // unchanged, so it can't go negative.
    if (IsPixelFormatSuite(name, version) && self->held_ > 0) {
        --self->held_;
        ++self->releases_;
    } else {
        ++self->unmatchedReleases_;
        event.result = kSuiteNotFound;
    }
    self->events_.push_back(event);
    return event.result;
}

PF_Err BasicSuiteStandIn::ClearSupportedPixelFormats(PF_ProgPtr effect_ref) {
    BasicSuiteStandIn* self = Active();
    if (self == nullptr) return PF_Err_INVALID_CALLBACK;
    if (const PF_Err err = self->Enter(SuiteFunction::ClearSupportedPixelFormats)) return err;
    // Drops only the declared list; the earlier declarations remain visible in events_.
    self->declaredFormats_.clear();
    self->events_.push_back(
        SuiteEvent{SuiteFunction::ClearSupportedPixelFormats, {}, 0, 0, nullptr, effect_ref, PF_Err_NONE});
    return PF_Err_NONE;
}

PF_Err BasicSuiteStandIn::AddSupportedPixelFormat(PF_ProgPtr effect_ref, PrPixelFormat format) {
    BasicSuiteStandIn* self = Active();
    if (self == nullptr) return PF_Err_INVALID_CALLBACK;
    if (const PF_Err err = self->Enter(SuiteFunction::AddSupportedPixelFormat)) return err;
    // Appended as given, so order and duplicates are preserved for the test to check.
    self->declaredFormats_.push_back(format);
    self->events_.push_back(
        SuiteEvent{SuiteFunction::AddSupportedPixelFormat, {}, 0, format, nullptr, effect_ref, PF_Err_NONE});
    return PF_Err_NONE;
}

PF_Err BasicSuiteStandIn::GetPixelFormat(PF_EffectWorld* world, PrPixelFormat* format) {
    BasicSuiteStandIn* self = Active();
    if (self == nullptr) return PF_Err_INVALID_CALLBACK;
    if (const PF_Err err = self->Enter(SuiteFunction::GetPixelFormat)) return err;
    SuiteEvent event{SuiteFunction::GetPixelFormat, {}, 0, 0, world ? world->data : nullptr, nullptr,
                     PF_Err_NONE};
    // A world the host never handed out has no format.
    event.result = PF_Err_BAD_CALLBACK_PARAM;
    // The error set above stands unless both pointers are given and the pixels are known;
    // otherwise the caller's format is not written.
    if (world != nullptr && format != nullptr) {
        if (const std::optional<PrPixelFormat> known = self->FormatOf(world->data)) {
            *format = *known;
            event.format = *known;
            event.result = PF_Err_NONE;
        }
    }
    // Failed lookups are recorded too, with the pixel address that was asked about, or null if
    // there was no world.
    self->events_.push_back(event);
    return event.result;
}

}  // namespace host
