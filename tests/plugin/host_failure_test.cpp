// What the effect does when the host fails it: a missing or refused suite, a
// failing suite call, and exceptions of every kind from a host callback. Each
// case checks the code the host gets back, what was written, and that every
// suite acquired was released exactly once.
#include "plugin/param_index.h"
#include "tests/hosts/effect_host.h"
#include "tests/plugin/host_fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using host::EffectHost;
using host::FrameBuffer;
using host::HostApp;
using host::SuiteFunction;
using host::ThrowKind;
using plugin_tests::BytesOf;

// One path replaces this code: a host that refuses the suite by returning it from the acquire call
// gets PF_Err_INVALID_CALLBACK, as the "suite refused" rows show. Thrown from that same call, it
// comes back as it is.
constexpr PF_Err kHostCode = 0x2A2A;  // a host's own error code, passed back unchanged

// Equal totals alone would let a suite released twice hide another never released, so what is
// still held and the releases without an acquisition are checked as well. A null suite counts as
// an acquisition here and must be given back like a real one. The last check catches a suite
// function called before the acquire or after the release.
void ExpectSuitesBalanced(const host::BasicSuiteStandIn& suites) {
    EXPECT_EQ(suites.acquisitions(), suites.releases());
    EXPECT_EQ(suites.held(), 0);
    EXPECT_EQ(suites.unmatchedReleases(), 0);
    EXPECT_EQ(suites.callsWhileNotHeld(), 0);
}

// One way for the host to fail global setup. The plan runs on a fresh host before the command is
// sent, and the last two fields give the pixel formats the host then has on record and the number
// of acquisitions that went through, which is 0 when the acquire itself is refused or throws.
struct GlobalSetupCase {
    const char* what;
    std::function<void(EffectHost&)> plan;
    PF_Err result;
    std::vector<PrPixelFormat> declared;
    int acquisitions;
};

// The rows follow the order of calls in the command: acquire, clear, add the float format, add the
// 8-bit one, release. Each failure has to stop the sequence where it occurs and still reach the
// release if the suite was taken.
TEST(HostFailure, GlobalSetupInPremierePro) {
    const PrPixelFormat kFloat = PrPixelFormat_BGRA_4444_32f;
    // Call numbers in the plans count from 0 for each suite function, so AddSupportedPixelFormat
    // call 1 is the second add. Formats already added are not withdrawn on failure: when call 1
    // fails, the float format stays declared and the 8-bit one never arrives.
    const std::vector<GlobalSetupCase> cases{
        {"no basic suite", [](EffectHost& h) { h.RemoveBasicSuite(); }, PF_Err_INVALID_CALLBACK, {}, 0},
        {"suite refused", [](EffectHost& h) { h.suites().FailAcquireFrom(0, kHostCode); }, PF_Err_INVALID_CALLBACK,
         {}, 0},
        {"null suite handed back", [](EffectHost& h) { h.suites().HandBackNullSuite(true); },
         PF_Err_INVALID_CALLBACK, {}, 1},
        {"clear fails",
         [](EffectHost& h) { h.suites().FailCallAt(SuiteFunction::ClearSupportedPixelFormats, 0, kHostCode); },
         kHostCode, {}, 1},
        {"first add fails",
         [](EffectHost& h) { h.suites().FailCallAt(SuiteFunction::AddSupportedPixelFormat, 0, kHostCode); },
         kHostCode, {}, 1},
        {"second add fails",
         [](EffectHost& h) { h.suites().FailCallAt(SuiteFunction::AddSupportedPixelFormat, 1, kHostCode); },
         kHostCode, {kFloat}, 1},
        {"acquire throws an error code",
         [](EffectHost& h) {
             // The throw comes before any suite is held, so there is nothing to release and the
             // expected acquisition count is 0.
             h.suites().ThrowFromCallAt(SuiteFunction::AcquireSuite, 0, ThrowKind::ErrorCode, kHostCode);
         },
         kHostCode, {}, 0},
        {"clear throws bad_alloc",
         [](EffectHost& h) {
             // The suite is already held when this exception leaves the host's callback. The count
             // of 1 together with the balance check requires the release to run on the exception
             // path too.
             h.suites().ThrowFromCallAt(SuiteFunction::ClearSupportedPixelFormats, 0, ThrowKind::BadAlloc);
         },
         PF_Err_OUT_OF_MEMORY, {}, 1},
        {"second add throws something unknown",
         [](EffectHost& h) {
             // An exception that is neither an error code nor bad_alloc still has to become a
             // code, here PF_Err_INTERNAL_STRUCT_DAMAGED. The first add had succeeded, so the
             // float format remains.
             h.suites().ThrowFromCallAt(SuiteFunction::AddSupportedPixelFormat, 1, ThrowKind::Other);
         },
         PF_Err_INTERNAL_STRUCT_DAMAGED, {kFloat}, 1},
    };
    for (const GlobalSetupCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A new host for each case keeps planned failures, call numbers and acquisition counts
        // from carrying over into the next.
        EffectHost host(HostApp::PremierePro, &EffectMain);
        c.plan(host);
        // The pattern goes in before the copy below is taken, so a write to any field other than
        // the three set in the copy shows up in the byte comparison.
        plugin_tests::FillWithPattern(host.out_data());
        PF_OutData expected = host.out_data();
        // The version and flags are set before the suite is asked for.
        expected.my_version = 0x8001;
        expected.out_flags = 0x02000004;
        expected.out_flags2 = 0;

        // No row expects PF_Err_NONE, so if the command throws and the assignment never happens,
        // the result check fails as well.
        PF_Err result = PF_Err_NONE;
        EXPECT_NO_THROW(result = host.GlobalSetup());
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(BytesOf(host.out_data()), BytesOf(expected));
        EXPECT_EQ(host.suites().declaredFormats(), c.declared);
        EXPECT_EQ(host.suites().acquisitions(), c.acquisitions);
        ExpectSuitesBalanced(host.suites());
    }
}

// A release the host answers with an error, or throws from, cannot be
// reported; the command's own result stands and nothing escapes. That holds
// for the release that gives back a null suite as well, where the result
// stays 515.
TEST(HostFailure, FailedReleaseIsSwallowed) {
    // Each plan strikes release call 0, the only release global setup makes. The list is run
    // twice, with a usable suite and with a null one, which gives eight runs.
    const std::vector<std::pair<const char*, std::function<void(host::BasicSuiteStandIn&)>>> failures{
        {"returns an error", [](auto& s) { s.FailCallAt(SuiteFunction::ReleaseSuite, 0, kHostCode); }},
        {"throws an error code",
         [](auto& s) { s.ThrowFromCallAt(SuiteFunction::ReleaseSuite, 0, ThrowKind::ErrorCode, kHostCode); }},
        {"throws bad_alloc", [](auto& s) { s.ThrowFromCallAt(SuiteFunction::ReleaseSuite, 0, ThrowKind::BadAlloc); }},
        {"throws something unknown",
         [](auto& s) { s.ThrowFromCallAt(SuiteFunction::ReleaseSuite, 0, ThrowKind::Other); }},
    };
    for (const bool nullSuite : {false, true}) {
        for (const auto& [what, plan] : failures) {
            SCOPED_TRACE(std::string(what) + (nullSuite ? ", after handing back a null suite" : ""));
            EffectHost host(HostApp::PremierePro, &EffectMain);
            host.suites().HandBackNullSuite(nullSuite);
            plan(host.suites());
            // Neither expected outcome equals kHostCode, so starting from it exposes both a
            // release error that leaks into the result and a call that never returned a value.
            PF_Err result = kHostCode;
            EXPECT_NO_THROW(result = host.GlobalSetup());
            EXPECT_EQ(result, nullSuite ? PF_Err_INVALID_CALLBACK : PF_Err_NONE);
            // Exactly one attempt is allowed: a release that fails must not be tried again.
            EXPECT_EQ(host.suites().calls(SuiteFunction::ReleaseSuite), 1);
        }
    }
}

// As with global setup, but the host application varies too, and outputUntouched separates
// failures that come before the first pixel is written from those that stop a render partway.
struct RenderCase {
    const char* what;
    HostApp app;
    std::function<void(EffectHost&)> plan;
    PF_Err result;
    bool outputUntouched;
};

// In Premiere Pro the render takes the suite, asks for the output's format and then the input's,
// and only then starts on the rows. Abort is asked before a row is written: stopping at call 0
// leaves the output as it was, while stopping at call 2, 3 or 5 leaves earlier rows rendered.
TEST(HostFailure, Render) {
    // GetPixelFormat call 0 is the query for the output and call 1 the one for the input. A
    // nonzero answer from abort becomes the command's result, just like a failing suite call.
    const std::vector<RenderCase> cases{
        {"no basic suite", HostApp::PremierePro, [](EffectHost& h) { h.RemoveBasicSuite(); },
         PF_Err_INVALID_CALLBACK, true},
        {"suite refused", HostApp::PremierePro, [](EffectHost& h) { h.suites().FailAcquireFrom(0, kHostCode); },
         PF_Err_INVALID_CALLBACK, true},
        {"null suite handed back", HostApp::PremierePro, [](EffectHost& h) { h.suites().HandBackNullSuite(true); },
         PF_Err_INVALID_CALLBACK, true},
        {"output format unknown", HostApp::PremierePro,
         [](EffectHost& h) { h.suites().FailCallAt(SuiteFunction::GetPixelFormat, 0, kHostCode); }, kHostCode, true},
        {"input format unknown", HostApp::PremierePro,
         [](EffectHost& h) { h.suites().FailCallAt(SuiteFunction::GetPixelFormat, 1, kHostCode); }, kHostCode, true},
        {"format query throws bad_alloc", HostApp::PremierePro,
         [](EffectHost& h) { h.suites().ThrowFromCallAt(SuiteFunction::GetPixelFormat, 1, ThrowKind::BadAlloc); },
         PF_Err_OUT_OF_MEMORY, true},
        {"abort at the first row", HostApp::PremierePro, [](EffectHost& h) { h.session().AbortFromCall(0, kHostCode); },
         kHostCode, true},
        {"abort at row 5", HostApp::AfterEffects, [](EffectHost& h) { h.session().AbortFromCall(5, kHostCode); },
         kHostCode, false},
        // Thrown while the suite is held by the render.
        {"abort throws an error code", HostApp::PremierePro,
         [](EffectHost& h) { h.session().ThrowFromAbortCall(3, ThrowKind::ErrorCode, kHostCode); }, kHostCode, false},
        {"abort throws bad_alloc", HostApp::PremierePro,
         [](EffectHost& h) { h.session().ThrowFromAbortCall(3, ThrowKind::BadAlloc); }, PF_Err_OUT_OF_MEMORY, false},
        {"abort throws something unknown", HostApp::PremierePro,
         [](EffectHost& h) { h.session().ThrowFromAbortCall(0, ThrowKind::Other); }, PF_Err_INTERNAL_STRUCT_DAMAGED,
         true},
        {"abort throws bad_alloc in After Effects", HostApp::AfterEffects,
         [](EffectHost& h) { h.session().ThrowFromAbortCall(2, ThrowKind::BadAlloc); }, PF_Err_OUT_OF_MEMORY, false},
    };
    for (const RenderCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The frames must be in a format the chosen host application can hand over: BGRA for
        // Premiere Pro, ARGB for After Effects.
        const PixelFormatKind kind =
            c.app == HostApp::PremierePro ? PixelFormatKind::BGRA8 : PixelFormatKind::ARGB8;
        EffectHost host(c.app, &EffectMain);
        // Start runs before the plan is applied, so setup meets a working host and only the render
        // meets the failure. The record is then cleared so that the acquisitions of setup do not
        // enter the balance.
        ASSERT_EQ(host.Start(), PF_Err_NONE);
        host.suites().ClearRecord();
        c.plan(host);
        FrameBuffer input(kind, plugin_tests::SmallShape());
        input.FillPattern(2);
        FrameBuffer output(kind, plugin_tests::SmallShape());
        output.FillPixelBytes(0x66);
        const std::vector<std::uint8_t> before = output.PixelBytes();
        plugin_tests::FillWithPattern(host.out_data());
        // Unlike global setup, a render writes nothing to out_data, whether it fails early or
        // late, so the whole record is compared with its state before the call.
        const std::vector<unsigned char> outBefore = BytesOf(host.out_data());

        PF_Err result = PF_Err_NONE;
        EXPECT_NO_THROW(result = host.Render(input, output));
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(BytesOf(host.out_data()), outBefore);
        // This works in both directions. Where the flag is false the output must have changed,
        // which proves that rows were written before the failure and that the case really tests an
        // interrupted render.
        EXPECT_EQ(output.PixelBytes() == before, c.outputUntouched);
        EXPECT_TRUE(output.OutsidePixelsUntouched());
        ExpectSuitesBalanced(host.suites());
    }
}

// A host that leaves out a callback or suite function the command has to call
// gets 515 before the effect calls anything: nothing registered, declared or
// rendered, and a suite taken is given back.
TEST(HostFailure, MissingCallbacksAreRefused) {
    // One callback left out for one command. The acquisition count tells when the gap has to be
    // noticed: 0 if before the suite is taken, 1 if the gap is in the pixel format suite itself,
    // which can be inspected only once acquired.
    struct Case {
        const char* what;
        HostApp app;
        PF_Cmd cmd;
        bool noAddParam;
        bool noAbort;
        std::optional<SuiteFunction> suiteHole;
        // An amount of 0 sends the render down the plain copy path, which has to refuse a host
        // without abort just as the full render at 100 does.
        double amount;
        int acquisitions;
    };
    // Without ReleaseSuite the expected count is 0, because a suite that could not be given back
    // must not be taken at all. A Premiere Pro render without abort also ends at 0, so abort is
    // checked ahead of the acquire.
    const Case cases[] = {
        {"parameter setup without add_param", HostApp::AfterEffects, PF_Cmd_PARAMS_SETUP, true, false, std::nullopt, 100, 0},
        {"parameter setup without add_param", HostApp::PremierePro, PF_Cmd_PARAMS_SETUP, true, false, std::nullopt, 100, 0},
        {"global setup without AcquireSuite", HostApp::PremierePro, PF_Cmd_GLOBAL_SETUP, false, false,
         SuiteFunction::AcquireSuite, 100, 0},
        {"global setup without ReleaseSuite", HostApp::PremierePro, PF_Cmd_GLOBAL_SETUP, false, false,
         SuiteFunction::ReleaseSuite, 100, 0},
        {"global setup without ClearSupportedPixelFormats", HostApp::PremierePro, PF_Cmd_GLOBAL_SETUP, false, false,
         SuiteFunction::ClearSupportedPixelFormats, 100, 1},
        {"global setup without AddSupportedPixelFormat", HostApp::PremierePro, PF_Cmd_GLOBAL_SETUP, false, false,
         SuiteFunction::AddSupportedPixelFormat, 100, 1},
        {"render without abort", HostApp::AfterEffects, PF_Cmd_RENDER, false, true, std::nullopt, 100, 0},
        {"copy without abort", HostApp::AfterEffects, PF_Cmd_RENDER, false, true, std::nullopt, 0, 0},
        {"render without abort", HostApp::PremierePro, PF_Cmd_RENDER, false, true, std::nullopt, 100, 0},
        {"copy without abort", HostApp::PremierePro, PF_Cmd_RENDER, false, true, std::nullopt, 0, 0},
        {"render without AcquireSuite", HostApp::PremierePro, PF_Cmd_RENDER, false, false, SuiteFunction::AcquireSuite, 100, 0},
        {"render without ReleaseSuite", HostApp::PremierePro, PF_Cmd_RENDER, false, false, SuiteFunction::ReleaseSuite, 100, 0},
        {"render without GetPixelFormat", HostApp::PremierePro, PF_Cmd_RENDER, false, false, SuiteFunction::GetPixelFormat,
         100, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.what) + (c.app == HostApp::PremierePro ? " in Premiere Pro" : " in After Effects"));
        const PixelFormatKind kind = c.app == HostApp::PremierePro ? PixelFormatKind::BGRA8 : PixelFormatKind::ARGB8;
        EffectHost host(c.app, &EffectMain);
        ASSERT_EQ(host.Start(), PF_Err_NONE);
        host.params().SetSlider(AMOUNT, c.amount);
        FrameBuffer input(kind, plugin_tests::SmallShape());
        input.FillPattern(6);
        FrameBuffer output(kind, plugin_tests::SmallShape());
        output.FillPixelBytes(0x66);
        const std::vector<std::uint8_t> before = output.PixelBytes();
        host.suites().ClearRecord();
        // Taken after Start as a baseline, so the later comparison asks only that the command
        // under test added no parameter.
        const int addParamCalls = host.session().addParamCalls();
        PF_InData& in = host.session().in_data();
        // The gaps are made only now, after Start has had every callback it needs.
        if (c.noAddParam) in.inter.add_param = nullptr;
        if (c.noAbort) in.inter.abort = nullptr;
        if (c.suiteHole) host.suites().LeaveOut(*c.suiteHole);
        plugin_tests::FillWithPattern(host.out_data());
        PF_OutData expected = host.out_data();
        // Global setup is the one command here that fills in out_data before it refuses. For
        // parameter setup and render the expected record stays the bare pattern, so the parameter
        // count must not be written either.
        if (c.cmd == PF_Cmd_GLOBAL_SETUP) {
            // The version and flags are set before the suite is asked for.
            expected.my_version = 0x8001;
            expected.out_flags = 0x02000004;
            expected.out_flags2 = 0;
        }

        PF_Err result = PF_Err_NONE;
        if (c.cmd == PF_Cmd_RENDER) {
            EXPECT_NO_THROW(result = host.Render(input, output));
        } else {
            EXPECT_NO_THROW(result = host.Send(c.cmd, nullptr, nullptr, nullptr));
        }
        EXPECT_EQ(result, PF_Err_INVALID_CALLBACK);
        EXPECT_EQ(BytesOf(host.out_data()), BytesOf(expected));
        EXPECT_EQ(output.PixelBytes(), before);
        EXPECT_EQ(host.session().addParamCalls(), addParamCalls);
        EXPECT_EQ(host.session().abortCalls(), 0);
        EXPECT_TRUE(host.suites().declaredFormats().empty());
        EXPECT_TRUE(host.suites().reportedFormats().empty());
        EXPECT_EQ(host.suites().acquisitions(), c.acquisitions);
        ExpectSuitesBalanced(host.suites());
    }
}

// The about command and parameter setup acquire no suite, so only their own
// paths can fail; parameter setup is covered with the parameters.
TEST(HostFailure, NoSuiteIsNeededOutsideGlobalSetupAndPremiereRenders) {
    // Global setup is left out on purpose, since in Premiere Pro it would need the suite.
    // Parameter setup must come before the preset change, which writes its values into the
    // registered records.
    EffectHost host(HostApp::PremierePro, &EffectMain);
    host.RemoveBasicSuite();
    EXPECT_EQ(host.About(), PF_Err_NONE);
    EXPECT_EQ(host.SetupParameters(), PF_Err_NONE);
    EXPECT_EQ(host.ChoosePreset(2), PF_Err_NONE);
}

}  // namespace
