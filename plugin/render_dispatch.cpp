/*
 * Turns a pixel layout known only at run time into a template argument, so each RenderFrame
 * instantiation serves one fixed format. RenderDispatch tests the host on every call and passes
 * its arguments unchanged to one helper, whose error code it returns. No state is kept between
 * calls.
 */
#include "plugin/render_dispatch.h"

#include "plugin/host_application.h"
#include "plugin/param_index.h"
#include "plugin/pixel_format_suite_scope.h"
#include "render/render_frame.h"

namespace {

PF_Err RenderInAfterEffects(PF_InData* in_data, PF_ParamDef* params[], PF_LayerDef* output) {
    // After Effects hands input and output at the same depth; the output's
    // flag decides.
    if (output->world_flags & PF_WorldFlag_DEEP) {
        return RenderFrame<PixelFormatKind::ARGB16>(in_data, params, output);
    }
    return RenderFrame<PixelFormatKind::ARGB8>(in_data, params, output);
}

PF_Err RenderInPremierePro(PF_InData* in_data, PF_ParamDef* params[], PF_LayerDef* output) {
    // Held until the driver returns.
    const PixelFormatSuiteScope scope(*in_data);
    const PF_PixelFormatSuite1& suite = scope.suite();
    // The entry is a function pointer, so it is tested before the two calls below go through it.
    if (suite.GetPixelFormat == nullptr) return PF_Err_INVALID_CALLBACK;
    PrPixelFormat outputFormat = 0;
    if (const PF_Err err = suite.GetPixelFormat(output, &outputFormat)) return err;
    PrPixelFormat inputFormat = 0;
    if (const PF_Err err = suite.GetPixelFormat(&params[INPUT]->u.ld, &inputFormat)) return err;
    // RenderFrame takes a single kind for both frames, so an 8u input with a 32f output is refused
    // before rendering starts.
    if (outputFormat != inputFormat) return PF_Err_BAD_CALLBACK_PARAM;
    if (outputFormat == PrPixelFormat_BGRA_4444_8u) {
        return RenderFrame<PixelFormatKind::BGRA8>(in_data, params, output);
    }
    if (outputFormat == PrPixelFormat_BGRA_4444_32f) {
        return RenderFrame<PixelFormatKind::BGRA32F>(in_data, params, output);
    }
    // Matching formats are not enough: a pair in any other layout ends here, with RenderFrame
    // never called.
    return PF_Err_BAD_CALLBACK_PARAM;
}

}  // namespace

PF_Err RenderDispatch(PF_InData* in_data, PF_ParamDef* params[], PF_LayerDef* output) {
    return IsPremierePro(*in_data) ? RenderInPremierePro(in_data, params, output)
                                   : RenderInAfterEffects(in_data, params, output);
}
