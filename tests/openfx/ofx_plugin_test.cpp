// Vornel.ofx as a host sees it before any pixel: the binary's plug-in
// record, what describe and describe in context declare, the preset through
// the parameter suite, the clip actions, and the answers to a host that
// gets something wrong.
#include "ofx_fixture.h"

#include <string>
#include <vector>

namespace ofx_host {
namespace {

using Strings = std::vector<std::string>;

// Adds nothing to the fixture; it gives these tests a suite name of their own. Each test starts
// with a fresh host from SetUp.
class OfxPluginTest : public OfxTest {};

TEST_F(OfxPluginTest, TheBinaryHoldsOneImageEffectWithAStableIdentifier) {
    EXPECT_EQ(host_->NumberOfPlugins(), 1);
    EXPECT_EQ(host_->PluginApi(), "OfxImageEffectPluginAPI");
    EXPECT_EQ(host_->ApiVersion(), 1);
    // Hosts find the plug-in of a saved project by its identifier, so another string here would
    // cut existing projects off from it.
    EXPECT_EQ(host_->Identifier(), "com.pelmar.VornelPlugin");
    EXPECT_EQ(host_->VersionMajor(), 0u);
    EXPECT_EQ(host_->VersionMinor(), 1u);
}

TEST_F(OfxPluginTest, DescribeDeclaresContextsDepthsAndThreading) {
    const PropertySet& p = host_->descriptor().props;
    EXPECT_EQ(p.String("OfxPropLabel"), "Vornel Plugin");
    EXPECT_EQ(p.String("OfxImageEffectPluginPropGrouping"), "Pelmar");
    // The vectors are compared element by element, so the order of the contexts and of the depths
    // below is checked too.
    EXPECT_EQ(p.Strings("OfxImageEffectPropSupportedContexts"),
              (Strings{"OfxImageEffectContextFilter", "OfxImageEffectContextGeneral"}));
    EXPECT_EQ(p.Strings("OfxImageEffectPropSupportedPixelDepths"),
              (Strings{"OfxBitDepthByte", "OfxBitDepthShort", "OfxBitDepthFloat"}));
    EXPECT_EQ(p.String("OfxImageEffectPluginRenderThreadSafety"), "OfxImageEffectRenderFullySafe");
    // With 0 the host is told not to split one frame among threads of its own. Together with the
    // refusal of tiles below, this means the plug-in is handed whole images.
    EXPECT_EQ(p.Int("OfxImageEffectPluginPropHostFrameThreading"), 0);
    EXPECT_EQ(p.Int("OfxImageEffectPropSupportsTiles"), 0);
    EXPECT_EQ(p.Int("OfxImageEffectPropSupportsMultipleClipDepths"), 0);
}

TEST_F(OfxPluginTest, DescribeInContextGivesTwoRgbaClipsAndTheParametersInFiveGroups) {
    for (const std::string context : {"OfxImageEffectContextFilter", "OfxImageEffectContextGeneral"}) {
        SCOPED_TRACE(context);
        // The descriptor belongs to the host, so the reference below must be taken after the
        // restart, which destroys the previous host.
        Restart(HostOptions{}, context);
        const Effect& d = host_->contextDescriptor();
        ASSERT_EQ(d.clips.size(), 2u);
        for (const char* clip : {"Source", "Output"}) {
            EXPECT_EQ(d.clips.at(clip)->props.Strings("OfxImageEffectPropSupportedComponents"),
                      Strings{"OfxImageComponentRGBA"});
        }
        const auto& params = d.params.params;
        int doubles = 0, groups = 0;
        for (const auto& p : params) {
            // A comparison counts as 1 or 0, so each sum is the number of parameters of that type.
            doubles += p->type == "OfxParamTypeDouble";
            groups += p->type == "OfxParamTypeGroup";
        }
        EXPECT_EQ(doubles, 27);
        EXPECT_EQ(groups, 5);
        // 1 + 27 + 1 + 5 = 34. With 27 doubles and five groups counted, exactly two parameters
        // remain, and PRESET and SEED are looked up below, so an extra parameter of another type
        // fails here.
        ASSERT_EQ(params.size(), 34u);  // the choice, 27 doubles, SEED and five groups

        const Param* preset = d.params.Find("PRESET");
        ASSERT_NE(preset, nullptr);
        EXPECT_EQ(preset->type, "OfxParamTypeChoice");
        EXPECT_EQ(preset->props.String("OfxPropLabel"), "Preset");
        // The order matters as much as the names: the choice is stored as an index, so moving an
        // entry would change what index 6 selects in the preset tests.
        EXPECT_EQ(preset->props.Strings("OfxParamPropChoiceOption"),
                  (Strings{"VHS clasico", "VHS limpio", "Televisor CRT", "Cinta danada", "Verde analogico", "Magenta",
                           "Blanco y negro", "Cine calido"}));
        EXPECT_EQ(preset->props.Int("OfxParamPropDefault"), 0);
        EXPECT_EQ(preset->props.Int("OfxParamPropAnimates"), 0);

        const Param* seed = d.params.Find("SEED");
        ASSERT_NE(seed, nullptr);
        EXPECT_EQ(seed->type, "OfxParamTypeInteger");
        EXPECT_EQ(seed->props.Int("OfxParamPropDefault"), 42);
        EXPECT_EQ(seed->props.Int("OfxParamPropMax"), 10000);
        EXPECT_EQ(seed->props.String("OfxParamPropParent"), "GROUP_NOISE");

        struct Slider {
            const char* name;
            const char* label;
            // Spelt this way because default is a keyword.
            double min, max, dephault;
            const char* parent;
        };
        // A sample of the 27 sliders: AMOUNT and at least one from each of the five groups. A
        // change to a range, default, label or group of one of these has to be made here as well.
        const Slider sliders[] = {
            {"AMOUNT", "Cantidad del efecto", 0, 100, 100, ""},
            {"COLOR_BLEED", "Sangrado de color", 0, 200, 65, "GROUP_COLOR"},
            {"TEMPERATURE", "Temperatura", -100, 100, 4, "GROUP_COLOR"},
            {"BOTTOM_BAND_HEIGHT", "Altura banda inferior", 0, 30, 3, "GROUP_NOISE"},
            {"CHROMA_SHIFT", "Desfase de color", -100, 100, 8, "GROUP_DISTORTION"},
            {"LINE_COUNT", "Numero de lineas", 100, 1080, 480, "GROUP_CRT"},
            {"EXPOSURE_EV", "Exposicion EV", -4, 4, 0, "GROUP_FINAL"},
            {"BRIGHTNESS", "Brillo", -100, 100, 0, "GROUP_FINAL"},
        };
        for (const Slider& s : sliders) {
            SCOPED_TRACE(s.name);
            const Param* p = d.params.Find(s.name);
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(p->type, "OfxParamTypeDouble");
            EXPECT_EQ(p->props.String("OfxPropLabel"), s.label);
            // The limits and defaults are whole numbers that a double holds exactly, so plain
            // equality is enough. The displayed range must equal the permitted one.
            EXPECT_EQ(p->props.Double("OfxParamPropMin"), s.min);
            EXPECT_EQ(p->props.Double("OfxParamPropMax"), s.max);
            EXPECT_EQ(p->props.Double("OfxParamPropDisplayMin"), s.min);
            EXPECT_EQ(p->props.Double("OfxParamPropDisplayMax"), s.max);
            EXPECT_EQ(p->props.Double("OfxParamPropDefault"), s.dephault);
            EXPECT_EQ(p->props.String("OfxParamPropParent"), s.parent);
        }
        const Param* group = d.params.Find("GROUP_CRT");
        ASSERT_NE(group, nullptr);
        EXPECT_EQ(group->props.String("OfxPropLabel"), "Pantalla CRT");
    }
}

// Sets two sliders, chooses a preset and looks at what was overwritten. 55 and 77 are chosen to
// differ from the expected results: COLOR_NOISE must go from 77 to 0, while AMOUNT must still be
// 55.
TEST_F(OfxPluginTest, ChoosingAPresetSetsTheSlidersButNotAmountAndLaterEditsStay) {
    SetDouble("AMOUNT", 55);
    SetDouble("COLOR_NOISE", 77);
    ASSERT_EQ(host_->UserSetsChoice("PRESET", 6), kOK);  // "Blanco y negro"
    const ParamSet& params = host_->instance().params;
    EXPECT_EQ(params.Find("SATURATION")->doubleValue, 0);
    EXPECT_EQ(params.Find("TEMPERATURE")->doubleValue, 0);
    EXPECT_EQ(params.Find("COLOR_NOISE")->doubleValue, 0);
    EXPECT_EQ(params.Find("CONTRAST")->doubleValue, 115);
    EXPECT_EQ(params.Find("SEED")->intValue, 42);
    EXPECT_EQ(params.Find("AMOUNT")->doubleValue, 55) << "AMOUNT is not part of a preset";
    // The test host keeps a count of writes on each parameter. Checking that there is no count is
    // stronger than comparing the value, since it also rules out writing 55 back.
    EXPECT_FALSE(params.Find("AMOUNT")->props.Has("vornelTestWrites")) << "never written";
    EXPECT_EQ(params.Find("HORIZONTAL_BLUR")->props.Int("vornelTestWrites"), 1) << "every row written once";
    // The writes must be bracketed by a single edit begin and end, which lets a host undo the
    // preset in one step. A depth of 0 shows that the edit was closed again.
    EXPECT_EQ(params.editsBegun, 1);
    EXPECT_EQ(params.editDepth, 0);

    // A slider the user moves afterwards keeps its value; other changes write nothing.
    ASSERT_EQ(host_->UserSetsDouble("CONTRAST", 150), kReplyDefault);
    EXPECT_EQ(params.Find("CONTRAST")->doubleValue, 150);
    // Still 1 from the preset: editing CONTRAST did not apply the preset a second time.
    EXPECT_EQ(params.Find("SATURATION")->props.Int("vornelTestWrites"), 1);

    // "Cinta danada", then a value outside the choices: "VHS clasico".
    ASSERT_EQ(host_->UserSetsChoice("PRESET", 3), kOK);
    EXPECT_EQ(params.Find("TAPE_DAMAGE")->doubleValue, 72);
    ASSERT_EQ(host_->UserSetsChoice("PRESET", 12), kOK);
    // The 12 here is the slider value of the first preset and has nothing to do with the index 12
    // above. It replaces the 72 of preset 3, which shows that the invalid index was not merely
    // ignored.
    EXPECT_EQ(params.Find("TAPE_DAMAGE")->doubleValue, 12);
    // The user's 150 is gone as well: an edit lasts only until the next preset is chosen.
    EXPECT_EQ(params.Find("CONTRAST")->doubleValue, 100);
}

// Hosts also send this action for values that a plug-in wrote itself, with a different reason.
// Answering those as if the user had chosen the preset would overwrite the sliders again.
TEST_F(OfxPluginTest, APresetChangeTheHostMadeItselfWritesNothing) {
    // Set directly, so that the action below, with its own reason, is the only notice the plug-in
    // gets.
    host_->instance().params.Find("PRESET")->intValue = 6;
    PropertySet in;
    in.SetString("OfxPropType", {"OfxTypeParameter"});
    in.SetString("OfxPropName", {"PRESET"});
    in.SetString("OfxPropChangeReason", {"OfxChangePluginEdited"});
    in.SetDouble("OfxPropTime", {0.0});
    EXPECT_EQ(host_->Action("OfxActionInstanceChanged", &host_->instance(), &in, nullptr), kReplyDefault);
    // Applying preset 6 would have made this 0, as the test above shows; 85 is the value from
    // before.
    EXPECT_EQ(host_->instance().params.Find("SATURATION")->doubleValue, 85);
}

TEST_F(OfxPluginTest, ClipActionsAskForTheWholeSourceAndKeepItsPremultiplication) {
    // Negative corners and an origin away from zero reveal a region given relative to the image
    // instead of in the host's coordinates.
    const ImageLayout layout{-5, -3, 30, 20, "OfxBitDepthByte", "OfxImageAlphaUnPremultiplied"};
    UseImages(layout, layout);
    PropertySet prefs;
    ASSERT_EQ(host_->ClipPreferences(prefs), kOK);
    EXPECT_EQ(prefs.String("OfxImageEffectPropPreMultiplication"), "OfxImageAlphaUnPremultiplied");
    // Tells the host that the output changes with time even over a still source, so a frame must
    // not be reused for other times.
    EXPECT_EQ(prefs.Int("OfxImageEffectFrameVarying"), 1);
    PropertySet roi;
    ASSERT_EQ(host_->RegionsOfInterest(0, roi), kOK);
    // Stops the test here if the region is absent, because at() on the next line would throw.
    ASSERT_TRUE(roi.Has("OfxImageClipPropRoI_Source"));
    // The same four numbers as the source's bounds, in the order x1, y1, x2, y2: the whole image
    // is requested.
    EXPECT_EQ(roi.values.at("OfxImageClipPropRoI_Source").doubles, (std::vector<double>{-5, -3, 30, 20}));
}

TEST_F(OfxPluginTest, BadInputFromTheHostGetsTheInterfacesCodes) {
    const ImageLayout layout{0, 0, 16, 8};
    const int window[4] = {0, 0, 16, 8};
    Effect& effect = host_->instance();

    // An action the plug-in doesn't know gets the default reply and not an error, so that hosts
    // can send newer ones.
    EXPECT_EQ(host_->Action("OfxSomeFutureAction", &effect, nullptr, nullptr), kReplyDefault);
    EXPECT_EQ(host_->Action(nullptr, &effect, nullptr, nullptr), kErrValue);
    EXPECT_EQ(host_->Action("OfxImageEffectActionRender", &effect, nullptr, nullptr), kErrBadHandle);
    EXPECT_EQ(host_->Action("OfxImageEffectActionRender", nullptr, nullptr, nullptr), kErrBadHandle);
    EXPECT_EQ(host_->Action("OfxActionInstanceChanged", &effect, nullptr, nullptr), kErrBadHandle);
    {
        PropertySet in;
        in.SetString("OfxImageEffectPropContext", {"OfxImageEffectContextTransition"});
        // A separate effect receives the refused description, so the instance used by the cases
        // below is left alone.
        Effect other;
        EXPECT_EQ(host_->Action("OfxImageEffectActionDescribeInContext", &other, &in, nullptr), kErrUnsupported);
    }

    // One fault per case: spoil changes the valid images or clips just before the render, and
    // expected is the status that must come back. Cases that leave the images alone put the fault
    // in the window instead.
    struct Bad {
        const char* what;
        std::function<void(TestImage& source, TestImage& output)> spoil;
        int window[4];
        int expected;
    };
    // Absent images and impossible geometry give kFailed; formats that are unsupported or don't
    // match give kErrImageFormat. The sizes sit close to the limit: a window ending at 17 is one
    // column past the source's 16, and 16 pixels of 4 bytes need 64 bytes, so rows 60 apart would
    // overlap. The sign of the row bytes only gives the direction of the rows. An empty window is
    // no error and gives kOK.
    const Bad cases[] = {
        {"no source image", [&](TestImage&, TestImage&) { effect.clips.at("Source")->fetch = nullptr; }, {0, 0, 16, 8}, kFailed},
        {"no output image", [&](TestImage&, TestImage&) { effect.clips.at("Output")->fetch = [] { return static_cast<PropertySet*>(nullptr); }; }, {0, 0, 16, 8}, kFailed},
        {"null pixels", [](TestImage& s, TestImage&) { s.props.SetPointer("OfxImagePropData", nullptr); }, {0, 0, 16, 8}, kFailed},
        {"window beyond the source", [](TestImage&, TestImage&) {}, {0, 0, 17, 8}, kFailed},
        {"window below the output", [](TestImage&, TestImage& o) { o.props.SetInt("OfxImagePropBounds", {0, 1, 16, 8}); }, {0, 0, 16, 8}, kFailed},
        {"inverted bounds", [](TestImage& s, TestImage&) { s.props.SetInt("OfxImagePropBounds", {16, 0, 0, 8}); }, {0, 0, 16, 8}, kFailed},
        {"rows closer than a row of pixels", [](TestImage& s, TestImage&) { s.props.SetInt("OfxImagePropRowBytes", {-60}); }, {0, 0, 16, 8}, kFailed},
        {"half floats", [](TestImage& s, TestImage& o) { s.props.SetString("OfxImageEffectPropPixelDepth", {"OfxBitDepthHalf"}); o.props.SetString("OfxImageEffectPropPixelDepth", {"OfxBitDepthHalf"}); }, {0, 0, 16, 8}, kErrImageFormat},
        {"RGB without alpha", [](TestImage& s, TestImage&) { s.props.SetString("OfxImageEffectPropComponents", {"OfxImageComponentRGB"}); }, {0, 0, 16, 8}, kErrImageFormat},
        {"depths that differ", [](TestImage&, TestImage& o) {
             // A valid 16-bit description; its pixels are never reached.
             o.props.SetString("OfxImageEffectPropPixelDepth", {"OfxBitDepthShort"});
             // 16 pixels of 8 bytes each, so that the row length is valid and only the differing
             // depth can be the reason for the refusal.
             o.props.SetInt("OfxImagePropRowBytes", {16 * 8});
         }, {0, 0, 16, 8}, kErrImageFormat},
        {"no bounds", [](TestImage& s, TestImage&) { s.props.values.erase("OfxImagePropBounds"); }, {0, 0, 16, 8}, kFailed},
        {"an empty window", [](TestImage&, TestImage&) {}, {4, 4, 4, 8}, kOK},
    };
    for (const Bad& c : cases) {
        SCOPED_TRACE(c.what);
        // Builds new images and sets both fetch callbacks again, which undoes what the previous
        // case spoiled.
        UseImages(layout, layout);
        c.spoil(*source_, *output_);
        EXPECT_EQ(host_->Render(0, c.window), c.expected);
        // 0xEE is the fill UseImages gives the output, so a changed byte would mean that a refused
        // render had already begun to write.
        const std::uint8_t* first = output_->Pixel(0, 0);
        EXPECT_TRUE(first[0] == 0xEE && first[3] == 0xEE) << "nothing written";
        // Each image fetched must be released on the failure paths too, or the host would keep it
        // for good.
        EXPECT_EQ(effect.clips.at("Source")->fetched, effect.clips.at("Source")->released);
        EXPECT_EQ(effect.clips.at("Output")->fetched, effect.clips.at("Output")->released);
    }
    {
        // Restores valid images after the last case, so the absent window is what the plug-in
        // objects to.
        UseImages(layout, layout);
        PropertySet in;
        in.SetDouble("OfxPropTime", {0.0});
        EXPECT_EQ(host_->Action("OfxImageEffectActionRender", &effect, &in, nullptr), kErrValue) << "no render window";
    }
    (void)window;
}

// Uses no fixture, since SetUp would start a host with the default options. The binary must still
// open without the suite; the refusal comes only as the answer to the load action, which is
// therefore sent by hand instead of through Start.
TEST(OfxHostFeatures, AHostWithoutTheParameterSuiteIsRefusedAtLoad) {
    HostOptions options;
    options.offerParams = false;
    Host host(options);
    ASSERT_TRUE(host.Open(BundleBinary())) << host.error();
    EXPECT_EQ(host.Action("OfxActionLoad", nullptr, nullptr, nullptr), kErrMissingHostFeature);
}

}  // namespace
}  // namespace ofx_host
