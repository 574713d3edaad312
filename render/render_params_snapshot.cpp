/*
 * Reads the sliders through kSliderFields, which pairs a host parameter index with a RenderParams
 * field; SliderRecordsPresent must have returned true before ReadRenderParams dereferences the
 * records.
 */
#include "render/render_params_snapshot.h"

#include "plugin/slider_fields.h"

float SliderValue(PF_ParamDef* const params[], int index) {
    return static_cast<float>(params[index]->u.fs_d.value);
}

bool SliderRecordsPresent(PF_ParamDef* const params[]) {
    for (const SliderField& slider : kSliderFields) {
        if (params[slider.index] == nullptr) return false;
    }
    return true;
}

RenderParams ReadRenderParams(PF_ParamDef* const params[]) {
    RenderParams p;
    for (const SliderField& slider : kSliderFields) p.*slider.field = SliderValue(params, slider.index);
    return p;
}
