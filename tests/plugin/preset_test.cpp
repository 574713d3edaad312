// Choosing a preset in the popup: the 27 sliders it writes, their change
// flags, the request to render again, and everything it leaves alone.
#include "plugin/param_index.h"
#include "tests/hosts/effect_host.h"
#include "tests/plugin/host_fixture.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cstring>

namespace {

using host::EffectHost;
using host::HostApp;

// One slider and its value under each preset. Column c belongs to popup item c + 1, since popup
// items count from 1.
struct Row {
    ParamIndex index;
    std::array<double, 8> values;
};

// The published looks, one column per preset.
const Row kLooks[] = {
    {COLOR_BLEED, {65, 65, 25, 65, 65, 65, 65, 65}},
    {HORIZONTAL_BLUR, {18, 18, 18, 18, 18, 18, 18, 18}},
    {GLOW, {12, 12, 12, 12, 12, 12, 12, 22}},
    {SATURATION, {85, 85, 85, 85, 65, 80, 0, 72}},
    {TEMPERATURE, {4, 4, 4, 4, 4, -12, 0, 22}},
    {TINT, {0, 0, 0, 0, -35, 35, 0, 0}},
    {STATIC_NOISE, {18, 5, 18, 48, 22, 18, 18, 10}},
    {COLOR_NOISE, {8, 2, 8, 8, 8, 8, 0, 8}},
    {BOTTOM_NOISE, {25, 0, 25, 80, 25, 25, 25, 25}},
    {BOTTOM_BAND_HEIGHT, {3, 3, 3, 7, 3, 3, 3, 3}},
    {TAPE_DAMAGE, {12, 0, 12, 72, 12, 12, 12, 12}},
    {SEED, {42, 42, 42, 42, 42, 42, 42, 42}},
    {HORIZONTAL_JITTER, {8, 2, 8, 40, 8, 8, 8, 8}},
    {WAVE, {6, 6, 6, 6, 6, 6, 6, 6}},
    {TOP_WARP, {10, 10, 10, 65, 10, 10, 10, 10}},
    {VERTICAL_JITTER, {3, 3, 3, 20, 3, 3, 3, 3}},
    {GHOST, {12, 12, 12, 12, 12, 12, 12, 12}},
    {CHROMA_SHIFT, {8, 8, 8, 8, 8, 8, 8, 8}},
    {CURVATURE, {12, 0, 55, 12, 12, 12, 12, 0}},
    {SCANLINES, {18, 18, 38, 18, 18, 18, 18, 18}},
    {LINE_COUNT, {480, 480, 480, 480, 480, 480, 480, 480}},
    {RGB_MASK, {12, 0, 42, 12, 12, 12, 12, 0}},
    {VIGNETTE, {20, 20, 40, 20, 20, 20, 20, 20}},
    {FLICKER, {3, 3, 3, 3, 3, 3, 3, 3}},
    {EXPOSURE_EV, {0, 0, 0, 0, 0, 0, 0, 0}},
    {CONTRAST, {100, 100, 100, 100, 100, 100, 115, 112}},
    {BRIGHTNESS, {0, 0, 0, 0, 0, 0, 0, 0}},
};

// Scans kLooks itself, so one table decides both which sliders must change and which must stay as
// they were.
bool WrittenByPresets(int index) {
    for (const Row& row : kLooks) {
        if (row.index == index) return true;
    }
    return false;
}

// Sliders away from every preset value, change flags cleared, so that each
// write shows.
void Scramble(host::ParameterRecords& params) {
    // The .5 keeps a scrambled value from matching a table value, as those are whole numbers, and
    // adding the index gives each slider its own. The input's flags may stay unknown: it is only
    // compared with a snapshot taken after this.
    for (int index = 0; index < PARAM_COUNT; ++index) {
        if (params[index].param_type == PF_Param_FLOAT_SLIDER) params.SetSlider(index, 1234.5 + index);
        if (index != INPUT) params[index].uu.change_flags = 0;
    }
}

TEST(Preset, EachChoiceWritesItsColumnFlagsEveryRowAndAsksForARender) {
    struct Choice {
        A_long popup;
        std::size_t column;  // 0-based
    };
    // Popup n picks column n - 1, and a value outside 1 to 8 falls back to column 0. INT_MIN is
    // here because subtracting 1 before the range check would overflow.
    const Choice choices[] = {{1, 0}, {2, 1}, {3, 2}, {4, 3}, {5, 4}, {6, 5}, {7, 6}, {8, 7},
                              {0, 0}, {9, 0}, {-1, 0}, {INT_MIN, 0}, {INT_MAX, 0}};
    for (const Choice& choice : choices) {
        SCOPED_TRACE(choice.popup);
        // A fresh host for each choice, so no value or flag from the choice before can make a
        // check pass.
        EffectHost host(HostApp::AfterEffects, &EffectMain);
        ASSERT_EQ(host.Start(), PF_Err_NONE);
        host::ParameterRecords& params = host.params();
        Scramble(params);
        params.SetPopup(choice.popup);
        // Taken after the popup is set, so the popup's own new value does not count as a change
        // below.
        const host::ParameterRecords before = params;
        // Other bits of out_flags stay as they are.
        host.out_data().out_flags = 0x02000004 | 0x10;

        ASSERT_EQ(host.ChangeParameter(PRESET), PF_Err_NONE);
        // Exact equality catches a lost bit as well as an extra one: the handler has to OR its bit
        // in, not assign it.
        EXPECT_EQ(host.out_data().out_flags, 0x02000004 | 0x10 | 0x00400000);
        for (const Row& row : kLooks) {
            SCOPED_TRACE(row.index);
            EXPECT_EQ(params[row.index].u.fs_d.value, row.values[choice.column]);
            EXPECT_EQ(params[row.index].uu.change_flags, PF_ChangeFlag_CHANGED_VALUE);
        }
        // The input, the popup itself, the amount and the groups are untouched.
        for (int index = 0; index < PARAM_COUNT; ++index) {
            if (WrittenByPresets(index)) continue;
            SCOPED_TRACE(index);
            // Comparing whole records also catches a stray write to a flag or another field, not
            // just to the value.
            EXPECT_EQ(plugin_tests::BytesOf(params[index]), plugin_tests::BytesOf(before[index]));
        }
    }
}

TEST(Preset, BlackAndWhiteThenClassicRestoresDefaultsButNotTheAmount) {
    EffectHost host(HostApp::PremierePro, &EffectMain);
    ASSERT_EQ(host.Start(), PF_Err_NONE);
    const host::ParameterRecords defaults = host.params();
    host.params().SetSlider(AMOUNT, 40.0);

    // Item 7 is column 6, where these four sliders are 0 and contrast is 115.
    ASSERT_EQ(host.ChoosePreset(7), PF_Err_NONE);  // "Blanco y negro"
    for (const ParamIndex zeroed : {SATURATION, TEMPERATURE, TINT, COLOR_NOISE}) {
        EXPECT_EQ(host.params()[zeroed].u.fs_d.value, 0.0);
    }
    EXPECT_EQ(host.params()[CONTRAST].u.fs_d.value, 115.0);

    // Glow is 12 in both presets, so code that wrote only the differences between the two would
    // leave 77 here.
    host.params().SetSlider(GLOW, 77.0);  // a user edit after the preset
    ASSERT_EQ(host.ChoosePreset(1), PF_Err_NONE);  // "VHS clasico"
    // Compares with what the host held right after Start, not with the table, so the first preset
    // has to agree with the registered defaults.
    for (const Row& row : kLooks) {
        EXPECT_EQ(host.params()[row.index].u.fs_d.value, defaults[row.index].u.fs_d.value) << row.index;
    }
    EXPECT_EQ(host.params()[AMOUNT].u.fs_d.value, 40.0);
    EXPECT_EQ(host.params()[PRESET].u.pd.value, 1);
}

}  // namespace
