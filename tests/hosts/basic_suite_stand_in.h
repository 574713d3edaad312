// The host's basic suite as Premiere Pro offers it: it hands out version 1 of
// the "PF Pixel Format Suite", counts every acquisition and release, records
// the formats the effect declares and answers each frame's format. Tests can
// make any of its functions fail or throw.
//
// The suite functions carry no context, so they reach the stand-in through the
// one that is active on the calling thread: the host activates its stand-in
// around every command it sends (see Activation). A call with no stand-in
// active is answered with an error and counted in CallsWithNoneActive().
#pragma once

#include "plugin/host_api.h"
#include "tests/hosts/thrown_failure.h"

#include <array>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace host {

// What AcquireSuite answers for a suite it does not offer.
constexpr A_long kSuiteNotFound = 0x21536E46;  // '!SnF', the stand-in's own code

enum class SuiteFunction {
    AcquireSuite,
    ReleaseSuite,
    ClearSupportedPixelFormats,
    AddSupportedPixelFormat,
    GetPixelFormat,
};
constexpr std::size_t kSuiteFunctionCount = 5;

struct SuiteEvent {
    SuiteFunction function;
    std::string suiteName;            // acquire, release
    A_long version = 0;               // acquire, release
    PrPixelFormat format = 0;         // add; get: the answer
    const void* pixels = nullptr;     // get: the world's data
    PF_ProgPtr effectRef = nullptr;   // clear, add
    PF_Err result = PF_Err_NONE;
};

class BasicSuiteStandIn {
public:
    BasicSuiteStandIn();
    BasicSuiteStandIn(const BasicSuiteStandIn&) = delete;
    BasicSuiteStandIn& operator=(const BasicSuiteStandIn&) = delete;

    SPBasicSuite* basicSuite() { return &basic_; }

    // Makes this stand-in the one the suite functions reach on this thread,
    // for the life of the object; restores the previous one afterwards.
    class Activation {
    public:
        explicit Activation(BasicSuiteStandIn& standIn);
        ~Activation();
        Activation(const Activation&) = delete;
        Activation& operator=(const Activation&) = delete;

    private:
        BasicSuiteStandIn* previous_;
    };

    // ---- What GetPixelFormat answers, by the world's pixel address ----------
    // Formats of the frames of the current command; replaced by each render.
    void SetFrameFormat(const void* pixels, PrPixelFormat format) { frameFormats_[pixels] = format; }
    void ClearFrameFormats() { frameFormats_.clear(); }

    // ---- Failures ------------------------------------------------------------
    // AcquireSuite answers `code` (and hands back nothing) from its `call`-th
    // call on; call 0 makes every acquisition fail.
    void FailAcquireFrom(int call, PF_Err code);
    // AcquireSuite succeeds but hands back a null suite.
    void HandBackNullSuite(bool on) { handBackNull_ = on; }
    // The `call`-th call (0-based) of `function` answers `code` and does nothing.
    void FailCallAt(SuiteFunction function, int call, PF_Err code);
    // The `call`-th call of `function` throws instead.
    void ThrowFromCallAt(SuiteFunction function, int call, ThrowKind kind, PF_Err code = PF_Err_NONE);
    // The slot of `function` in the basic suite or the pixel-format suite is
    // null from now on, as in a host that lacks it.
    void LeaveOut(SuiteFunction function);

    // ---- What happened ---------------------------------------------------------
    const std::vector<SuiteEvent>& events() const { return events_; }
    int calls(SuiteFunction function) const { return callCounts_[Slot(function)]; }
    // Acquisitions that succeeded (answered 0), null suite included.
    int acquisitions() const { return acquisitions_; }
    int releases() const { return releases_; }
    // Acquired and not yet released.
    int held() const { return held_; }
    // Releases of a suite that was not held, or under another name or version.
    int unmatchedReleases() const { return unmatchedReleases_; }
    // Pixel-format suite calls made while the suite was not held.
    int callsWhileNotHeld() const { return callsWhileNotHeld_; }
    // Suite calls on any thread that found no stand-in active.
    static int CallsWithNoneActive();
    // Calls of the basic suite's or the pixel-format suite's other functions,
    // which the effect has no use for: a call here is a call into the wrong slot.
    int unexpectedCalls() const { return unexpectedCalls_; }
    // Formats added since the last clear, in order.
    const std::vector<PrPixelFormat>& declaredFormats() const { return declaredFormats_; }
    // GetPixelFormat's answers, in order.
    std::vector<PrPixelFormat> reportedFormats() const;
    // Forgets the record of events and counts (not the failures planned).
    void ClearRecord();

private:
    static std::size_t Slot(SuiteFunction function) { return static_cast<std::size_t>(function); }
    static BasicSuiteStandIn* Active();
    std::optional<PrPixelFormat> FormatOf(const void* pixels) const;
    // Counts the call; answers what a planned failure says, or throws; 0 to go on.
    PF_Err Enter(SuiteFunction function);

    static SPErr AcquireSuite(const char* name, std::int32_t version, const void** suite);
    static SPErr ReleaseSuite(const char* name, std::int32_t version);
    static PF_Err ClearSupportedPixelFormats(PF_ProgPtr effect_ref);
    static PF_Err AddSupportedPixelFormat(PF_ProgPtr effect_ref, PrPixelFormat format);
    static PF_Err GetPixelFormat(PF_EffectWorld* world, PrPixelFormat* format);
    // Fill the slots of the functions the effect must not call.
    static PF_Err Unexpected();
    template <typename... Args>
    static PF_Err UnexpectedWith(Args...) { return Unexpected(); }

    SPBasicSuite basic_{};
    PF_PixelFormatSuite1 pixelFormatSuite_{};

    std::map<const void*, PrPixelFormat> frameFormats_;

    PlannedFailure acquireFailure_;  // from its call on
    bool handBackNull_ = false;
    std::array<PlannedFailure, kSuiteFunctionCount> failures_{};

    std::vector<SuiteEvent> events_;
    std::array<int, kSuiteFunctionCount> callCounts_{};
    int acquisitions_ = 0;
    int releases_ = 0;
    int held_ = 0;
    int unmatchedReleases_ = 0;
    int callsWhileNotHeld_ = 0;
    int unexpectedCalls_ = 0;
    std::vector<PrPixelFormat> declaredFormats_;
};

}  // namespace host
