#include "plugin/params_setup.h"

#include "plugin/param_table.h"
#include "plugin/preset_table.h"

#include <cstring>

namespace {

void FillRecord(const ParamRow& row, PF_ParamDef& def) {
    def.uu.id = row.index;
    def.param_type = row.type;
    // The name field holds at most 31 characters and a terminating zero.
    std::strncpy(def.name, row.label, PF_MAX_EFFECT_PARAM_NAME_LEN);
    def.name[PF_MAX_EFFECT_PARAM_NAME_LEN] = '\0';

    if (row.type == PF_Param_POPUP) {
        // Supervised so that every change reaches us as USER_CHANGED_PARAM;
        // a preset choice is not something to animate.
        def.flags = PF_ParamFlag_SUPERVISE | PF_ParamFlag_CANNOT_TIME_VARY;
        def.u.pd.value = static_cast<A_long>(row.dephault);
        def.u.pd.num_choices = static_cast<A_short>(kPresetCount);
        def.u.pd.dephault = static_cast<A_short>(row.dephault);
        def.u.pd.u.namesptr = kPresetChoices;
    } else if (row.type == PF_Param_FLOAT_SLIDER) {
        PF_FloatSliderDef& slider = def.u.fs_d;
        slider.value = static_cast<PF_FpLong>(row.dephault);
        slider.valid_min = slider.slider_min = row.minimum;
        slider.valid_max = slider.slider_max = row.maximum;
        slider.dephault = row.dephault;
        slider.precision = 1;
        slider.display_flags = row.percent ? PF_ValueDisplayFlag_PERCENT : 0;
    }
}

}  // namespace

PF_Err ParamsSetup(PF_InData* in_data, PF_OutData* out_data) {
    if (in_data->inter.add_param == nullptr) return PF_Err_INVALID_CALLBACK;
    PF_ParamDef def;
    // The host supplies the input layer itself; the effect adds the rest.
    for (std::size_t i = INPUT + 1; i < kParamTable.size(); ++i) {
        // The host copies the record during add_param, so one record serves
        // every parameter; clearing it keeps the fields we do not set at zero.
        std::memset(&def, 0, sizeof def);
        FillRecord(kParamTable[i], def);
        const PF_Err err = in_data->inter.add_param(in_data->effect_ref, -1, &def);
        if (err != PF_Err_NONE) return err;
    }
    out_data->num_params = PARAM_COUNT;
    return PF_Err_NONE;
}
