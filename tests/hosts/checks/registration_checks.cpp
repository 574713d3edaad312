/*
 * Compares what an effect declares about itself with the values in kIdentity, by two routes: the
 * fields of its PiPL resource, and the arguments its registration function passes to a callback.
 * On the second route a recorder on the stack doubles as the host pointer. The callback only
 * copies the arguments into it and gives the planned answer; the comparisons run after the
 * registration function has returned, and their results go to the CheckLog.
 */
#include "tests/hosts/checks/registration_checks.h"

#include "tests/hosts/checks/expected_effect.h"

#include <string>

namespace host_checks {

namespace {

// Building a std::string from a null pointer is undefined, so null becomes a visible text. The
// recorder's nullText flag still tells a real null from an effect that passes the words "(null)".
std::string TextOf(const A_u_char* text) {
    return text ? std::string(reinterpret_cast<const char*>(text)) : std::string("(null)");
}

// Holds copies of the texts, so the later comparisons don't depend on how long the effect keeps
// its own strings alive.
struct RegistrationCall {
    PF_PluginDataPtr inPtr = nullptr;
    std::string name, matchName, category, entryPoint, supportUrl;
    bool nullText = false;
    A_long kind = 0, major = 0, minor = 0, reserved = 0;
};

// `answer` is set before the call, the other two are written by the callback. `last` keeps only
// the latest call, which is why the count is checked before its contents are.
struct RegistrationRecorder {
    int calls = 0;
    RegistrationCall last;
    PF_Err answer = PF_Err_NONE;
};

// The host pointer is the recorder itself, so the callback finds it again.
PF_Err RecordRegistration(PF_PluginDataPtr inPtr, const A_u_char* inNodeName, const A_u_char* inMatchName,
                          const A_u_char* inCategoryName, const A_u_char* inEntryPointName, A_long inKind,
                          A_long inAEMajorVersion, A_long inAEMinorVersion, A_long inReservedInfo,
                          const A_u_char* inSupportURL) {
    // The cast has to name the type whose address CheckRegistration passes as the host pointer.
    auto* recorder = static_cast<RegistrationRecorder*>(inPtr);
    ++recorder->calls;
    RegistrationCall& call = recorder->last;
    call.inPtr = inPtr;
    call.nullText = !inNodeName || !inMatchName || !inCategoryName || !inEntryPointName || !inSupportURL;
    call.name = TextOf(inNodeName);
    call.matchName = TextOf(inMatchName);
    call.category = TextOf(inCategoryName);
    call.entryPoint = TextOf(inEntryPointName);
    call.supportUrl = TextOf(inSupportURL);
    call.kind = inKind;
    call.major = inAEMajorVersion;
    call.minor = inAEMinorVersion;
    call.reserved = inReservedInfo;
    return recorder->answer;
}

}  // namespace

void CheckPiplIdentity(const host::PiplIdentity& id, CheckLog& log) {
    const std::string at = "PiPL resource: ";
    log.Equal(CheckLog::Hex(id.kind), CheckLog::Hex(kIdentity.kind), at + "plug-in kind");
    log.Equal(id.name, std::string(kIdentity.name), at + "display name");
    log.Equal(id.category, std::string(kIdentity.category), at + "category");
    log.Equal(id.entryPoint, std::string(kIdentity.entryPoint), at + "x86-64 entry point");
    // The braces widen to int and refuse, at compile time, a conversion that could lose values.
    log.Equal(int{id.piplVersionMajor}, kIdentity.piplVersionMajor, at + "PiPL major version");
    log.Equal(int{id.piplVersionMinor}, kIdentity.piplVersionMinor, at + "PiPL minor version");
    log.Equal(int{id.interfaceVersionMajor}, kIdentity.interfaceMajor, at + "interface major version");
    log.Equal(int{id.interfaceVersionMinor}, kIdentity.interfaceMinor, at + "interface minor version");
    log.Equal(CheckLog::Hex(id.effectVersion), CheckLog::Hex(kIdentity.effectVersion), at + "effect version");
    log.Equal(int{id.infoFlags}, 0, at + "info flags");
    log.Equal(CheckLog::Hex(id.outFlags), CheckLog::Hex(kIdentity.outFlags), at + "global out-flags");
    log.Equal(CheckLog::Hex(id.outFlags2), CheckLog::Hex(kIdentity.outFlags2), at + "second global out-flags");
    log.Equal(id.matchName, std::string(kIdentity.matchName), at + "match name");
    // The resource and the registration call each have their own expected reserved value in
    // kIdentity; the two fields are not interchangeable.
    log.Equal(id.reservedInfo, static_cast<std::uint32_t>(kIdentity.resourceReservedInfo), at + "reserved info");
}

void CheckRegistration(PF_PluginDataEntryFunc2 registration, CheckLog& log) {
    const std::string at = "PluginDataEntryFunction2: ";
    // A host passes its basic suite, name and version; the effect ignores them.
    SPBasicSuite unusedSuite{};
    // A function that ignored the callback's answer and returned PF_Err_NONE would pass the first
    // round; the second one exposes it. The message shows the code in decimal, 0x1234 as 4660.
    for (const PF_Err answer : {PF_Err{PF_Err_NONE}, PF_Err{0x1234}}) {
        // A new recorder for each round starts the count at 0 and keeps the first round's
        // arguments out of the second.
        RegistrationRecorder recorder;
        recorder.answer = answer;
        const PF_Err result = registration(&recorder, &RecordRegistration, &unusedSuite, "Premiere Pro", "25.0");
        log.Equal(result, answer, at + "result when the callback answers " + std::to_string(answer));
        // Without a call, `last` holds only defaults, and comparing them would bury the real
        // failure under a dozen others; the round ends here and the next answer is still tried.
        if (!log.Equal(recorder.calls, 1, at + "number of callback calls")) continue;
        const RegistrationCall& call = recorder.last;
        log.Check(call.inPtr == &recorder, at + "host pointer passed on unchanged");
        log.Check(!call.nullText, at + "no null text argument");
        log.Equal(call.name, std::string(kIdentity.name), at + "display name");
        log.Equal(call.matchName, std::string(kIdentity.matchName), at + "match name");
        log.Equal(call.category, std::string(kIdentity.category), at + "category");
        log.Equal(call.entryPoint, std::string(kIdentity.entryPoint), at + "entry-point name");
        // The callback receives the kind as a signed A_long; the conversion to unsigned keeps the
        // low 32 bits, so a code with its top bit set still compares correctly.
        log.Equal(CheckLog::Hex(static_cast<std::uint32_t>(call.kind)), CheckLog::Hex(kIdentity.kind), at + "kind");
        log.Equal(call.major, A_long{kIdentity.interfaceMajor}, at + "interface major version");
        log.Equal(call.minor, A_long{kIdentity.interfaceMinor}, at + "interface minor version");
        log.Equal(call.reserved, A_long{kIdentity.registrationReservedInfo}, at + "reserved info");
        // The effect is expected to pass an empty text here. A null would fail twice, at the null
        // check and here as "(null)".
        log.Equal(call.supportUrl, std::string(), at + "support URL");
    }
}

}  // namespace host_checks
