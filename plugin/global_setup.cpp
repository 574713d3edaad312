#include "plugin/global_setup.h"

#include "plugin/effect_identity.h"
#include "plugin/host_application.h"
#include "plugin/pixel_format_suite_scope.h"

PF_Err GlobalSetup(PF_InData* in_data, PF_OutData* out_data) {
    out_data->my_version = kEffectVersion;
    out_data->out_flags = kGlobalOutFlags;
    out_data->out_flags2 = kGlobalOutFlags2;
    if (!IsPremierePro(*in_data)) return PF_Err_NONE;

    const PixelFormatSuiteScope scope(*in_data);
    const PF_PixelFormatSuite1& suite = scope.suite();
    // Checked before the first call, so a suite without them declares nothing.
    if (suite.ClearSupportedPixelFormats == nullptr || suite.AddSupportedPixelFormat == nullptr) {
        return PF_Err_INVALID_CALLBACK;
    }
    if (const PF_Err err = suite.ClearSupportedPixelFormats(in_data->effect_ref)) return err;
    // In order of preference: 32-bit float, then 8-bit.
    if (const PF_Err err = suite.AddSupportedPixelFormat(in_data->effect_ref, PrPixelFormat_BGRA_4444_32f)) {
        return err;
    }
    return suite.AddSupportedPixelFormat(in_data->effect_ref, PrPixelFormat_BGRA_4444_8u);
}
