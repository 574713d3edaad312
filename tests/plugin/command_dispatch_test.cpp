// Which commands EffectMain answers, what each leaves alone, and which render
// driver a frame reaches in each host.
#include "plugin/effect_main.h"
#include "plugin/param_index.h"
#include "plugin/param_table.h"
#include "tests/hosts/effect_host.h"
#include "tests/plugin/host_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>

namespace {

using host::EffectHost;
using host::FrameBuffer;
using host::HostApp;
using plugin_tests::BytesOf;

// Joins the bytes of the parameter records in index order, so comparing two snapshots reveals a
// change in any field of any record, not just in the slider values.
std::vector<unsigned char> RecordBytes(host::ParameterRecords& records) {
    std::vector<unsigned char> bytes;
    for (int i = 0; i < PARAM_COUNT; ++i) {
        const std::vector<unsigned char> one = BytesOf(records[i]);
        bytes.insert(bytes.end(), one.begin(), one.end());
    }
    return bytes;
}

// Sends the selectors after a normal start in both hosts, with valid parameters, output and extra
// record, so a selector wrongly routed to a render or a preset would have something to work on and
// would leave a trace.
TEST(CommandDispatch, UnhandledSelectorsReturnZeroAndTouchNothing) {
    for (const HostApp app : {HostApp::AfterEffects, HostApp::PremierePro}) {
        EffectHost host(app, &EffectMain);
        ASSERT_EQ(host.Start(), PF_Err_NONE);
        FrameBuffer input(PixelFormatKind::BGRA8, plugin_tests::SmallShape());
        FrameBuffer output(PixelFormatKind::BGRA8, plugin_tests::SmallShape());
        host.params().SetInput(input.layer());
        const std::vector<std::uint8_t> outputBefore = output.PixelBytes();
        const std::vector<unsigned char> recordsBefore = RecordBytes(host.params());
        // Start-up may have used suites itself, so the record is emptied here. The count of added
        // parameters is handled differently: its value is kept as a baseline and compared at the
        // end.
        host.suites().ClearRecord();
        const int addParamCalls = host.session().addParamCalls();
        PF_UserChangedParamExtra extra{PRESET};

        // Besides plain unanswered numbers the list has negatives and both int limits, which would
        // expose a dispatcher that narrows the selector or uses it as a table index.
        for (const PF_Cmd cmd : {2, 3, 5, 6, 7, 8, 9, 10, 12, 14, 15, 16, 40, 1000, -1, -13, INT_MIN, INT_MAX}) {
            SCOPED_TRACE(cmd);
            // The pattern is laid down anew for each selector, and a non-trivial fill makes even a
            // write of zeros visible. The failing selector is then named by the trace.
            plugin_tests::FillWithPattern(host.out_data());
            const std::vector<unsigned char> outBefore = BytesOf(host.out_data());
            EXPECT_EQ(host.Send(cmd, host.params().list(), &output.layer(), &extra), PF_Err_NONE);
            EXPECT_EQ(BytesOf(host.out_data()), outBefore);
        }
        // These checks run once after the loop because their effects accumulate: a write by any
        // one of the selectors would still show here, unless a later one restored it.
        EXPECT_EQ(output.PixelBytes(), outputBefore);
        EXPECT_EQ(RecordBytes(host.params()), recordsBefore);
        EXPECT_TRUE(host.suites().events().empty());
        EXPECT_EQ(host.session().abortCalls(), 0);
        EXPECT_EQ(host.session().addParamCalls(), addParamCalls);
    }
}

// The command is sent without a start before it, so the text must not depend on global or
// parameter setup.
TEST(CommandDispatch, AboutWritesItsTextAndZeroByteOnly) {
    EffectHost host(HostApp::AfterEffects, &EffectMain);
    plugin_tests::FillWithPattern(host.out_data());
    // The expectation starts as a copy of the patterned record and gets just the text laid over
    // it. Comparing whole records then catches a cleared message buffer or a touched neighbouring
    // field, which a string comparison would miss.
    PF_OutData expected = host.out_data();
    constexpr char kAbout[] = "Vornel Plugin v0.1 (Pelmar) - the look of analog videotape on a CRT television set.";
    // 83 characters and the terminating zero byte; an edit to the text has to update this number
    // too.
    static_assert(sizeof kAbout == 84);
    std::memcpy(expected.return_msg, kAbout, sizeof kAbout);
    ASSERT_EQ(host.About(), PF_Err_NONE);
    EXPECT_EQ(BytesOf(host.out_data()), BytesOf(expected));
}

// The popup and a slider are set first, so that a preset applied by mistake has a selected entry
// to read and values to overwrite.
TEST(CommandDispatch, ChangeOfAnythingButThePopupChangesNothing) {
    EffectHost host(HostApp::AfterEffects, &EffectMain);
    ASSERT_EQ(host.Start(), PF_Err_NONE);
    host.params().SetPopup(7);
    host.params().SetSlider(SATURATION, 150.0);
    const std::vector<unsigned char> recordsBefore = RecordBytes(host.params());
    plugin_tests::FillWithPattern(host.out_data());
    const std::vector<unsigned char> outBefore = BytesOf(host.out_data());

    // Without the extra record there is no index to look at. The command must treat that as
    // nothing to do and succeed, not read through the null pointer or report an error.
    EXPECT_EQ(host.Send(PF_Cmd_USER_CHANGED_PARAM, host.params().list(), nullptr, nullptr), PF_Err_NONE);
    for (const PF_ParamIndex index : {0, 2, 4, 7, 39, 40, -1}) {  // input, amount, sliders, a group end, beyond
        SCOPED_TRACE(index);
        EXPECT_EQ(host.ChangeParameter(index), PF_Err_NONE);
    }
    EXPECT_EQ(RecordBytes(host.params()), recordsBefore);
    EXPECT_EQ(BytesOf(host.out_data()), outBefore);
}

// After Effects: the output's deep flag alone picks the driver.
TEST(CommandDispatch, AfterEffectsChoosesByTheOutputsDeepFlag) {
    // The flags are kept apart from the buffers' real format so that a row can make them disagree;
    // driver is the one whose result the output must equal.
    struct Case {
        const char* what;
        PixelFormatKind kind;  // of both buffers
        A_long outputFlags;
        A_long inputFlags;
        PixelFormatKind driver;
    };
    // The last two rows set the input's flag against the output's in both directions. A dispatcher
    // that looked at the input, or at both, would fail one of them. The last also has 0x6 on the
    // output, which catches a test for any non-zero flags instead of the deep bit.
    const Case cases[] = {
        {"8-bit", PixelFormatKind::ARGB8, 0, 0, PixelFormatKind::ARGB8},
        {"16-bit", PixelFormatKind::ARGB16, PF_WorldFlag_DEEP, PF_WorldFlag_DEEP, PixelFormatKind::ARGB16},
        {"16-bit output, input not flagged deep", PixelFormatKind::ARGB16, PF_WorldFlag_DEEP, 0,
         PixelFormatKind::ARGB16},
        {"other world flags are not depth", PixelFormatKind::ARGB8, 0x6, PF_WorldFlag_DEEP, PixelFormatKind::ARGB8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EffectHost host(HostApp::AfterEffects, &EffectMain);
        ASSERT_EQ(host.Start(), PF_Err_NONE);
        FrameBuffer input(c.kind, plugin_tests::SmallShape());
        input.FillPattern(5);
        FrameBuffer output(c.kind, plugin_tests::SmallShape());
        FrameBuffer expected(c.kind, plugin_tests::SmallShape());
        // The input flags go on a copy of the layer record, which still points at the same pixels.
        // The output's flags are set in place because its own record is what gets sent.
        PF_LayerDef inputLayer = input.layer();
        inputLayer.world_flags = c.inputFlags;
        host.params().SetInput(inputLayer);
        output.layer().world_flags = c.outputFlags;
        expected.layer().world_flags = c.outputFlags;

        ASSERT_EQ(host.Send(PF_Cmd_RENDER, host.params().list(), &output.layer(), nullptr), PF_Err_NONE);
        // The reference comes from calling the driver directly with the same session, parameters
        // and layer flags. Equal bytes then show which driver the command reached without having
        // to spy on the call.
        ASSERT_EQ(plugin_tests::RenderDirectly(c.driver, &host.session().in_data(), host.params().list(),
                                               &expected.layer()),
                  PF_Err_NONE);
        EXPECT_EQ(output.PixelBytes(), expected.PixelBytes());
        // The choice comes from the layer record alone, so a render in this host must not acquire
        // a suite.
        EXPECT_EQ(host.suites().acquisitions(), 0);
    }
}

// Premiere Pro: the suite's formats of output and input must agree and be
// one of the two declared.
TEST(CommandDispatch, PremiereProChoosesByTheReportedFormats) {
    struct Case {
        const char* what;
        PixelFormatKind outputKind;
        PixelFormatKind inputKind;
        PF_Err result;
    };
    // The mixed rows come in both orders, so trusting either buffer alone would fail one of them.
    // The last row has formats that agree and is still refused, which shows that agreement is not
    // enough.
    const Case cases[] = {
        {"8-bit both", PixelFormatKind::BGRA8, PixelFormatKind::BGRA8, PF_Err_NONE},
        {"float both", PixelFormatKind::BGRA32F, PixelFormatKind::BGRA32F, PF_Err_NONE},
        {"8-bit output, float input", PixelFormatKind::BGRA8, PixelFormatKind::BGRA32F, PF_Err_BAD_CALLBACK_PARAM},
        {"float output, 8-bit input", PixelFormatKind::BGRA32F, PixelFormatKind::BGRA8, PF_Err_BAD_CALLBACK_PARAM},
        {"undeclared format both", PixelFormatKind::ARGB8, PixelFormatKind::ARGB8, PF_Err_BAD_CALLBACK_PARAM},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EffectHost host(HostApp::PremierePro, &EffectMain);
        ASSERT_EQ(host.Start(), PF_Err_NONE);
        FrameBuffer input(c.inputKind, plugin_tests::SmallShape());
        input.FillPattern(9);
        FrameBuffer output(c.outputKind, plugin_tests::SmallShape());
        output.FillPixelBytes(0x44);
        const std::vector<std::uint8_t> before = output.PixelBytes();
        // Leaves out whatever start-up acquired, so the counts below belong to this one render.
        host.suites().ClearRecord();

        EXPECT_EQ(host.Render(input, output), c.result);
        // Fixes the order of the queries as output first, then input. Both are expected even in
        // the undeclared row, where the output's format alone would already justify a refusal.
        EXPECT_EQ(host.suites().reportedFormats(),
                  (std::vector<PrPixelFormat>{host::PremiereFormatOf(c.outputKind),
                                              host::PremiereFormatOf(c.inputKind)}));
        EXPECT_EQ(host.suites().acquisitions(), 1);
        // The release is expected in the refused rows as well, so an early return must not skip
        // it.
        EXPECT_EQ(host.suites().releases(), 1);
        if (c.result == PF_Err_NONE) {
            FrameBuffer expected(c.outputKind, plugin_tests::SmallShape());
            // Given the same fill as the output, so bytes that the driver leaves alone compare
            // equal too.
            expected.FillPixelBytes(0x44);
            ASSERT_EQ(plugin_tests::RenderDirectly(c.outputKind, &host.session().in_data(), host.params().list(),
                                                   &expected.layer()),
                      PF_Err_NONE);
            EXPECT_EQ(output.PixelBytes(), expected.PixelBytes());
        } else {
            EXPECT_EQ(output.PixelBytes(), before);
            // No abort poll means the refusal came before rendering got under way.
            EXPECT_EQ(host.session().abortCalls(), 0);
        }
    }
}

// A host that leaves out a record the command needs gets 516, not a crash,
// and nothing is written, polled or acquired. A hole in the parameter array at
// any slider stops a render, at an effect amount of 0 too; one at a preset row
// stops the preset.
TEST(CommandDispatch, MissingRecordsAreRefused) {
    // A hole is an argument passed as null. A missing parameter is different: the array itself is
    // passed, with one null entry in it.
    enum class Hole { None, InData, OutData, Params, Output, Extra };
    struct Case {
        const char* what;
        PF_Cmd cmd;
        Hole hole;
        int missingParam;  // -1: the array is whole
        double amount;
    };
    std::vector<Case> cases{
        {"about without out_data", PF_Cmd_ABOUT, Hole::OutData, -1, 100},
        {"global setup without in_data", PF_Cmd_GLOBAL_SETUP, Hole::InData, -1, 100},
        {"global setup without out_data", PF_Cmd_GLOBAL_SETUP, Hole::OutData, -1, 100},
        {"parameter setup without in_data", PF_Cmd_PARAMS_SETUP, Hole::InData, -1, 100},
        {"parameter setup without out_data", PF_Cmd_PARAMS_SETUP, Hole::OutData, -1, 100},
        {"render without in_data", PF_Cmd_RENDER, Hole::InData, -1, 100},
        {"render without output", PF_Cmd_RENDER, Hole::Output, -1, 100},
        {"render without parameters", PF_Cmd_RENDER, Hole::Params, -1, 100},
        {"render without the input layer", PF_Cmd_RENDER, Hole::None, INPUT, 100},
        {"preset without out_data", PF_Cmd_USER_CHANGED_PARAM, Hole::OutData, -1, 100},
        {"preset without parameters", PF_Cmd_USER_CHANGED_PARAM, Hole::Params, -1, 100},
        {"preset without the popup", PF_Cmd_USER_CHANGED_PARAM, Hole::None, PRESET, 100},
        {"preset without a row's slider", PF_Cmd_USER_CHANGED_PARAM, Hole::None, CONTRAST, 100},
    };
    // Adds two renders for each slider. At amount 0 a render could take a shortcut that never
    // reads the other sliders, so these cases require the array to be checked before any such
    // shortcut.
    for (const ParamIndex index : kSliderIndices) {
        cases.push_back({"render without a slider", PF_Cmd_RENDER, Hole::None, index, 100});
        cases.push_back({"render at amount 0 without a slider", PF_Cmd_RENDER, Hole::None, index, 0});
    }
    for (const HostApp app : {HostApp::AfterEffects, HostApp::PremierePro}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + " " + std::to_string(c.missingParam) +
                         (app == HostApp::PremierePro ? " in Premiere Pro" : " in After Effects"));
            const PixelFormatKind kind = app == HostApp::PremierePro ? PixelFormatKind::BGRA8 : PixelFormatKind::ARGB8;
            EffectHost host(app, &EffectMain);
            // Each case gets a fresh, fully started host, the setup commands included, so the one
            // hole is what differs from a working call.
            ASSERT_EQ(host.Start(), PF_Err_NONE);
            FrameBuffer input(kind, plugin_tests::SmallShape());
            input.FillPattern(4);
            FrameBuffer output(kind, plugin_tests::SmallShape());
            output.FillPixelBytes(0x3C);
            const std::vector<std::uint8_t> outputBefore = output.PixelBytes();
            host.params().SetInput(input.layer());
            host.params().SetSlider(AMOUNT, c.amount);
            host.params().SetPopup(7);
            // Registers the formats by pixel address, as a valid Premiere Pro render needs.
            // Otherwise a refusal could come from an unknown format and the case would pass for
            // the wrong reason.
            host.suites().SetFrameFormat(input.layer().data, host::PremiereFormatOf(kind));
            host.suites().SetFrameFormat(output.layer().data, host::PremiereFormatOf(kind));
            const std::vector<unsigned char> recordsBefore = RecordBytes(host.params());
            plugin_tests::FillWithPattern(host.out_data());
            const std::vector<unsigned char> outBefore = BytesOf(host.out_data());
            host.suites().ClearRecord();
            const int addParamCalls = host.session().addParamCalls();

            PF_ParamDef* list[PARAM_COUNT];
            // The hole is made in a copy of the pointer array. The host's own array stays whole,
            // so the records can still be read and compared after the call.
            std::copy(host.params().list(), host.params().list() + PARAM_COUNT, list);
            if (c.missingParam >= 0) list[c.missingParam] = nullptr;
            PF_UserChangedParamExtra popup{PRESET};
            // Named so that it lives until the end of the iteration; an unnamed temporary would be
            // gone before the call below.
            const host::BasicSuiteStandIn::Activation active(host.suites());
            // Calls the entry point directly because the host's Send has no way to leave out
            // in_data or out_data.
            const PF_Err result = EffectMain(c.cmd, c.hole == Hole::InData ? nullptr : &host.session().in_data(),
                                             c.hole == Hole::OutData ? nullptr : &host.out_data(),
                                             c.hole == Hole::Params ? nullptr : list,
                                             c.hole == Hole::Output ? nullptr : &output.layer(), &popup);
            EXPECT_EQ(result, PF_Err_BAD_CALLBACK_PARAM);
            EXPECT_EQ(output.PixelBytes(), outputBefore);
            // Matters most for the preset whose CONTRAST entry is null: the other sliders must
            // keep their values, so the entries have to be checked before the first one is
            // written.
            EXPECT_EQ(RecordBytes(host.params()), recordsBefore);  // nothing half-applied
            EXPECT_EQ(BytesOf(host.out_data()), outBefore);
            EXPECT_EQ(host.session().abortCalls(), 0);
            EXPECT_EQ(host.session().addParamCalls(), addParamCalls);
            // In Premiere Pro a complete render acquires a suite, so an empty record places the
            // refusal ahead of that step.
            EXPECT_TRUE(host.suites().events().empty());
        }
    }
}

}  // namespace
