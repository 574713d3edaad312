#include "plugin/params_setup.h"

#include "plugin/param_definitions.h"

#include <cstring>

namespace {

void FillRecord(const ParamDefinition& definition, PF_ParamDef& def) {
    def.uu.id = definition.index;
    def.param_type = definition.type;
    // The name field holds at most 31 characters and a terminating zero.
    std::strncpy(def.name, definition.name, PF_MAX_EFFECT_PARAM_NAME_LEN);
    def.name[PF_MAX_EFFECT_PARAM_NAME_LEN] = '\0';

    if (definition.type == PF_Param_POPUP) {
        // Supervised so that every change reaches us as USER_CHANGED_PARAM;
        // a preset choice is not something to animate.
        def.flags = PF_ParamFlag_SUPERVISE | PF_ParamFlag_CANNOT_TIME_VARY;
        def.u.pd.value = static_cast<A_long>(definition.dephault);
        def.u.pd.num_choices = static_cast<A_short>(kPresetCount);
        def.u.pd.dephault = static_cast<A_short>(definition.dephault);
        def.u.pd.u.namesptr = kPresetChoices;
    } else if (definition.type == PF_Param_FLOAT_SLIDER) {
        PF_FloatSliderDef& slider = def.u.fs_d;
        slider.value = static_cast<PF_FpLong>(definition.dephault);
        slider.valid_min = slider.slider_min = definition.minimum;
        slider.valid_max = slider.slider_max = definition.maximum;
        slider.dephault = definition.dephault;
        slider.precision = 1;
        slider.display_flags = definition.percent ? PF_ValueDisplayFlag_PERCENT : 0;
    }
}

}  // namespace

PF_Err ParamsSetup(PF_InData* in_data, PF_OutData* out_data) {
    if (in_data->inter.add_param == nullptr) return PF_Err_INVALID_CALLBACK;
    PF_ParamDef def;
    for (const ParamDefinition& definition : kParamDefinitions) {
        // The host copies the record during add_param, so one record serves
        // every parameter; clearing it keeps the fields we do not set at zero.
        std::memset(&def, 0, sizeof def);
        FillRecord(definition, def);
        const PF_Err err = in_data->inter.add_param(in_data->effect_ref, -1, &def);
        if (err != PF_Err_NONE) return err;
    }
    out_data->num_params = PARAM_COUNT;
    return PF_Err_NONE;
}
