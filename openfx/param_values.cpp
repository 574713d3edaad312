/*
 * Samples the slider parameters at the requested time and stores them through the member pointers
 * in the table rows, stopping at the first host refusal, which leaves params partly filled and
 * unfit to render from.
 */
#include "openfx/param_values.h"

#include "openfx/param_names.h"

#include <string>

OfxStatus ReadRenderParams(const HostSuites& suites, OfxImageEffectHandle effect, OfxTime time, RenderParams& params) {
    OfxParamSetHandle paramSet = nullptr;
    if (const OfxStatus status = suites.effects->getParamSet(effect, &paramSet); status != kOfxStatOK) return status;
    for (const ParamIndex index : kSliderIndices) {
        const ParamRow& row = kParamTable[index];
        const std::string name = OfxParamName(row);
        OfxParamHandle param = nullptr;
        if (const OfxStatus status = suites.params->paramGetHandle(paramSet, name.c_str(), &param, nullptr);
            status != kOfxStatOK) {
            return status;
        }
        if (OfxKindOf(row) == OfxParamKind::Integer) {
            // The suite call is variadic and writes through a bare pointer, so the variable's type
            // must match the parameter's kind: int here, double below.
            int value = 0;
            if (const OfxStatus status = suites.params->paramGetValueAtTime(param, time, &value); status != kOfxStatOK) {
                return status;
            }
            params.*row.field = static_cast<float>(value);
        } else {
            double value = 0;
            if (const OfxStatus status = suites.params->paramGetValueAtTime(param, time, &value); status != kOfxStatOK) {
                return status;
            }
            params.*row.field = static_cast<float>(value);
        }
    }
    return kOfxStatOK;
}
