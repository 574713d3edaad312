#include "render/render_params.h"

#include "plugin/param_table.h"

RenderParams::RenderParams() {
    for (const ParamIndex index : kSliderIndices) this->*kParamTable[index].field = kParamTable[index].dephault;
}
