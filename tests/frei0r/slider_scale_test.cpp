// The sliders' frei0r values from 0 to 1, and the effect's units they stand
// for: exact for every default and preset value, also after a host has
// written them as text with six digits.
#include "frei0r/slider_scale.h"
#include "plugin/preset_table.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cstdio>
#include <string>

namespace {

using vornel_frei0r::NormalisedDefault;
using vornel_frei0r::SliderNormalised;
using vornel_frei0r::SliderRow;
using vornel_frei0r::SliderUnits;

// Writes the value as a host would and reads it back, so the digits lost depend on the format
// alone. The buffer has ample room for the formats used here, which give at most 17 significant
// digits.
double AfterPrinting(double value, const char* format) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    double parsed = 0;
    std::from_chars(text, text + std::string(text).size(), parsed);
    return parsed;
}

TEST(SliderScaleTest, DefaultsAndPresetValuesMapBackExactlyThroughAHostsText) {
    for (std::size_t k = 0; k < kSliderCount; ++k) {
        const ParamRow& row = SliderRow(k);
        // Both ends of the range join the default, and the loop below adds the values of presets
        // whose index matches this row.
        std::vector<double> values{row.dephault, row.minimum, row.maximum};
        for (const PresetRow& preset : kPresetTable) {
            if (preset.index == row.index) values.insert(values.end(), preset.values.begin(), preset.values.end());
        }
        for (const double units : values) {
            const double normalised = SliderNormalised(row, units);
            // "%g" keeps six significant digits, the hardest case: 380.0 / 980.0 is written as
            // 0.387755, which maps linearly to 479.9999, yet 480 must come back.
            for (const char* format : {"%.17g", "%.9g", "%g"}) {
                // Exact equality is deliberate, since a tolerance would hide a default or preset
                // that drifts slightly on its way through text.
                EXPECT_EQ(SliderUnits(row, AfterPrinting(normalised, format)), units)
                    << row.identifier << " " << units << " written " << format;
            }
        }
        EXPECT_EQ(SliderUnits(row, NormalisedDefault(row)), row.dephault) << row.identifier;
    }
}

struct Mapping {
    ParamIndex slider;
    double normalised;
    double units;
};

// Also covers inputs slightly off a round value: 0.00070001 of SEED must give 7, while COLOR_BLEED
// at 0.123456789 must keep 24.6913578 unrounded.
TEST(SliderScaleTest, ZeroToOneRunsLinearlyAcrossTheRange) {
    const Mapping cases[] = {
        {COLOR_BLEED, 0.325, 65},       {COLOR_BLEED, 0, 0},         {COLOR_BLEED, 1, 200},
        {TEMPERATURE, 0.52, 4},         {TEMPERATURE, 0, -100},      {TEMPERATURE, 0.5, 0},
        {LINE_COUNT, 0.387755, 480},    {LINE_COUNT, 0, 100},        {LINE_COUNT, 1, 1080},
        {SEED, 0.4242, 4242},           {SEED, 0.00070001, 7},       {EXPOSURE_EV, 0.5625, 0.5},
        {COLOR_BLEED, 0.99875, 199.75}, {COLOR_BLEED, 0.123456789, 24.6913578},  // between hundredths: as mapped
    };
    for (const Mapping& c : cases) {
        const ParamRow& row = kParamTable[c.slider];
        EXPECT_NEAR(SliderUnits(row, c.normalised), c.units, 1e-12) << row.identifier << " " << c.normalised;
    }
    // LINE_COUNT runs from 100 to 1080 with default 480, hence (480 - 100) / (1080 - 100).
    EXPECT_EQ(NormalisedDefault(kParamTable[LINE_COUNT]), 380.0 / 980.0);
    EXPECT_EQ(NormalisedDefault(kParamTable[AMOUNT]), 1.0);
}

}  // namespace
