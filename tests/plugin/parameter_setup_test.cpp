// The 40 parameters as the host receives them from parameter setup, and what
// the host sees when it refuses one.
#include "plugin/param_index.h"
#include "tests/hosts/effect_host.h"
#include "tests/plugin/host_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using host::EffectHost;
using host::HostApp;
using host::ThrowKind;

// One row of the table below, whose position gives the parameter index. The three numbers count
// only for sliders; groups and the popup leave them at 0, and the popup's own values are set in
// ExpectedRecord.
struct Expected {
    PF_ParamType type;
    const char* name;
    float minimum;
    float maximum;
    float dephault;
};

constexpr PF_ParamType kSlider = PF_Param_FLOAT_SLIDER;
constexpr PF_ParamType kStart = PF_Param_GROUP_START;
constexpr PF_ParamType kEnd = PF_Param_GROUP_END;

// Indices 1 to 39, as the host shows them.
const Expected kExpected[] = {
    {PF_Param_POPUP, "Preset", 0, 0, 0},
    {kSlider, "Cantidad del efecto", 0, 100, 100},
    {kStart, "Color y resplandor", 0, 0, 0},
    {kSlider, "Sangrado de color", 0, 200, 65},
    {kSlider, "Desenfoque horizontal", 0, 100, 18},
    {kSlider, "Resplandor", 0, 100, 12},
    {kSlider, "Saturacion", 0, 200, 85},
    {kSlider, "Temperatura", -100, 100, 4},
    {kSlider, "Tinte verde / magenta", -100, 100, 0},
    {kEnd, "", 0, 0, 0},
    {kStart, "Ruido de cinta", 0, 0, 0},
    {kSlider, "Ruido estatico", 0, 100, 18},
    {kSlider, "Ruido de color", 0, 100, 8},
    {kSlider, "Ruido inferior", 0, 100, 25},
    {kSlider, "Altura banda inferior", 0, 30, 3},
    {kSlider, "Deterioro de cinta", 0, 100, 12},
    {kSlider, "Semilla aleatoria", 0, 10000, 42},
    {kEnd, "", 0, 0, 0},
    {kStart, "Distorsion", 0, 0, 0},
    {kSlider, "Temblor horizontal", 0, 100, 8},
    {kSlider, "Ondulacion", 0, 100, 6},
    {kSlider, "Deformacion superior", 0, 100, 10},
    {kSlider, "Temblor vertical", 0, 100, 3},
    {kSlider, "Imagen fantasma", 0, 100, 12},
    {kSlider, "Desfase de color", -100, 100, 8},
    {kEnd, "", 0, 0, 0},
    {kStart, "Pantalla CRT", 0, 0, 0},
    {kSlider, "Curvatura", 0, 100, 12},
    {kSlider, "Intensidad scanlines", 0, 100, 18},
    {kSlider, "Numero de lineas", 100, 1080, 480},
    {kSlider, "Mascara RGB", 0, 100, 12},
    {kSlider, "Vineta", 0, 100, 20},
    {kSlider, "Parpadeo", 0, 100, 3},
    {kEnd, "", 0, 0, 0},
    {kStart, "Ajustes finales", 0, 0, 0},
    {kSlider, "Exposicion EV", -4, 4, 0},
    {kSlider, "Contraste", 0, 200, 100},
    {kSlider, "Brillo", -100, 100, 0},
    {kEnd, "", 0, 0, 0},
};
// After Effects counts the input layer as parameter 0, which the effect does not add, so 39 rows
// go with a reported count of 40. A row lost or doubled would shift every index after it.
static_assert(std::size(kExpected) == 39);

// Every field but those named is zero: compare against a record built here.
PF_ParamDef ExpectedRecord(int index) {
    // The index must be from 1 to 39; index 1 reads row 0.
    const Expected& e = kExpected[index - 1];
    PF_ParamDef def;
    // The records are compared byte by byte, so padding and the unused part of the union must be
    // zero too, which member initialisation alone would not promise.
    std::memset(&def, 0, sizeof def);
    def.uu.id = index;
    def.param_type = e.type;
    // The name has to fit the record's field with its terminator. The bytes after it stay zero, so
    // leftover text behind a registered name would show as a difference.
    std::strcpy(def.name, e.name);
    if (e.type == PF_Param_POPUP) {
        def.flags = 0x42;  // supervised, not animatable
        // Popup choices count from 1, so 1 selects the first name. The pointer to the names is
        // left null here because the test checks that text separately.
        def.u.pd.value = 1;
        def.u.pd.num_choices = 8;
        def.u.pd.dephault = 1;
    } else if (e.type == kSlider) {
        def.u.fs_d.value = e.dephault;
        // The range a user can type and the range the slider shows are expected to be the same.
        def.u.fs_d.valid_min = def.u.fs_d.slider_min = e.minimum;
        def.u.fs_d.valid_max = def.u.fs_d.slider_max = e.maximum;
        def.u.fs_d.dephault = e.dephault;
        def.u.fs_d.precision = 1;
        def.u.fs_d.display_flags = index == AMOUNT ? 1 : 0;
    }
    return def;
}

TEST(ParameterSetup, RegistersFortyParametersAsTheHostShowsThem) {
    EffectHost host(HostApp::AfterEffects, &EffectMain);
    plugin_tests::FillWithPattern(host.out_data());
    PF_OutData expectedOut = host.out_data();
    // The count is the only field parameter setup may change; the rest must keep the pattern.
    expectedOut.num_params = 40;
    ASSERT_EQ(host.SetupParameters(), PF_Err_NONE);
    EXPECT_EQ(plugin_tests::BytesOf(host.out_data()), plugin_tests::BytesOf(expectedOut));
    // This has to stop the test on a mismatch, because the loop below reads entries 0 to 38.
    ASSERT_EQ(host.session().addedParams().size(), 39u);

    int groups = 0;
    for (int index = 1; index <= 39; ++index) {
        SCOPED_TRACE(index);
        // A copy, since the popup's names pointer is cleared before the comparison.
        PF_ParamDef actual = host.session().addedParams()[static_cast<std::size_t>(index - 1)];
        const PF_ParamDef expected = ExpectedRecord(index);
        if (actual.param_type == PF_Param_POPUP) {
            // The text is read after the command has returned, so the string must outlive the call
            // that registered it.
            ASSERT_NE(actual.u.pd.u.namesptr, nullptr);
            EXPECT_STREQ(actual.u.pd.u.namesptr,
                         "VHS clasico|VHS limpio|Televisor CRT|Cinta danada|Verde analogico|Magenta|"
                         "Blanco y negro|Cine calido");
            // Eight names with 93 characters between them and seven separators make 100.
            EXPECT_EQ(std::strlen(actual.u.pd.u.namesptr), 100u);
            actual.u.pd.u.namesptr = nullptr;
        }
        if (actual.param_type == kStart) ++groups;
        EXPECT_EQ(plugin_tests::BytesOf(actual), plugin_tests::BytesOf(expected)) << actual.name;
    }
    EXPECT_EQ(groups, 5);
}

// The call number counts from 0, so call n concerns the parameter with index n + 1. The exception
// kind matters only when throws is set.
struct RefusalCase {
    const char* what;
    int call;
    bool throws;
    ThrowKind kind;
    PF_Err result;
};

// The first refusal ends the setup: its code comes back, nothing more is
// added, and the host's parameter count stays as it was.
TEST(ParameterSetup, RefusedParameterEndsTheSetup) {
    constexpr PF_Err kHostCode = 0x0BAD;
    const RefusalCase cases[] = {
        {"first refused", 0, false, ThrowKind::ErrorCode, kHostCode},
        {"popup's neighbour refused", 1, false, ThrowKind::ErrorCode, kHostCode},
        {"last refused", 38, false, ThrowKind::ErrorCode, kHostCode},
        {"throws an error code", 20, true, ThrowKind::ErrorCode, kHostCode},
        {"throws bad_alloc", 5, true, ThrowKind::BadAlloc, PF_Err_OUT_OF_MEMORY},
        {"throws something unknown", 0, true, ThrowKind::Other, PF_Err_INTERNAL_STRUCT_DAMAGED},
    };
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.what);
        EffectHost host(HostApp::PremierePro, &EffectMain);
        if (c.throws) {
            host.session().ThrowFromAddParamAt(c.call, c.kind, c.result);
        } else {
            host.session().FailAddParamAt(c.call, c.result);
        }
        plugin_tests::FillWithPattern(host.out_data());
        const std::vector<unsigned char> before = plugin_tests::BytesOf(host.out_data());
        PF_Err result = PF_Err_NONE;
        EXPECT_NO_THROW(result = host.SetupParameters());
        EXPECT_EQ(result, c.result);
        // The refused call is counted but its record is not kept. For "last refused", call 38,
        // that means 39 calls and 38 records.
        EXPECT_EQ(host.session().addParamCalls(), c.call + 1);
        EXPECT_EQ(host.session().addedParams().size(), static_cast<std::size_t>(c.call));
        // Unchanged bytes mean the parameter count is not written until every parameter has been
        // accepted; even a refusal of the last one leaves it alone.
        EXPECT_EQ(plugin_tests::BytesOf(host.out_data()), before);
        EXPECT_FALSE(host.hasParameters());
        EXPECT_EQ(host.suites().acquisitions(), 0);
    }
}

}  // namespace
