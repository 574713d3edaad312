/*
 * Copies one column of the preset table into the slider records; ApplyPreset follows its pointers
 * unchecked, so PresetRecordsPresent has to return true first.
 */
#include "plugin/apply_preset.h"

#include "plugin/preset_table.h"

void ApplyPreset(PF_ParamDef* params[], PF_OutData* out_data) {
    const A_long choice = params[PRESET]->u.pd.value;
    // Popup values count from 1 and columns from 0: choice 5 reads values[4], while 0 or 9 falls
    // back to values[0].
    const std::size_t column = (choice >= 2 && choice <= kPresetCount) ? static_cast<std::size_t>(choice - 1) : 0;
    for (const PresetRow& row : kPresetTable) {
        PF_ParamDef& slider = *params[row.index];
        slider.u.fs_d.value = row.values[column];
        // Flagged even when the value is unchanged, so the host stores every
        // row of the look.
        slider.uu.change_flags = PF_ChangeFlag_CHANGED_VALUE;
    }
    out_data->out_flags |= PF_OutFlag_FORCE_RERENDER;
}

bool PresetRecordsPresent(PF_ParamDef* const params[]) {
    if (params == nullptr || params[PRESET] == nullptr) return false;
    for (const PresetRow& row : kPresetTable) {
        if (params[row.index] == nullptr) return false;
    }
    return true;
}
