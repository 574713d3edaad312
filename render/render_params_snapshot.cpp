#include "render/render_params_snapshot.h"

#include "plugin/param_table.h"

float SliderValue(PF_ParamDef* const params[], int index) {
    return static_cast<float>(params[index]->u.fs_d.value);
}

bool SliderRecordsPresent(PF_ParamDef* const params[]) {
    for (const ParamIndex index : kSliderIndices) {
        if (params[index] == nullptr) return false;
    }
    return true;
}

RenderParams ReadRenderParams(PF_ParamDef* const params[]) {
    RenderParams p;
    for (const ParamIndex index : kSliderIndices) p.*kParamTable[index].field = SliderValue(params, index);
    return p;
}
