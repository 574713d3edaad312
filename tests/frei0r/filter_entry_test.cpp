// vornel.so as a frei0r host meets it through dlopen: what it says about
// itself and its parameters, the values it takes and keeps, and what it says
// about values and frame sizes it cannot use.
#include "frei0r/filter_instance.h"
#include "frei0r_library.h"
#include "plugin/param_table.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

using frei0r_test::CaptureStderr;
using frei0r_test::Frei0rLibrary;

// Loads the filter library for each test and drives it through the frei0r calls, with small
// wrappers passing numbers and texts by address as those calls expect. Instances made through Make
// are collected and destroyed in TearDown. One test builds FilterInstance objects directly
// instead, because it checks the settings in the effect's own units. Tests of messages make their
// calls inside CaptureStderr and search the text it returns.
class FilterEntryTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so no test calls into a library that
    // did not load.
    void SetUp() override { ASSERT_TRUE(filter_.loaded()) << filter_.error(); }
    void TearDown() override {
        for (f0r_instance_t instance : instances_) filter_.destruct(instance);
    }

    f0r_instance_t Make(unsigned width = 16, unsigned height = 8) {
        f0r_instance_t instance = filter_.construct(width, height);
        // A refused size gives null, which goes back to the test but is not kept for TearDown.
        if (instance != nullptr) instances_.push_back(instance);
        return instance;
    }
    void SetNumber(f0r_instance_t instance, int index, double value) { filter_.set_param_value(instance, &value, index); }
    double Number(f0r_instance_t instance, int index) {
        // The start value lies outside 0 to 1, so a call that writes nothing shows up in the
        // comparison.
        double value = -12345;
        filter_.get_param_value(instance, &value, index);
        return value;
    }
    void SetText(f0r_instance_t instance, int index, const char* text) {
        // A text parameter travels as the address of a char pointer, and the frei0r type is not
        // const, hence the cast.
        f0r_param_string value = const_cast<char*>(text);
        filter_.set_param_value(instance, &value, index);
    }
    std::string Text(f0r_instance_t instance, int index) {
        f0r_param_string value = nullptr;
        filter_.get_param_value(instance, &value, index);
        // The text is copied at once, so later calls on the instance cannot change what the test
        // compares.
        return value != nullptr ? value : "(null)";
    }

    // Still alive when TearDown destroys the instances, since members go only after it has run.
    Frei0rLibrary filter_;
    std::vector<f0r_instance_t> instances_;
};

// Positions of the controls the tests use.
constexpr int kPreset = 0;
// These positions follow the name list checked in NamesEveryParameterInOrderWithItsType; a
// parameter inserted or moved there shifts the ones here.
constexpr int kFrameRate = 1;
constexpr int kTimeScale = 2;
// The first slider: positions below it hold texts, those from it on hold doubles.
constexpr int kAmount = 3;
constexpr int kColorBleed = 4;
constexpr int kSaturation = 7;
constexpr int kTint = 9;
constexpr int kStaticNoise = 10;
constexpr int kSeed = 15;
constexpr int kLineCount = 24;
constexpr int kRgbMask = 25;
constexpr int kExposure = 28;
constexpr int kContrast = 29;

TEST_F(FilterEntryTest, DescribesItselfAsAnRgbaFilterOfFrei0rOne) {
    f0r_plugin_info_t info{};
    filter_.get_plugin_info(&info);
    EXPECT_STREQ(info.name, "vornel");
    EXPECT_EQ(info.plugin_type, F0R_PLUGIN_TYPE_FILTER);
    EXPECT_EQ(info.color_model, F0R_COLOR_MODEL_RGBA8888);
    EXPECT_EQ(info.frei0r_version, 1);
    EXPECT_EQ(info.num_params, 31);
    // Stops before a std::string would be built from a null pointer.
    ASSERT_NE(info.explanation, nullptr);
    EXPECT_NE(std::string(info.explanation).find("CRT"), std::string::npos) << info.explanation;
}

TEST_F(FilterEntryTest, NamesEveryParameterInOrderWithItsType) {
    // The three text controls of the filter, then the 28 sliders by identifier.
    const std::vector<std::string> names = {
        "preset", "frame_rate", "time_scale", "amount", "color_bleed", "horizontal_blur", "glow", "saturation",
        "temperature", "tint", "static_noise", "color_noise", "bottom_noise", "bottom_band_height", "tape_damage",
        "seed", "horizontal_jitter", "wave", "top_warp", "vertical_jitter", "ghost", "chroma_shift", "curvature",
        "scanlines", "line_count", "rgb_mask", "vignette", "flicker", "exposure_ev", "contrast", "brightness"};
    // Ties the list to the loop bound below, so that indexing it stays in range.
    ASSERT_EQ(names.size(), 31u);
    for (int i = 0; i < 31; ++i) {
        f0r_param_info_t info{};
        filter_.get_param_info(&info, i);
        ASSERT_NE(info.name, nullptr) << i;
        EXPECT_EQ(info.name, names[static_cast<std::size_t>(i)]);
        EXPECT_EQ(info.type, i < kAmount ? F0R_PARAM_STRING : F0R_PARAM_DOUBLE) << info.name;
        ASSERT_NE(info.explanation, nullptr) << info.name;
    }
    f0r_param_info_t bleed{};
    filter_.get_param_info(&bleed, kColorBleed);
    // The text gives both scales: 65 of 200 is the 0.325 that the filter reports as this slider's
    // default.
    EXPECT_STREQ(bleed.explanation, "Color bleed (Sangrado de color): 0 to 1 for 0 to 200, default 65");

    // Indices outside the list leave the host's record alone.
    for (const int outside : {-1, 31, 1000}) {
        // Recognisable values, so that any write to the record shows.
        f0r_param_info_t info{"untouched", 77, nullptr};
        filter_.get_param_info(&info, outside);
        EXPECT_STREQ(info.name, "untouched");
        EXPECT_EQ(info.type, 77);
    }
}

TEST_F(FilterEntryTest, ReportsTheFirstPresetAndTheDefaultsFromZeroToOne) {
    f0r_instance_t instance = Make();
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(Text(instance, kPreset), "VHS clasico");
    EXPECT_EQ(Text(instance, kFrameRate), "0");
    EXPECT_EQ(Text(instance, kTimeScale), "1");
    EXPECT_EQ(Number(instance, kAmount), 1);
    EXPECT_EQ(Number(instance, kColorBleed), 0.325);
    EXPECT_EQ(Number(instance, kSaturation), 0.425);
    EXPECT_EQ(Number(instance, kTint), 0.5);
    EXPECT_EQ(Number(instance, kSeed), 0.0042);
    // Line count runs from 100 to 1080, so its default of 480 lies at (480 - 100) / 980. The
    // comparisons are exact, not approximate.
    EXPECT_EQ(Number(instance, kLineCount), 380.0 / 980.0);
    EXPECT_EQ(Number(instance, kExposure), 0.5);
    EXPECT_EQ(Number(instance, kContrast), 0.5);

    // Values read back as the host set them; the text controls as the filter read them.
    SetNumber(instance, kColorBleed, 0.75);
    // Preset names match regardless of case and of the tilde, and the filter's own spelling is
    // what reads back.
    SetText(instance, kPreset, "cinta DAÑADA");
    SetText(instance, kFrameRate, "29.97");
    SetText(instance, kTimeScale, "1000");
    EXPECT_EQ(Number(instance, kColorBleed), 0.75);
    EXPECT_EQ(Text(instance, kPreset), "Cinta danada");
    EXPECT_EQ(Text(instance, kFrameRate), "30000/1001");
    EXPECT_EQ(Text(instance, kTimeScale), "1000");
}

// The effect's units a frame is rendered with, slider by slider.
double Units(const vornel_frei0r::FilterInstance& instance, ParamIndex index) {
    // Settings keeps its sliders in the order of kSliderIndices, so the place of an index in that
    // list is also the place of its value.
    for (std::size_t k = 0; k < kSliderCount; ++k) {
        if (kSliderIndices[k] == index) return instance.Settings().sliders[k];
    }
    // Reached when the index is not in the list; no test expects this number.
    return -12345;
}

// Set receives the address of the value, as a host would pass it: of a double here, of a char
// pointer in the function below.
void SetSlider(vornel_frei0r::FilterInstance& instance, int position, double value) { instance.Set(position, &value); }
void SetControl(vornel_frei0r::FilterInstance& instance, int position, const char* text) { instance.Set(position, &text); }

// What GStreamer does at start and Kdenlive and MLT for every frame: every
// slider at the default the filter reports.
void SetEverySliderToItsDefault(vornel_frei0r::FilterInstance& instance) {
    // Get returns a slider's current value, so this writes defaults only while no slider of the
    // instance has been moved.
    for (int position = kAmount; position < 31; ++position) {
        double value = -1;
        instance.Get(position, &value);
        SetSlider(instance, position, value);
    }
}

TEST_F(FilterEntryTest, SlidersAtTheirDefaultsFollowThePresetAndMovedOnesKeepTheirValues) {
    using vornel_frei0r::FilterInstance;
    {
        FilterInstance instance(16, 8);
        SetControl(instance, kPreset, "7");  // Blanco y negro
        EXPECT_EQ(Units(instance, SATURATION), 0);
        EXPECT_EQ(Units(instance, CONTRAST), 115);
        EXPECT_EQ(Units(instance, AMOUNT), 100) << "no preset writes the amount";
        // Writing a slider's default counts as leaving it alone, so the preset's 0 and 115 must
        // survive these 28 writes.
        SetEverySliderToItsDefault(instance);
        EXPECT_EQ(Units(instance, SATURATION), 0) << "the defaults a host writes leave the preset's look";
        EXPECT_EQ(Units(instance, CONTRAST), 115);
    }
    {
        // Set by position as ffmpeg does, a preset first and two sliders after it.
        FilterInstance instance(16, 8);
        SetEverySliderToItsDefault(instance);
        SetControl(instance, kPreset, "3");  // Televisor CRT
        // A slider away from its default wins over the preset, while the untouched RGB mask still
        // takes the preset's 42.
        SetSlider(instance, kContrast, 0.45);
        EXPECT_EQ(Units(instance, CONTRAST), 90);
        EXPECT_EQ(Units(instance, RGB_MASK), 42);
        // A moved slider keeps its value through a change of preset.
        SetControl(instance, kPreset, "cinta DAÑADA");
        EXPECT_EQ(Units(instance, CONTRAST), 90);
        EXPECT_EQ(Units(instance, STATIC_NOISE), 48);
        // Back at its default, written with six digits as hosts print it, it follows the preset again.
        SetControl(instance, kPreset, "Televisor CRT");
        // Away from the default the slider's own value counts: 0.6 of 200 is 120.
        SetSlider(instance, kColorBleed, 0.6);
        EXPECT_EQ(Units(instance, COLOR_BLEED), 120);
        // Taken as a plain value this would be 65 units; as the default it hands the control back
        // to the preset, which has 25.
        SetSlider(instance, kColorBleed, 0.325);
        EXPECT_EQ(Units(instance, COLOR_BLEED), 25) << "Televisor CRT's color_bleed";
        // The default is 380 / 980 = 0.3877551..., so six digits do not equal it exactly.
        // Converted directly they would give about 479.9999; the exact 480 shows that the default
        // is recognised within a tolerance.
        SetSlider(instance, kLineCount, 0.387755);
        EXPECT_EQ(Units(instance, LINE_COUNT), 480);
        // An empty choice is no choice: the defaults.
        SetControl(instance, kPreset, "");
        // Color bleed falls back to its default of 65, but contrast was moved by hand and keeps
        // its 90 even without a preset.
        EXPECT_EQ(Units(instance, COLOR_BLEED), 65);
        EXPECT_EQ(Units(instance, CONTRAST), 90);
    }
}

// One row of the bad text table. The value in readBack is one of the three good texts that the
// loop sets first.
struct BadText {
    int position;
    const char* given;
    const char* later;     // another bad text, said nothing about
    const char* readBack;  // what is kept
    // Searched for within the captured output, so a row may give only part of the message.
    const char* said;
};

TEST_F(FilterEntryTest, BadTextIsNamedOnceAndTheLastGoodValueKept) {
    const BadText cases[] = {
        {kPreset, "Televisor LCD", "9", "Televisor CRT",
         "vornel: unknown preset 'Televisor LCD', keeping \"Televisor CRT\"; the presets are 1 \"VHS clasico\""},
        {kPreset, "0", "-1", "Televisor CRT", "unknown preset '0'"},  // frei0r's own test harness sets "0"
        {kFrameRate, "25fps", "-1", "25",
         "vornel: frame_rate '25fps' is not a frame rate such as 25, 30000/1001 or 29.97 (0 for none, at most 1000); "
         "keeping 25"},
        {kTimeScale, "0", "ms", "1000", "vornel: time_scale '0' is not a number of host time units per second"},
    };
    // Each row needs a new instance: a message appears once per instance and parameter, so a
    // shared one would stay silent for the second preset row.
    for (const BadText& c : cases) {
        f0r_instance_t instance = Make();
        ASSERT_NE(instance, nullptr);
        SetText(instance, kPreset, "Televisor CRT");
        SetText(instance, kFrameRate, "25");
        SetText(instance, kTimeScale, "1000");
        const std::string said = CaptureStderr([&] { SetText(instance, c.position, c.given); });
        EXPECT_NE(said.find(c.said), std::string::npos) << said;
        EXPECT_EQ(Text(instance, c.position), c.readBack);
        // Neither the same text again nor a different bad one may add a message: what counts is
        // that the parameter has been reported, not which text it was.
        EXPECT_EQ(CaptureStderr([&] {
                      for (int frame = 0; frame < 3; ++frame) {
                          SetText(instance, c.position, c.given);
                          SetText(instance, c.position, c.later);
                      }
                  }),
                  "")
            << "said once per instance and parameter";
        EXPECT_EQ(Text(instance, c.position), c.readBack);
    }
    f0r_instance_t instance = Make();
    const char* none = nullptr;
    SetText(instance, kPreset, "Magenta");
    // The address is valid and the pointer stored there is null. This differs from a null address,
    // which CallsWithoutAnInstanceOrAValueDoNothing covers and which changes nothing.
    filter_.set_param_value(instance, &none, kPreset);
    EXPECT_EQ(Text(instance, kPreset), "VHS clasico") << "a null text chooses nothing: the defaults";
}

// The kept value is on the host's scale of 0 to 1, while the message also shows it in the effect's
// units.
struct Clamp {
    int index;
    double given;
    double kept;
    const char* said;  // part of the message, or empty for none
};

TEST_F(FilterEntryTest, NumbersOutsideZeroToOneAreClampedAndNamedOnce) {
    constexpr double kInf = std::numeric_limits<double>::infinity();
    constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
    // The number in brackets is the clamped value in the effect's units: color bleed 1 is 200,
    // tint 0 is -100. Both ends of the range are valid and silent. NaN has no nearest end, so the
    // value before it stays, here the default 0.325.
    const Clamp cases[] = {
        {kColorBleed, 1.25, 1, "vornel: color_bleed 1.25 is outside 0 to 1; using 1 (200)"},
        {kColorBleed, -0.5, 0, "color_bleed -0.5 is outside 0 to 1; using 0 (0)"},
        {kColorBleed, 0.99875, 0.99875, ""},
        {kTint, 0, 0, ""},
        {kTint, -0.01, 0, "tint -0.01 is outside 0 to 1; using 0 (-100)"},
        {kSeed, 1e9, 1, "seed 1e+09 is outside 0 to 1; using 1 (10000)"},
        {kLineCount, 65, 1, "line_count 65 is outside 0 to 1; using 1 (1080)"},
        {kLineCount, 1, 1, ""},
        {kExposure, kInf, 1, "exposure_ev inf is outside 0 to 1; using 1 (4)"},
        {kExposure, -kInf, 0, "using 0 (-4)"},
        {kColorBleed, kNan, 0.325, "vornel: color_bleed is not a number; keeping 0.325"},
    };
    for (const Clamp& c : cases) {
        f0r_instance_t instance = Make();
        ASSERT_NE(instance, nullptr);
        const std::string said = CaptureStderr([&] { SetNumber(instance, c.index, c.given); });
        // Read before the second capture, whose writes change the kept value.
        EXPECT_EQ(Number(instance, c.index), c.kept) << c.index << " set to " << c.given;
        if (*c.said == '\0') EXPECT_EQ(said, "") << c.index << " set to " << c.given;
        else EXPECT_NE(said.find(c.said), std::string::npos) << said;
        // Hosts set every parameter before every frame, and the harness a new value each time.
        const std::string again = CaptureStderr([&] {
            // Mixes both kinds of bad number, so a parameter reported for NaN must also stay
            // silent for 7, and one reported for its range silent for NaN.
            for (const double value : {c.given, 7.0, -3.0, kNan}) SetNumber(instance, c.index, value);
        });
        // In the silent rows the given value was good, so 7 is the first bad one there and may be
        // reported.
        if (*c.said != '\0') {
            EXPECT_EQ(again, "") << "said once per instance and parameter";
        }
    }

    f0r_instance_t instance = Make();
    SetNumber(instance, kColorBleed, 0.6);
    // A NaN with its sign bit set must be treated like any other, and the value kept is the last
    // one set, not the default.
    const std::string said = CaptureStderr([&] { SetNumber(instance, kColorBleed, -kNan); });
    EXPECT_NE(said.find("color_bleed is not a number; keeping 0.6"), std::string::npos) << said;
    EXPECT_EQ(Number(instance, kColorBleed), 0.6);
}

TEST_F(FilterEntryTest, CallsWithoutAnInstanceOrAValueDoNothing) {
    // Serves as the value to set and as the target of the reads, so finding 5 at the end shows
    // that no read wrote to it.
    double value = 5;
    filter_.set_param_value(nullptr, &value, kAmount);
    filter_.get_param_value(nullptr, &value, kAmount);
    EXPECT_EQ(value, 5);
    // Sized for the 16x8 instance that Make builds by default, and used as both input and output.
    std::vector<std::uint32_t> frame(16 * 8, 0x01020304);
    filter_.update(nullptr, 0, frame.data(), frame.data());
    EXPECT_EQ(frame[0], 0x01020304u);
    filter_.destruct(nullptr);

    f0r_instance_t instance = Make();
    ASSERT_NE(instance, nullptr);
    filter_.set_param_value(instance, nullptr, kAmount);
    filter_.get_param_value(instance, nullptr, kAmount);
    // The nearest positions on either side of the valid 0 to 30.
    for (const int outside : {-1, 31}) {
        filter_.set_param_value(instance, &value, outside);
        filter_.get_param_value(instance, &value, outside);
    }
    EXPECT_EQ(value, 5);
    // Each call lacks one of the two buffers. The frame is the output of the first call, which
    // must leave it unwritten without an input.
    filter_.update(instance, 0, nullptr, frame.data());
    filter_.update(instance, 0, frame.data(), nullptr);
    EXPECT_EQ(frame[0], 0x01020304u);
}

// Being made and being reported are separate: a size can draw a message and still give an
// instance.
struct Size {
    unsigned width;
    unsigned height;
    bool made;
    const char* said;  // part of the message, or empty for none
};

TEST_F(FilterEntryTest, WidthsWhoseRowsFfmpegPadsAreNamedAndOnlyImpossibleSizesRefused) {
    // The suggested pad is the next multiple of 16, so 1080 becomes 1088 and 1 becomes 16, and the
    // crop restores the original width. Heights play no part in this. The last row must print its
    // height as the full unsigned number, not as -1.
    const Size cases[] = {
        {16, 8, true, ""},
        {1920, 1080, true, ""},
        {4096, 2160, true, ""},
        {32, 7, true, ""},  // any height
        {1080, 1920, true,
         "vornel: 1080x1920 frames: ffmpeg pads the rows of frames whose width is not a multiple of 16 pixels, "
         "and a frei0r filter cannot know it, so there the picture comes out sheared; in ffmpeg pad the width to "
         "1088 and crop it after: -vf \"pad=1088:ih,frei0r=vornel:...,crop=1080:ih:0:0\""},
        {24, 16, true, "24x16 frames: ffmpeg pads the rows"},
        {1, 1, true, "pad=16:ih,frei0r=vornel:...,crop=1:ih:0:0"},
        {0, 8, false, "cannot render 0x8 frames: width and height must be 1 to 32768"},
        {8, 0, false, "cannot render 8x0 frames"},
        {40000, 8, false, "cannot render 40000x8 frames"},
        {8, 4294967295u, false, "cannot render 8x4294967295 frames"},
    };
    for (const Size& c : cases) {
        // Declared outside the lambda so that the result can be checked after the capture ends;
        // null is an expected outcome for the refused sizes.
        f0r_instance_t instance = nullptr;
        const std::string said = CaptureStderr([&] { instance = Make(c.width, c.height); });
        EXPECT_EQ(instance != nullptr, c.made) << c.width << "x" << c.height;
        if (*c.said == '\0') EXPECT_EQ(said, "") << c.width << "x" << c.height;
        else EXPECT_NE(said.find(c.said), std::string::npos) << said;
    }
}

}  // namespace
