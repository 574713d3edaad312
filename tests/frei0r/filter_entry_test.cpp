// vornel.so as a frei0r host meets it through dlopen: what it says about
// itself and its parameters, the values it takes and keeps, and what it says
// about values and frame sizes it cannot use.
#include "frei0r_library.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

using frei0r_test::CaptureStderr;
using frei0r_test::Frei0rLibrary;

class FilterEntryTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(filter_.loaded()) << filter_.error(); }
    void TearDown() override {
        for (f0r_instance_t instance : instances_) filter_.destruct(instance);
    }

    f0r_instance_t Make(unsigned width = 16, unsigned height = 8) {
        f0r_instance_t instance = filter_.construct(width, height);
        if (instance != nullptr) instances_.push_back(instance);
        return instance;
    }
    void SetNumber(f0r_instance_t instance, int index, double value) { filter_.set_param_value(instance, &value, index); }
    double Number(f0r_instance_t instance, int index) {
        double value = -12345;
        filter_.get_param_value(instance, &value, index);
        return value;
    }
    void SetText(f0r_instance_t instance, int index, const char* text) {
        f0r_param_string value = const_cast<char*>(text);
        filter_.set_param_value(instance, &value, index);
    }
    std::string Text(f0r_instance_t instance, int index) {
        f0r_param_string value = nullptr;
        filter_.get_param_value(instance, &value, index);
        return value != nullptr ? value : "(null)";
    }

    Frei0rLibrary filter_;
    std::vector<f0r_instance_t> instances_;
};

// Positions of the controls the tests use.
constexpr int kPreset = 0;
constexpr int kFrameRate = 1;
constexpr int kTimeScale = 2;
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
    ASSERT_NE(info.explanation, nullptr);
    EXPECT_NE(std::string(info.explanation).find("CRT"), std::string::npos) << info.explanation;
}

TEST_F(FilterEntryTest, NamesEveryParameterInOrderWithItsType) {
    // The three controls of the filter, then the 28 sliders by identifier.
    const std::vector<std::string> names = {
        "preset", "frame_rate", "time_scale", "amount", "color_bleed", "horizontal_blur", "glow", "saturation",
        "temperature", "tint", "static_noise", "color_noise", "bottom_noise", "bottom_band_height", "tape_damage",
        "seed", "horizontal_jitter", "wave", "top_warp", "vertical_jitter", "ghost", "chroma_shift", "curvature",
        "scanlines", "line_count", "rgb_mask", "vignette", "flicker", "exposure_ev", "contrast", "brightness"};
    ASSERT_EQ(names.size(), 31u);
    for (int i = 0; i < 31; ++i) {
        f0r_param_info_t info{};
        filter_.get_param_info(&info, i);
        ASSERT_NE(info.name, nullptr) << i;
        EXPECT_EQ(info.name, names[static_cast<std::size_t>(i)]);
        EXPECT_EQ(info.type, i == kPreset ? F0R_PARAM_STRING : F0R_PARAM_DOUBLE) << info.name;
        ASSERT_NE(info.explanation, nullptr) << info.name;
    }
    f0r_param_info_t bleed{};
    filter_.get_param_info(&bleed, kColorBleed);
    EXPECT_STREQ(bleed.explanation, "Color bleed (Sangrado de color): 0 to 200, default 65");

    // Indices outside the list leave the host's record alone.
    for (const int outside : {-1, 31, 1000}) {
        f0r_param_info_t info{"untouched", 77, nullptr};
        filter_.get_param_info(&info, outside);
        EXPECT_STREQ(info.name, "untouched");
        EXPECT_EQ(info.type, 77);
    }
}

TEST_F(FilterEntryTest, StartsFromTheFirstPresetAndTheDefaults) {
    f0r_instance_t instance = Make();
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(Text(instance, kPreset), "VHS clasico");
    EXPECT_EQ(Number(instance, kFrameRate), 0);
    EXPECT_EQ(Number(instance, kTimeScale), 1);
    EXPECT_EQ(Number(instance, kAmount), 100);
    EXPECT_EQ(Number(instance, kColorBleed), 65);
    EXPECT_EQ(Number(instance, kSaturation), 85);
    EXPECT_EQ(Number(instance, kSeed), 42);
    EXPECT_EQ(Number(instance, kLineCount), 480);
    EXPECT_EQ(Number(instance, kContrast), 100);
}

TEST_F(FilterEntryTest, PresetsAreChosenByNumberOrNameAndComeBeforeTheSlidersAHostSets) {
    f0r_instance_t instance = Make();
    ASSERT_NE(instance, nullptr);
    SetText(instance, kPreset, "7");  // Blanco y negro
    EXPECT_EQ(Number(instance, kSaturation), 0);
    EXPECT_EQ(Number(instance, kContrast), 115);
    EXPECT_EQ(Number(instance, kAmount), 100) << "no preset writes the amount";

    // A slider the host sets keeps its value whether it comes before or after a preset.
    SetNumber(instance, kContrast, 90);
    SetText(instance, kPreset, "cinta DAÑADA");  // preset 4, found as vornel --preset finds it
    EXPECT_EQ(Number(instance, kContrast), 90);
    EXPECT_EQ(Number(instance, kStaticNoise), 48);
    SetNumber(instance, kTint, -35);
    SetText(instance, kPreset, "Magenta");
    EXPECT_EQ(Number(instance, kTint), -35);
    EXPECT_EQ(Number(instance, kStaticNoise), 18);
    EXPECT_EQ(Text(instance, kPreset), "Magenta");

    // An empty choice is no choice: the defaults.
    SetText(instance, kPreset, "");
    EXPECT_EQ(Number(instance, kStaticNoise), 18);
    EXPECT_EQ(Number(instance, kSaturation), 85);
}

TEST_F(FilterEntryTest, AnUnknownPresetIsNamedOnceAndTheLastGoodOneKept) {
    f0r_instance_t instance = Make();
    ASSERT_NE(instance, nullptr);
    SetText(instance, kPreset, "Televisor CRT");
    for (const char* unknown : {"Televisor LCD", "9", "0", "-1"}) {
        const std::string said = CaptureStderr([&] { SetText(instance, kPreset, unknown); });
        EXPECT_NE(said.find("unknown preset '" + std::string(unknown) + "'"), std::string::npos) << said;
        EXPECT_NE(said.find("keeping \"Televisor CRT\""), std::string::npos) << said;
        EXPECT_NE(said.find("8 \"Cine calido\""), std::string::npos) << "lists the presets: " << said;
        EXPECT_EQ(Number(instance, kRgbMask), 42) << "rgb_mask of Televisor CRT";
    }
    // Hosts set every parameter before every frame: the same bad text is not repeated.
    EXPECT_EQ(CaptureStderr([&] { SetText(instance, kPreset, "-1"); }), "");
    const char* none = nullptr;
    filter_.set_param_value(instance, &none, kPreset);
    EXPECT_EQ(Number(instance, kRgbMask), 12) << "a null text chooses nothing: the defaults";
}

struct Clamp {
    int index;
    double given;
    double kept;
    const char* said;  // part of the message, or empty for none
};

TEST_F(FilterEntryTest, NumbersOutsideTheirRangeAreClampedAndNamed) {
    constexpr double kInf = std::numeric_limits<double>::infinity();
    const Clamp cases[] = {
        {kColorBleed, 250, 200, "color_bleed 250 is outside 0 to 200; using 200"},
        {kColorBleed, -0.5, 0, "color_bleed -0.5 is outside 0 to 200; using 0"},
        {kColorBleed, 199.75, 199.75, ""},
        {kTint, -100, -100, ""},
        {kTint, -101, -100, "tint -101 is outside -100 to 100"},
        {kSeed, 1e9, 10000, "seed 1e+09 is outside 0 to 10000; using 10000"},
        {kLineCount, 99, 100, "line_count 99 is outside 100 to 1080; using 100"},
        {kLineCount, 1080, 1080, ""},
        {kExposure, kInf, 4, "exposure_ev inf is outside -4 to 4; using 4"},
        {kExposure, -kInf, -4, "using -4"},
        {kFrameRate, 5000, 1000, "frame_rate 5000 is outside 0 to 1000"},
        {kFrameRate, -25, 0, "frame_rate -25 is outside 0 to 1000; using 0"},
        {kTimeScale, 0, 0.001, "time_scale 0 is outside 0.001 to 1000000"},
        {kTimeScale, 1000, 1000, ""},
    };
    for (const Clamp& c : cases) {
        f0r_instance_t instance = Make();
        ASSERT_NE(instance, nullptr);
        const std::string said = CaptureStderr([&] { SetNumber(instance, c.index, c.given); });
        EXPECT_EQ(Number(instance, c.index), c.kept) << c.index << " set to " << c.given;
        if (*c.said == '\0') EXPECT_EQ(said, "") << c.index << " set to " << c.given;
        else EXPECT_NE(said.find(c.said), std::string::npos) << said;
    }
}

TEST_F(FilterEntryTest, ANotANumberIsNamedAndTheValueBeforeKept) {
    f0r_instance_t instance = Make();
    ASSERT_NE(instance, nullptr);
    SetNumber(instance, kColorBleed, 120);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::string said = CaptureStderr([&] { SetNumber(instance, kColorBleed, nan); });
    EXPECT_NE(said.find("color_bleed is not a number; keeping 120"), std::string::npos) << said;
    EXPECT_EQ(Number(instance, kColorBleed), 120);
    EXPECT_EQ(CaptureStderr([&] { SetNumber(instance, kColorBleed, nan); }), "") << "said once per bad value";

    const std::string rate = CaptureStderr([&] { SetNumber(instance, kFrameRate, -nan); });
    EXPECT_NE(rate.find("frame_rate is not a number; keeping 0"), std::string::npos) << rate;
    EXPECT_EQ(Number(instance, kFrameRate), 0);
}

TEST_F(FilterEntryTest, CallsWithoutAnInstanceOrAValueDoNothing) {
    double value = 5;
    filter_.set_param_value(nullptr, &value, kAmount);
    filter_.get_param_value(nullptr, &value, kAmount);
    EXPECT_EQ(value, 5);
    std::vector<std::uint32_t> frame(16 * 8, 0x01020304);
    filter_.update(nullptr, 0, frame.data(), frame.data());
    EXPECT_EQ(frame[0], 0x01020304u);
    filter_.destruct(nullptr);

    f0r_instance_t instance = Make();
    ASSERT_NE(instance, nullptr);
    filter_.set_param_value(instance, nullptr, kAmount);
    filter_.get_param_value(instance, nullptr, kAmount);
    for (const int outside : {-1, 31}) {
        filter_.set_param_value(instance, &value, outside);
        filter_.get_param_value(instance, &value, outside);
    }
    EXPECT_EQ(value, 5);
    filter_.update(instance, 0, nullptr, frame.data());
    filter_.update(instance, 0, frame.data(), nullptr);
    EXPECT_EQ(frame[0], 0x01020304u);
}

struct Size {
    unsigned width;
    unsigned height;
    bool made;
    const char* said;  // part of the message, or empty for none
};

TEST_F(FilterEntryTest, FrameSizesOutsideFrei0rsRuleAreNamedAndOnlyImpossibleOnesRefused) {
    const Size cases[] = {
        {8, 8, true, ""},
        {2048, 2048, true, ""},
        {1920, 1080, true, ""},
        {30, 7, true, "30x7 frames: frei0r wants sides that are multiples of 8"},
        {1, 1, true, "multiples of 8"},
        {4096, 2160, true, "4096x2160 frames: frei0r wants sides from 8 to 2048"},
        {0, 8, false, "cannot render 0x8 frames: width and height must be 1 to 32768"},
        {8, 0, false, "cannot render 8x0 frames"},
        {40000, 8, false, "cannot render 40000x8 frames"},
        {8, 4294967295u, false, "cannot render 8x4294967295 frames"},
    };
    for (const Size& c : cases) {
        f0r_instance_t instance = nullptr;
        const std::string said = CaptureStderr([&] { instance = Make(c.width, c.height); });
        EXPECT_EQ(instance != nullptr, c.made) << c.width << "x" << c.height;
        if (*c.said == '\0') EXPECT_EQ(said, "") << c.width << "x" << c.height;
        else EXPECT_NE(said.find(c.said), std::string::npos) << said;
    }
}

}  // namespace
