// The effect's life in a host, every command through EffectMain: about, global
// setup, parameter setup, a preset change and a render in each pixel format,
// with the records registered at setup feeding the render.
#include "plugin/param_index.h"
#include "tests/hosts/effect_host.h"
#include "tests/plugin/host_fixture.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using host::EffectHost;
using host::FrameBuffer;
using host::HostApp;
using host::SuiteFunction;
using plugin_tests::KindName;

constexpr char kAbout[] = "Vornel Plugin v0.1 (Pelmar) - the look of analog videotape on a CRT television set.";

std::vector<SuiteFunction> Functions(const host::BasicSuiteStandIn& suites) {
    std::vector<SuiteFunction> functions;
    for (const host::SuiteEvent& event : suites.events()) functions.push_back(event.function);
    return functions;
}

TEST(Lifecycle, EveryCommandInEachPixelFormat) {
    for (const PixelFormatKind kind : plugin_tests::kAllKinds) {
        SCOPED_TRACE(KindName(kind));
        const HostApp app = host::HostAppFor(kind);
        const bool premiere = app == HostApp::PremierePro;
        EffectHost host(app, &EffectMain);
        PF_OutData& out = host.out_data();

        ASSERT_EQ(host.About(), PF_Err_NONE);
        EXPECT_STREQ(out.return_msg, kAbout);

        ASSERT_EQ(host.GlobalSetup(), PF_Err_NONE);
        EXPECT_EQ(out.my_version, 0x8001u);
        EXPECT_EQ(out.out_flags, 0x02000004);
        EXPECT_EQ(out.out_flags2, 0);
        if (premiere) {
            // One acquisition, the float format declared before the 8-bit one.
            EXPECT_EQ(Functions(host.suites()),
                      (std::vector<SuiteFunction>{SuiteFunction::AcquireSuite, SuiteFunction::ClearSupportedPixelFormats,
                                                  SuiteFunction::AddSupportedPixelFormat,
                                                  SuiteFunction::AddSupportedPixelFormat, SuiteFunction::ReleaseSuite}));
            EXPECT_EQ(host.suites().declaredFormats(),
                      (std::vector<PrPixelFormat>{PrPixelFormat_BGRA_4444_32f, PrPixelFormat_BGRA_4444_8u}));
            for (const host::SuiteEvent& event : host.suites().events()) {
                if (event.function == SuiteFunction::ClearSupportedPixelFormats ||
                    event.function == SuiteFunction::AddSupportedPixelFormat) {
                    EXPECT_EQ(event.effectRef, host.session().in_data().effect_ref);
                }
            }
        } else {
            EXPECT_TRUE(host.suites().events().empty());
        }

        out.num_params = 0;
        ASSERT_EQ(host.SetupParameters(), PF_Err_NONE);
        EXPECT_EQ(out.num_params, 40);
        ASSERT_TRUE(host.hasParameters());

        // "Televisor CRT": strong curvature, scanlines and mask.
        ASSERT_EQ(host.ChoosePreset(3), PF_Err_NONE);
        EXPECT_EQ(out.out_flags, 0x02000004 | PF_OutFlag_FORCE_RERENDER);
        EXPECT_EQ(host.params()[CURVATURE].u.fs_d.value, 55.0);

        FrameBuffer input(kind, plugin_tests::SmallShape());
        FrameBuffer output(kind, plugin_tests::SmallShape());
        input.FillPattern(7);
        output.FillPixelBytes(0x33);
        host.session().SetTime(48, 2, 24);
        host.suites().ClearRecord();
        ASSERT_EQ(host.Render(input, output), PF_Err_NONE);
        EXPECT_TRUE(output.OutsidePixelsUntouched());
        EXPECT_EQ(host.session().abortCalls(), output.height());
        if (premiere) {
            const PrPixelFormat format = host::PremiereFormatOf(kind);
            EXPECT_EQ(host.suites().reportedFormats(), (std::vector<PrPixelFormat>{format, format}));
            EXPECT_EQ(host.suites().acquisitions(), 1);
            EXPECT_EQ(host.suites().releases(), 1);
        } else {
            EXPECT_EQ(host.suites().acquisitions(), 0);
        }

        // The command renders what the driver of that format renders from the
        // same records.
        FrameBuffer expected(kind, plugin_tests::SmallShape());
        expected.FillPixelBytes(0x33);
        ASSERT_EQ(plugin_tests::RenderDirectly(kind, &host.session().in_data(), host.params().list(),
                                               &expected.layer()),
                  PF_Err_NONE);
        EXPECT_EQ(output.PixelBytes(), expected.PixelBytes());

        // The preset's values reached the render: the defaults look different.
        EffectHost plain(app, &EffectMain);
        ASSERT_EQ(plain.Start(), PF_Err_NONE);
        plain.session().SetTime(48, 2, 24);
        FrameBuffer plainOutput(kind, plugin_tests::SmallShape());
        ASSERT_EQ(plain.Render(input, plainOutput), PF_Err_NONE);
        EXPECT_NE(output.PixelBytes(), plainOutput.PixelBytes());

        EXPECT_EQ(host.suites().held(), 0);
        EXPECT_EQ(host.suites().unmatchedReleases(), 0);
        EXPECT_EQ(host.suites().callsWhileNotHeld(), 0);
    }
    EXPECT_EQ(host::BasicSuiteStandIn::CallsWithNoneActive(), 0);
}

// A render twice from the same records is the same frame, and a slider the
// user edits after a preset keeps its value into the render.
TEST(Lifecycle, EditedSliderFeedsTheRenderAndRepeatsExactly) {
    EffectHost host(HostApp::PremierePro, &EffectMain);
    ASSERT_EQ(host.Start(), PF_Err_NONE);
    ASSERT_EQ(host.ChoosePreset(4), PF_Err_NONE);
    host.params().SetSlider(AMOUNT, 0.0);
    ASSERT_EQ(host.ChangeParameter(AMOUNT), PF_Err_NONE);

    FrameBuffer input(PixelFormatKind::BGRA32F, plugin_tests::SmallShape());
    input.FillPattern(11);
    input.SetStored(0, 0, {1.5, -0.25, 7.0, 1.0});  // kept as is by the zero-amount copy
    FrameBuffer first(PixelFormatKind::BGRA32F, plugin_tests::SmallShape());
    FrameBuffer second(PixelFormatKind::BGRA32F, plugin_tests::SmallShape());
    ASSERT_EQ(host.Render(input, first), PF_Err_NONE);
    ASSERT_EQ(host.Render(input, second), PF_Err_NONE);
    EXPECT_EQ(first.PixelBytes(), input.PixelBytes());
    EXPECT_EQ(first.PixelBytes(), second.PixelBytes());
}

}  // namespace
